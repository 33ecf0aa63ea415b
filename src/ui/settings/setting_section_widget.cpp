#include "ui/settings/setting_section_widget.h"

namespace quorvel {

SettingSectionWidget::SettingSectionWidget(const QString& title, QWidget* parent) : QLabel(title, parent) {
    setObjectName(QStringLiteral("settingSection"));
    setWordWrap(true);
    setStyleSheet(QStringLiteral("font-size: 16px; font-weight: 700; color: #333333; padding-left: 4px;"));
}

} // namespace quorvel
