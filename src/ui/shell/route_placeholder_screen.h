#pragma once

#include <QString>
#include <QWidget>

namespace quorvel {

// The page of a route whose screen is not built yet: it names the route and says it comes later.
class RoutePlaceholderScreen : public QWidget {
    Q_OBJECT
public:
    explicit RoutePlaceholderScreen(QString routeName, QWidget* parent = nullptr);

    const QString& routeName() const { return _routeName; }

private:
    QString _routeName;
};

} // namespace quorvel
