/*
 * Builds one radio row per backup kind and keeps track of the current choice. The starting choice
 * is settled before the rows are built, because each row compares itself with it to decide whether
 * it is checked. Clicks then replace the choice through the button group, and the result pairs it
 * with the backup of that kind.
 */
#include "ui/settings/backup_selection_dialog_widget.h"

#include "ui/l10n/date_format.h"
#include "ui/l10n/localization.h"

#include <QButtonGroup>
#include <QDateTime>
#include <QFrame>
#include <QLabel>
#include <QRadioButton>
#include <QVBoxLayout>

namespace quorvel {

// The choice is derived from the members, as the parameters have already been moved from; this
// relies on `_selected` being declared after both backups. With no automatic backup but a manual
// one, it starts as `manual`: the first row is disabled and the second is checked.
BackupSelectionDialogWidget::BackupSelectionDialogWidget(std::optional<BackupInfo> automaticBackup,
                                                         std::optional<BackupInfo> manualBackup,
                                                         QWidget* parent)
    : QWidget(parent), _automaticBackup(std::move(automaticBackup)), _manualBackup(std::move(manualBackup)),
      _selected(_automaticBackup ? BackupRestoreChoice::automatic
                : _manualBackup  ? BackupRestoreChoice::manual
                                 : BackupRestoreChoice::factory) {
    setObjectName(QStringLiteral("backupSelection"));
    const S s = S::of(this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    auto* group = new QButtonGroup(this);
    QRadioButton* automatic = _buildBackupOption(BackupRestoreChoice::automatic, s.backupAutomatic(),
                                                 _automaticBackup, s.backupAutoNotAvailable());
    automatic->setObjectName(QStringLiteral("backupOptionAutomatic"));
    // The id is the enum value itself, which the click handler casts back to a choice.
    group->addButton(automatic, int(BackupRestoreChoice::automatic));
    layout->addWidget(automatic);
    auto* divider = new QFrame(this);
    divider->setFrameShape(QFrame::HLine);
    divider->setStyleSheet(QStringLiteral("color: #D8D8D8;"));
    layout->addWidget(divider);
    QRadioButton* manual = _buildBackupOption(BackupRestoreChoice::manual, s.backupManual(), _manualBackup,
                                              s.backupManualNotAvailable());
    manual->setObjectName(QStringLiteral("backupOptionManual"));
    group->addButton(manual, int(BackupRestoreChoice::manual));
    layout->addWidget(manual);
    // Checking a row from code does not emit this signal, so the starting choice stands until a
    // click. A disabled row cannot be clicked, so the choice never moves to a kind whose backup is
    // missing.
    connect(group, &QButtonGroup::idClicked, this, [this](int id) { _selected = BackupRestoreChoice(id); });
}

BackupSelectionResult BackupSelectionDialogWidget::result() const {
    switch (_selected) {
    case BackupRestoreChoice::automatic:
        return {_selected, _automaticBackup};
    case BackupRestoreChoice::manual:
        return {_selected, _manualBackup};
    default:
        return {_selected, std::nullopt};
    }
}

QRadioButton* BackupSelectionDialogWidget::_buildBackupOption(BackupRestoreChoice choice, const QString& name,
                                                              const std::optional<BackupInfo>& backup,
                                                              const QString& missingText) {
    const QString detail = backup ? S::of(this).backupCreatedOn(_formatDate(backup->createdAt)) : missingText;
    auto* option = new QRadioButton(name + QStringLiteral("\n") + detail, this);
    option->setEnabled(backup.has_value());
    // With both backups missing the choice is `factory`, which matches neither row, so none is
    // checked.
    option->setChecked(backup && choice == _selected);
    option->setStyleSheet(
        backup ? QStringLiteral("QRadioButton { color: #333333; font-size: 15px; padding: 6px; }")
               : QStringLiteral("QRadioButton { color: #9E9E9E; font-size: 15px; padding: 6px; }"));
    return option;
}

QString BackupSelectionDialogWidget::_formatDate(const DateTime& createdAt) {
    // The stored instant is shown in the device's time zone: 0 ms reads as 01:00 on 1 January 1970
    // at UTC+1.
    const QDateTime local = QDateTime::fromMSecsSinceEpoch(createdAt.millisecondsSinceEpoch(), Qt::LocalTime);
    return DateFormat(date_patterns::kDayAtTimeWithSeconds).format(local);
}

} // namespace quorvel
