#include "ui/settings/backup_restore_wrapper.h"

#include "core/application/persistence/backup_manager_interface.h"
#include "core/application/persistence/prefs_restore_pending.h"
#include "core/platform/log.h"
#include "core/platform/timer_source.h"
#include "ui/settings/backup_restore_flow.h"
#include "ui/settings/backup_selection_dialog.h"
#include "ui/shell/navigator.h"

#include <QEvent>
#include <QPointer>
#include <QVBoxLayout>

namespace quorvel {

namespace {
// A later wrapper (the first screen replacing the waiting one) must not offer a second dialog while the
// first is open, nor while its answer is carried out (a restore's success dialog stays until "Close").
bool restoreOfferOpen = false;
} // namespace

BackupRestoreWrapper::BackupRestoreWrapper(std::shared_ptr<BackupManagerInterface> backupManager,
                                           QWidget* child, QWidget* parent)
    : QWidget(parent), _backupManager(std::move(backupManager)), _child(child) {
    setObjectName(QStringLiteral("backupRestoreWrapper"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(child);
}

bool BackupRestoreWrapper::event(QEvent* event) {
    if (event->type() == QEvent::Show && !_firstFrameSeen) {
        _firstFrameSeen = true;
        QMetaObject::invokeMethod(
            this, [this] { auto offer = _showBackupDialogIfNeeded(); }, Qt::QueuedConnection);
    }
    return QWidget::event(event);
}

QCoro::Task<> BackupRestoreWrapper::_showBackupDialogIfNeeded() {
    if (_dialogOffered || !isVisible() || !prefsRestorePending)
        co_return;
    QPointer<BackupRestoreWrapper> self(this);
    _dialogOffered = true;
    // Shown: it stands in the window, whose time and way out it uses.
    const WindowServices& shared = Navigator::servicesOf(this);
    const auto timers = shared.timers;
    auto exit = shared.processExit;
    co_await timers->sleep(offerDelay);
    if (!self || !self->isVisible())
        co_return;

    if (restoreOfferOpen)
        co_return;
    restoreOfferOpen = true;
    log::i("INFO: Showing backup restore dialog");
    auto manager = _backupManager;
    auto choosing = BackupSelectionDialog::show(self, manager);
    std::optional<BackupSelectionResult> result = co_await std::move(choosing);
    if (!result) {
        restoreOfferOpen = false;
        // Closed without an answer, as when a slow start-up replaces the waiting screen under it: the offer
        // stays pending, and the wrapper of the next first screen makes it again.
        log::i("INFO: Backup restore dialog closed without an answer");
        co_return;
    }
    co_await BackupRestoreFlow::apply(self, std::move(result), manager, BackupRestoreFlow::Login::fromBackup,
                                      std::move(exit));
    // Answered: automatic backups resume, and no later wrapper offers the dialog again.
    prefsRestorePending = false;
    restoreOfferOpen = false;
}

} // namespace quorvel
