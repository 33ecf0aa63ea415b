#pragma once

#include <QStringList>
#include <QWidget>

namespace quorvel {

// Where the agent is: a home icon, then one plain label per level, chevrons between; wraps onto further lines
// when wider than its place. Nothing in it can be pressed.
// objectNames: breadcrumbHome, breadcrumbChevron, breadcrumbLabel.
class BreadcrumbWidget : public QWidget {
    Q_OBJECT
public:
    explicit BreadcrumbWidget(const QStringList& labels, QWidget* parent = nullptr);

    const QStringList& labels() const { return _labels; }

private:
    QStringList _labels;
};

} // namespace quorvel
