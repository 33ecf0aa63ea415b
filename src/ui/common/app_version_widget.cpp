#include "ui/common/app_version_widget.h"

namespace quorvel {

namespace {
QString& versionTextStorage() {
    static QString text;
    return text;
}
} // namespace

QString appVersionText() {
    return versionTextStorage();
}

void setAppVersionText(const QString& text) {
    versionTextStorage() = text;
}

AppVersionWidget::AppVersionWidget(QWidget* parent) : QLabel(appVersionText(), parent) {
    setObjectName(QStringLiteral("appVersion"));
    setStyleSheet(
        QStringLiteral("color: white; font-size: 14px; border: 1px solid white; border-radius: 15px;"
                       " padding: 0px 5px;"));
}

} // namespace quorvel
