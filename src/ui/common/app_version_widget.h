#pragma once

#include <QLabel>
#include <QString>

namespace quorvel {

// "v " + the program's version, set once at start and shown by AppVersionWidget.
QString appVersionText();
void setAppVersionText(const QString& text);

// The program's version in a rounded white outline (desktop top bar).
class AppVersionWidget : public QLabel {
    Q_OBJECT
public:
    explicit AppVersionWidget(QWidget* parent = nullptr);
};

} // namespace quorvel
