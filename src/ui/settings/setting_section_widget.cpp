/*
 * Styles a wrapping label as a bold group heading, with a small left padding that sets it in from
 * the edge.
 */
#include "ui/settings/setting_section_widget.h"
#include "ui/common/plain_label.h"

namespace quorvel {

SettingSectionWidget::SettingSectionWidget(const QString& title, QWidget* parent)
    : PlainLabel(title, parent) {
    setObjectName(QStringLiteral("settingSection"));
    setWordWrap(true);
    setStyleSheet(QStringLiteral("font-size: 16px; font-weight: 700; color: #333333; padding-left: 4px;"));
}

} // namespace quorvel
