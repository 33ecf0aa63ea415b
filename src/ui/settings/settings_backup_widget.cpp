/*
 * Shows the two kinds of backup and runs creating and restoring as coroutines on the UI. The
 * constructor first draws both rows as not available, then starts _loadBackupInfo, which fills in
 * the real data and rebuilds them. Creating a backup sets _busy, which disables both buttons until
 * the result is known, and reloads the rows on success. Each coroutine holds a guarded pointer to
 * the card and its own share of the manager, since the card may be destroyed during an await.
 */
#include "ui/settings/settings_backup_widget.h"

#include "ui/common/focus_parking.h"
#include "ui/common/plain_label.h"
#include "ui/common/snack_bar.h"
#include "ui/common/svg_icon.h"
#include "ui/l10n/date_format.h"
#include "ui/l10n/localization.h"
#include "ui/settings/backup_restore_flow.h"
#include "ui/settings/backup_selection_dialog.h"
#include "ui/shell/circular_progress_indicator.h"
#include "ui/shell/navigator.h"
#include "ui/theme/custom_theme.h"

#include <QDateTime>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace quorvel {

namespace {

constexpr std::chrono::seconds kBackupSnackBarTime{3};
const QColor kBackupGreen(0x27, 0xA8, 0x3C);
const QColor kBackupIdleGrey(0x9E, 0x9E, 0x9E);

// One kind of backup: a round icon (green when it exists), its name and its time or "No backup available".
QWidget* backupKindRow(const QString& objectName, const QString& name, const QString& detail, bool exists) {
    auto* row = new QWidget;
    row->setObjectName(objectName);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 4, 0, 4);
    layout->setSpacing(12);
    auto* icon = new PlainLabel(row);
    icon->setObjectName(QStringLiteral("backupKindIcon"));
    icon->setPixmap(svg_icon::pixmap(QStringLiteral("assets/icones/restore.svg"), 24,
                                     exists ? kBackupGreen : kBackupIdleGrey));
    // Keeps the state readable on the widget itself, as the pixmap only shows it by colour.
    icon->setProperty("exists", exists);
    layout->addWidget(icon, 0, Qt::AlignTop);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    auto* title = new PlainLabel(name, row);
    title->setStyleSheet(QStringLiteral("font-size: 15px; font-weight: 600; color: #333333;"));
    auto* time = new PlainLabel(detail, row);
    time->setObjectName(QStringLiteral("backupKindDetail"));
    time->setStyleSheet(QStringLiteral("font-size: 13px; color: #757575;"));
    texts->addWidget(title);
    texts->addWidget(time);
    layout->addLayout(texts, 1);
    return row;
}

QPushButton* backupCardButton(const QString& objectName, const QString& label, QWidget* parent) {
    auto* button = new QPushButton(label, parent);
    button->setObjectName(objectName);
    button->setCursor(Qt::PointingHandCursor);
    button->setMinimumHeight(44);
    button->setStyleSheet(
        QStringLiteral("QPushButton { background: #0F999A; color: white; font-size: 14px; font-weight: 600; "
                       "border-radius: 8px; "
                       "padding: 8px 14px; } QPushButton:disabled { background: #B2E0E1; }"));
    return button;
}

} // namespace

SettingsBackupWidget::SettingsBackupWidget(std::shared_ptr<BackupManagerInterface> backupManager,
                                           QWidget* parent)
    : SettingCard(false, parent), _backupManager(std::move(backupManager)),
      _focusParking(new FocusParking(*this)) {
    setObjectName(QStringLiteral("settingsBackupCard"));
    const S s = S::of(this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 14, 16, 14);
    layout->setSpacing(10);
    auto* title = new PlainLabel(s.backupManagementTitle(), this);
    title->setStyleSheet(QStringLiteral("font-size: 16px; font-weight: 700; color: #333333;"));
    layout->addWidget(title);
    _automaticRow = new QWidget(this);
    _manualRow = new QWidget(this);
    layout->addWidget(_automaticRow);
    layout->addWidget(_manualRow);

    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(12);
    _createButton =
        backupCardButton(QStringLiteral("backupCreateManualButton"), s.backupCreateManual(), this);
    _createProgress =
        new CircularProgressIndicator(CustomTheme::white, CustomTheme::paleTeal, 2, _createButton);
    _restoreButton = backupCardButton(QStringLiteral("backupRestoreCardButton"), s.backupRestore(), this);
    _restoreButton->setIcon(
        QIcon(svg_icon::pixmap(QStringLiteral("assets/icones/restore.svg"), 18, CustomTheme::white)));
    _restoreProgress =
        new CircularProgressIndicator(CustomTheme::white, CustomTheme::paleTeal, 2, _restoreButton);
    // The indicators lie on the buttons outside any layout, so they are placed by hand: 13 above,
    // 18 high and 13 below make up the minimum button height of 44.
    for (QWidget* progress : {_createProgress, _restoreProgress}) {
        progress->setFixedSize(18, 18);
        progress->move(10, 13);
        progress->hide();
    }
    buttons->addWidget(_createButton, 1);
    buttons->addWidget(_restoreButton, 1);
    layout->addLayout(buttons);

    auto* note = new PlainLabel(s.backupManualNote(), this);
    note->setObjectName(QStringLiteral("backupManualNote"));
    note->setWordWrap(true);
    note->setStyleSheet(QStringLiteral("font-size: 12px; font-style: italic; color: #9E9E9E;"));
    layout->addWidget(note);

    connect(_createButton, &QPushButton::clicked, this, [this] {
        // A second check beside the disabled state, so that no action starts while a backup is
        // being written.
        if (!_busy)
            _createManualBackup();
    });
    connect(_restoreButton, &QPushButton::clicked, this, [this] {
        if (!_busy)
            _restoreBackup();
    });
    // The rows and buttons are drawn before loading starts, so the card is complete while the
    // reads are still pending.
    _buildBackupInfo();
    _redrawButtons();
    _loadBackupInfo();
}

QCoro::Task<> SettingsBackupWidget::_loadBackupInfo() {
    QPointer<SettingsBackupWidget> self(this);
    // The local copy keeps the manager alive across the awaits even if the card, and its own
    // share, is gone.
    auto manager = _backupManager;
    auto automaticRead = manager->getBackupByType(BackupType::automatic);
    std::optional<BackupInfo> automaticBackup = co_await std::move(automaticRead);
    auto manualRead = manager->getBackupByType(BackupType::manual);
    std::optional<BackupInfo> manualBackup = co_await std::move(manualRead);
    // One check after both reads is enough, because no member is touched between them; the two
    // results are then taken over together.
    if (!self)
        co_return;
    _automaticBackup = std::move(automaticBackup);
    _manualBackup = std::move(manualBackup);
    // Stays true from here on, also while a later reload runs.
    _loaded = true;
    _buildBackupInfo();
}

QCoro::Task<> SettingsBackupWidget::_createManualBackup() {
    QPointer<SettingsBackupWidget> self(this);
    auto manager = _backupManager;
    // Set before the manager is called, so the buttons are already disabled when the coroutine
    // first waits.
    _busy = true;
    _redrawButtons();
    auto creating = manager->createBackup(BackupType::manual);
    const bool created = co_await std::move(creating);
    if (!self)
        co_return;
    // Cleared on success and failure alike, before the message appears, so the buttons work again
    // while it is shown and the rows reload.
    _busy = false;
    _redrawButtons();
    const S s = S::of(this);
    if (created) {
        _showSnackBar(s.backupManualCreatedSuccess(), kBackupGreen);
        // Reads both kinds again, so the new time comes from the manager and is not assumed here.
        co_await _loadBackupInfo();
    } else {
        _showSnackBar(s.backupCreateError(), CustomTheme::red);
    }
}

QCoro::Task<> SettingsBackupWidget::_restoreBackup() {
    QPointer<SettingsBackupWidget> self(this);
    auto manager = _backupManager;
    // Tapped in the window: its way out ends the program once a restore is done.
    auto exit = Navigator::servicesOf(this).processExit;
    auto choosing = BackupSelectionDialog::show(this, manager);
    std::optional<BackupSelectionResult> result = co_await std::move(choosing);
    // The card may have been destroyed while the choice was open; then nothing is restored.
    if (!self)
        co_return;
    // The result is passed on unexamined, even when it holds no choice. The guarded pointer goes
    // along because the card can still disappear during the restore.
    co_await BackupRestoreFlow::apply(self, std::move(result), manager, BackupRestoreFlow::Login::keepRunning,
                                      std::move(exit));
}

void SettingsBackupWidget::_buildBackupInfo() {
    const S s = S::of(this);
    // The slot is a reference to the member pointer, so assigning it makes _automaticRow or
    // _manualRow point to the new row for the next rebuild.
    auto rebuild = [&](QWidget*& slot, const QString& objectName, const QString& name,
                       const std::optional<BackupInfo>& backup) {
        QWidget* row =
            backupKindRow(objectName, name,
                          backup ? s.backupCreatedOn(_formatDate(backup->createdAt)) : s.backupNotAvailable(),
                          backup.has_value());
        auto* layout = qobject_cast<QVBoxLayout*>(this->layout());
        // The old row must still exist here, as the layout finds the place by it; only then can it
        // be deleted.
        layout->replaceWidget(slot, row);
        delete slot;
        slot = row;
    };
    rebuild(_automaticRow, QStringLiteral("backupAutomaticRow"), s.backupAutomatic(), _automaticBackup);
    rebuild(_manualRow, QStringLiteral("backupManualRow"), s.backupManual(), _manualBackup);
}

QString SettingsBackupWidget::_formatDate(const DateTime& createdAt) {
    // The stored moment is a count of milliseconds since the epoch; it is shown in the device's
    // own time zone.
    const QDateTime local = QDateTime::fromMSecsSinceEpoch(createdAt.millisecondsSinceEpoch(), Qt::LocalTime);
    return DateFormat(date_patterns::kDayAtTime).format(local);
}

void SettingsBackupWidget::_showSnackBar(const QString& text, const QColor& colour) {
    // Shown on the window rather than the card, so it is not confined to the card's area.
    SnackBar::showOn(window(), text, colour, kBackupSnackBarTime);
}

void SettingsBackupWidget::_redrawButtons() {
    const S s = S::of(this);
    // The pressed button keeps the focus through the backup, as the next Enter is meant for it.
    _focusParking->setEnabled(*_createButton, !_busy);
    _focusParking->setEnabled(*_restoreButton, !_busy);
    // The leading spaces make room for the indicator, which covers 10 to 28 pixels from the
    // button's left edge.
    _createButton->setText(_busy ? QStringLiteral("     ") + s.backupCreating() : s.backupCreateManual());
    _createProgress->setVisible(_busy);
    _restoreProgress->setVisible(_busy);
    // The icon is taken away while busy because the indicator takes its place on the left.
    _restoreButton->setIcon(
        _busy ? QIcon()
              : QIcon(svg_icon::pixmap(QStringLiteral("assets/icones/restore.svg"), 18, CustomTheme::white)));
}

} // namespace quorvel
