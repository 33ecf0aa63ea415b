#include "ui/shell/offline_tag_widget.h"

#include "ui/l10n/localization.h"
#include "ui/theme/custom_theme.h"

namespace quorvel {

OfflineTagWidget::OfflineTagWidget(QWidget* parent) : QLabel(parent) {
    setObjectName(QStringLiteral("offlineTag"));
    setText(S::of(parent ? static_cast<QObject*>(parent) : this).unconnected());
    setAlignment(Qt::AlignCenter);
    setWordWrap(false);
    setFixedHeight(kHeight);
    setContentsMargins(3, 0, 3, 0);
    setStyleSheet(QStringLiteral("color: white; background-color: %1; font-size: 7px; font-weight: bold;")
                      .arg(CustomTheme::red.name()));
}

} // namespace quorvel
