#include "app/home_in_use_notice.h"

#include "ui/l10n/locale.h"
#include "ui/l10n/localization.h"

#include <QMessageBox>
#include <QString>

#include <cstdio>

namespace quorvel {

void tellHomeInUse() {
    // No localisation scope exists yet: the messages load for the system's languages here.
    S texts = AppLocalizationDelegate().load(resolveLocale(systemPreferredLocales()));
    const QString message = texts.alreadyRunningMessage();
    std::fprintf(stdout, "quorvel: %s\n", message.toLocal8Bit().constData());
    std::fflush(stdout);

    // The program has no window yet and shows none: the box is the only thing on screen until it is closed.
    QMessageBox box(QMessageBox::Warning, texts.alreadyRunningTitle(), message);
    box.setObjectName(QStringLiteral("homeInUseBox"));
    box.setTextFormat(Qt::PlainText);
    box.setDefaultButton(box.addButton(texts.ok(), QMessageBox::AcceptRole));
    box.exec();
}

} // namespace quorvel
