#pragma once

#include "ui/common/plain_label.h"

#include <QLabel>
#include <QString>

namespace quorvel {

// "v " + the program's version, set once at start and shown by AppVersionWidget.
QString appVersionText();
void setAppVersionText(const QString& text);

// The program's version, white, inside a white outline with rounded ends (desktop top bar, on a dark bar).
class AppVersionWidget : public PlainLabel {
    Q_OBJECT
public:
    explicit AppVersionWidget(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};

} // namespace quorvel
