/*
 * Builds the rows of one settings tab at a time: values are read from the settings when a row is
 * created, and changes are written back through the row's callback. The constructor, changeTab, a
 * change of layout kind and the first filling of the choice labels all lead to _rebuild, which
 * hands new rows to the frame; the frame deletes the old ones. Choice rows are left out until
 * their labels are filled, shortly after the page is first shown. The agent name and the alert
 * sound pass through handlers here because they do more than store a value.
 */
#include "ui/settings/settings_widget.h"

#include "core/application/persistence/backup_trigger_interface.h"
#include "core/application/persistence/settings_manager.h"
#include "core/platform/log.h"
#include "ui/l10n/localization.h"
#include "ui/settings/setting_bool_widget.h"
#include "ui/settings/setting_edit_widget.h"
#include "ui/settings/setting_enum_widget.h"
#include "ui/settings/setting_section_widget.h"
#include "ui/settings/setting_slider_widget.h"
#include "ui/settings/settings_choice_labels.h"
#include "ui/settings/settings_page_frame.h"
#include "ui/shell/alert_sound_player.h"
#include "ui/shell/lost_connection_alert.h"
#include "ui/shell/navigator.h"

#include <QEvent>
#include <QVBoxLayout>

namespace quorvel {

namespace {

// A boolean row over a setting: shows the getter's value, writes through the setter at once.
QWidget* settingsBoolRow(const QString& name, bool value, const QString& title, const QString& description,
                         std::function<void(bool)> write) {
    auto* row = new SettingBoolWidget(value, title, description, std::move(write));
    row->setObjectName(name);
    return row;
}

QWidget* settingsEnumRow(const QString& name, const QStringList& labels, std::int64_t value,
                         const QString& section, const QString& title, const QString& description,
                         std::function<void(int)> write) {
    // The value serves as a position in `labels`, so the order of the labels must match the stored
    // numbers. It is narrowed from 64 bits to int.
    auto* row = new SettingEnumWidget(labels, int(value), section, title, description, std::move(write));
    row->setObjectName(name);
    return row;
}

QWidget* settingsSliderRow(const QString& name, QList<int> values, std::int64_t value, const QString& title,
                           const QString& description, std::function<void(int)> write) {
    // `values` lists the stops offered. The stored value is passed on without being fitted to
    // them.
    auto* row = new SettingSliderWidget(std::move(values), int(value), title, description, std::move(write));
    row->setObjectName(name);
    return row;
}

// A spacer of the list, for the gap the mobile Display tab keeps before its surveys.
QWidget* settingsGap(int height) {
    auto* gap = new QWidget;
    gap->setFixedHeight(height);
    return gap;
}

} // namespace

SettingsWidget::SettingsWidget(Services services, QWidget* parent)
    : QWidget(parent), _settings(std::move(services.settings)),
      _backupTrigger(std::move(services.backupTrigger)) {
    setObjectName(QStringLiteral("settingsWidget"));
    // The frame centres what does not ask for room; the page takes the whole place.
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    const S s = S::of(this);
    // The enumerators serve as the frame's tab values, scan being 0 and performance 3, and the
    // callback casts the number back. The frame is a child of this widget, so the captured `this`
    // does not outlive it.
    _frame = new SettingsPageFrame(
        s.pageSettingsTitle(),
        {{int(SettingsTab::scan), s.settingsSectionScan(), QStringLiteral("settingsTabScan")},
         {int(SettingsTab::display), s.settingsSectionDisplay(), QStringLiteral("settingsTabDisplay")},
         {int(SettingsTab::alerts), s.settingsSectionAlerts(), QStringLiteral("settingsTabAlerts")},
         {int(SettingsTab::performance), s.settingsSectionPerformance(),
          QStringLiteral("settingsTabPerformance")}},
        int(_currentTab), [this](int tab) { changeTab(SettingsTab(tab)); }, this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(_frame);
    connect(_frame, &SettingsPageFrame::layoutKindChanged, this, &SettingsWidget::_rebuild);
    // Needs _frame. When the labels are still empty, this first build has no choice rows, and the
    // queued call in event() adds them later.
    _rebuild();
}

// One backup is asked for as the page goes away, instead of one for each setter call; it is
// triggered whether or not a setting was changed. Without a trigger nothing happens.
SettingsWidget::~SettingsWidget() {
    if (_backupTrigger)
        _backupTrigger->triggerBackup();
}

bool SettingsWidget::event(QEvent* event) {
    // The flag limits this to the first Show of this widget; hiding and showing the page again
    // queues nothing more.
    if (event->type() == QEvent::Show && !_labelsAsked) {
        _labelsAsked = true;
        // After the first frame: the first opening of the process shows its choice rows only then.
        QMetaObject::invokeMethod(
            this,
            [this] {
                // True only when a list was still empty, so a page opened later in the process,
                // built with its choice rows from the start, is not rebuilt for nothing. Being
                // queued on `this`, the call is dropped if the page is destroyed before it runs.
                if (SettingsChoiceLabels::fillEmpty(S::of(this)))
                    _rebuild();
            },
            Qt::QueuedConnection);
    }
    // The event is passed on in every case; the code above only takes note of it.
    return QWidget::event(event);
}

// _currentTab has to be set before _rebuild, which picks the rows by it. setCurrentTab does not
// call the tab callback, so this does not come back here in a loop. Asking for the tab already
// shown rebuilds its rows from the settings.
void SettingsWidget::changeTab(SettingsTab tab) {
    _currentTab = tab;
    _frame->setCurrentTab(int(tab));
    _rebuild();
}

// The new rows are built in full before setRows deletes the old ones. Nothing is carried over from
// the old widgets: whatever a row should still show after a rebuild must already be in the
// settings.
void SettingsWidget::_rebuild() {
    switch (_currentTab) {
    case SettingsTab::scan:
        _frame->setRows(_scanRows());
        break;
    case SettingsTab::display:
        _frame->setRows(_displayRows());
        break;
    case SettingsTab::alerts:
        _frame->setRows(_alertsRows());
        break;
    case SettingsTab::performance:
        _frame->setRows(_performanceRows());
        break;
    }
}

QList<QWidget*> SettingsWidget::_scanRows() {
    const S s = S::of(this);
    // The simple callbacks capture this copy and not the page, so they depend only on the
    // settings. Rows that need more, such as the agent name, capture `this`.
    const auto settings = _settings;
    // Asked once, so the two places below that depend on it agree within one build.
    const bool labelled = SettingsChoiceLabels::areFilled();
    QList<QWidget*> rows;
    rows << new SettingSectionWidget(s.settingsSectionProfile());
    // Kept in a member because _onAgentNameChanged writes the stored name back into the row; each
    // build of this tab points it at the new row.
    _agentRow = new SettingEditWidget(QString::fromStdString(settings->getAgent()), s.agentName(),
                                      s.agentName(), s.settingsDefaultAgent(),
                                      [this](const QString& text) { _onAgentNameChanged(text); });
    _agentRow->setObjectName(QStringLiteral("agentNameRow"));
    rows << _agentRow;
    rows << new SettingSectionWidget(s.settingsSectionExternalVerification());
    // The two on/off rows inside use no labels but wait together with the choice row, so until the
    // labels are filled this section consists of its title alone.
    if (labelled) {
        rows << settingsEnumRow(QStringLiteral("externalCheckLevelRow"),
                                SettingsChoiceLabels::externalCheckLevelList,
                                settings->getExternalCheckLevel(), s.settingsSectionExternalVerification(),
                                s.settingsExternalCheckLevel(), s.settingsExternalCheckLevelDescription(),
                                [settings](int value) { settings->setExternalCheckLevel(value); });
        // On/off over a level: on stores 1 whatever level was stored before.
        rows << settingsBoolRow(QStringLiteral("pmpCheckLevelRow"), settings->getPmpCheckLevel() > 0,
                                s.settingsPmpCheckLevel(), s.settingsPmpCheckLevelDescription(),
                                [settings](bool on) { settings->setPmpCheckLevel(on ? 1 : 0); });
        // Same mapping as the row above: a stored 2 shows as on, switching off stores 0, and
        // switching on again stores 1, not 2.
        rows << settingsBoolRow(QStringLiteral("vvtCheckLevelRow"), settings->getVvtCheckLevel() > 0,
                                s.settingsVvtCheckLevel(), s.settingsVvtCheckLevelDescription(),
                                [settings](bool on) { settings->setVvtCheckLevel(on ? 1 : 0); });
    }
    rows << new SettingSectionWidget(s.settingsSectionStamping());
    rows << settingsBoolRow(QStringLiteral("automaticStampRow"), settings->getAutomaticStamp(),
                            s.settingsAutomaticStamp(), s.settingsAutomaticStampDescription(),
                            [settings](bool on) { settings->setAutomaticStamp(on); });
    rows << settingsBoolRow(QStringLiteral("zoneAccessRightChoiceRow"),
                            settings->getZoneAccessRightChoiceEnable(), s.settingsZoneAccessRightChoice(),
                            s.settingsZoneAccessRightChoiceDescription(),
                            [settings](bool on) { settings->setZoneAccessRightChoiceEnable(on); });
    rows << settingsBoolRow(QStringLiteral("offlineEntryValidationRow"),
                            settings->getOfflineEntryValidationEnable(), s.settingsOfflineEntryValidation(),
                            s.settingsOfflineEntryValidationDescription(),
                            [settings](bool on) { settings->setOfflineEntryValidationEnable(on); });
    rows << new SettingSectionWidget(s.settingsSectionSearch());
    rows << settingsBoolRow(QStringLiteral("lastSearchDisplayRow"), settings->getLastSearchDisplay(),
                            s.settingsLastSearchDisplay(), s.settingsLastSearchDisplayDescription(),
                            [settings](bool on) { settings->setLastSearchDisplay(on); });
    // Only this row waits for the labels; the rest of the search section is there from the first
    // build.
    if (labelled) {
        rows << settingsEnumRow(QStringLiteral("manualSearchDefaultFilterRow"),
                                SettingsChoiceLabels::ticketSearchFiltersByDefaultType,
                                settings->getManualSearchDefaultFilter(), s.settingsSectionSearch(),
                                s.settingsDefaultFilterForManualSearch(),
                                s.settingsDefaultFilterForManualSearchDescription(),
                                [settings](int value) { settings->setManualSearchDefaultFilter(value); });
    }
    return rows;
}

QList<QWidget*> SettingsWidget::_displayRows() {
    const S s = S::of(this);
    const auto settings = _settings;
    QList<QWidget*> rows;
    rows << new SettingSectionWidget(s.settingsSectionAdditionalInfo());
    // The choice row comes first in its section, so when the labels arrive the rebuild places it
    // above rows that were already shown.
    if (SettingsChoiceLabels::areFilled()) {
        rows << settingsEnumRow(QStringLiteral("scanAppBarTypeRow"), SettingsChoiceLabels::scanAppBarType,
                                settings->getScanAppBarType(), s.settingsSectionAdditionalInfo(),
                                s.settingsScanAppBarType(), s.settingsScanAppBarTypeDescription(),
                                [settings](int value) { settings->setScanAppBarType(value); });
    }
    rows << settingsBoolRow(QStringLiteral("displayShowDetailsRow"), settings->getDisplayShowDetailsEnable(),
                            s.settingsDisplayShowDetails(), s.settingsDisplayShowDetailsDescription(),
                            [settings](bool on) { settings->setDisplayShowDetailsEnable(on); });
    rows << settingsBoolRow(QStringLiteral("displayPriceDetailsRow"),
                            settings->getDisplayPriceDetailsEnable(), s.settingsDisplayPriceDetails(),
                            s.settingsDisplayPriceDetailsDescription(),
                            [settings](bool on) { settings->setDisplayPriceDetailsEnable(on); });
    rows << settingsBoolRow(QStringLiteral("displaySeatDetailsRow"), settings->getDisplaySeatDetailsEnable(),
                            s.settingsDisplaySeatDetails(), s.settingsDisplaySeatDetailsDescription(),
                            [settings](bool on) { settings->setDisplaySeatDetailsEnable(on); });
    // The stops are unevenly spaced, so a stored value may lie between two of them: 10, for
    // example, is handed to the slider as it is, although its neighbours are 7 and 15.
    rows << settingsSliderRow(QStringLiteral("delayBeforeExpirationDateAlertRow"),
                              {0, 1, 3, 7, 15, 30, 60, 400}, settings->getDelayBeforeExpirationDateAlert(),
                              s.settingsDelayBeforeExpirationDateAlert(),
                              s.settingsDelayBeforeExpirationDateAlertDescription(),
                              [settings](int value) { settings->setDelayBeforeExpirationDateAlert(value); });
    rows << new SettingSectionWidget(s.settingsSectionGauge());
    rows << settingsBoolRow(QStringLiteral("countTicketRefundedOnGaugeRow"),
                            settings->getCountTicketRefundedOnGaugeEnable(),
                            s.settingsCountTicketRefundedAsValidOnJauge(),
                            s.settingsCountTicketRefundedAsValidOnJaugeDescription(),
                            [settings](bool on) { settings->setCountTicketRefundedOnGaugeEnable(on); });
    // This is why the page rebuilds on layoutKindChanged: the frame updates its kind before it
    // signals, so the new one is read here. The frame starts as mobile, so a build made before it
    // has found another kind includes these rows.
    if (_frame->kind() == ResponsiveLayout::Kind::mobile) {
        // The spacer counts as a row for the frame, which adds its own gaps around it: 8 before
        // the spacer, 16 for the spacer and 16 before the section, 40 in all instead of the usual
        // 16.
        rows << settingsGap(16);
        rows << new SettingSectionWidget(s.settingsSectionSurvey());
        rows << settingsBoolRow(QStringLiteral("freeZoneRow"), settings->getFreeOnMobileEnable(),
                                s.settingsSurveyFreeZone(), s.settingsSurveyFreeZoneDescription(),
                                [settings](bool on) { settings->setFreeOnMobileEnable(on); });
        rows << settingsBoolRow(QStringLiteral("surveyZoneRow"), settings->getSurveyOnMobileEnable(),
                                s.settingsSurveyZone(), s.settingsSurveyZoneDescription(),
                                [settings](bool on) { settings->setSurveyOnMobileEnable(on); });
        rows << settingsBoolRow(
            QStringLiteral("surveyPhysicalReturnRow"), settings->getSurveyPhysicalReturnEnable(),
            s.settingsSurveyPhysicalReturnEnable(), s.settingsSurveyPhysicalReturnDescription(),
            [settings](bool on) { settings->setSurveyPhysicalReturnEnable(on); });
    }
    return rows;
}

// Apart from the choice row, which waits for its labels, these rows are the same for every layout
// kind.
QList<QWidget*> SettingsWidget::_alertsRows() {
    const S s = S::of(this);
    const auto settings = _settings;
    QList<QWidget*> rows;
    rows << new SettingSectionWidget(s.settingsSectionSecurity());
    rows << settingsBoolRow(QStringLiteral("securityPopUpRow"), settings->getSecurityPopUpEnable(),
                            s.settingsSecurityPopUp(), s.settingsSecurityPopUpDescription(),
                            [settings](bool on) { settings->setSecurityPopUpEnable(on); });
    rows << new SettingSectionWidget(s.settingsSectionAlertsManagement());
    if (SettingsChoiceLabels::areFilled()) {
        // Goes through the page's handler instead of straight to the setter, because a choice is
        // also played as a preview.
        rows << settingsEnumRow(QStringLiteral("alertSoundTypeRow"), SettingsChoiceLabels::alertSoundType,
                                settings->getDisconnectAlertPopupSoundType(),
                                s.settingsSectionAlertsManagement(),
                                s.settingsDisconnectionAlertPopUpSoundType(),
                                s.settingsDisconnectionAlertPopUpSoundTypeDescription(),
                                [this](int value) { _onAlertSoundChanged(value); });
    }
    rows << settingsSliderRow(
        QStringLiteral("delayBetweenTwoAlertsRow"), {5, 10, 20, 30, 60},
        settings->getDisconnectAlertPopupDelayBetweenTwoAlerts(), s.settingsIntervalBetweenIdenticalAlerts(),
        s.settingsDelayBetweenTwoAlerts(),
        [settings](int value) { settings->setDisconnectAlertPopupDelayBetweenTwoAlerts(value); });
    rows << new SettingSectionWidget(s.settingsSectionConnectionAlerts());
    // Does not govern the sound and interval rows above: they are built and can be changed whether
    // this is on or off.
    rows << settingsBoolRow(QStringLiteral("disconnectionAlertRow"),
                            settings->getDisconnectAlertPopupEnable(), s.settingsDisconnectionAlertPopUp(),
                            s.settingsDisconnectionAlertPopUpDescription(),
                            [settings](bool on) { settings->setDisconnectAlertPopupEnable(on); });
    return rows;
}

// Uses neither choice labels nor the layout kind, so a rebuild of this tab gives the same set of
// rows each time; only the values can differ.
QList<QWidget*> SettingsWidget::_performanceRows() {
    const S s = S::of(this);
    const auto settings = _settings;
    QList<QWidget*> rows;
    rows << new SettingSectionWidget(s.settingsSectionDownloadSettings());
    // The number picked is stored directly as the page size of the access control API, in steps of
    // 100 from 100 to 500.
    rows << settingsSliderRow(QStringLiteral("downloadTicketNumberRow"), {100, 200, 300, 400, 500},
                              settings->getAccessControlApiPageSize(), s.settingsDownloadTicketNumber(),
                              s.settingsDownloadTicketNumberDescription(),
                              [settings](int value) { settings->setAccessControlApiPageSize(value); });
    rows << settingsBoolRow(QStringLiteral("downloadByShowRow"), settings->getDownloadByShowEnable(),
                            s.settingsDownloadByShow(), s.settingsDownloadByShowDescription(),
                            [settings](bool on) { settings->setDownloadByShowEnable(on); });
    rows << settingsBoolRow(
        QStringLiteral("downloadOnlyValidTicketsRow"), settings->getDownloadOnlyValidTicketsEnable(),
        s.settingsDownloadOnlyValidTickets(), s.settingsDownloadOnlyValidTicketsDescription(),
        [settings](bool on) { settings->setDownloadOnlyValidTicketsEnable(on); });
    rows << new SettingSectionWidget(s.settingsSectionDataRefresh());
    rows << settingsBoolRow(QStringLiteral("autoReloadTodayDataRow"),
                            settings->getAutoReloadTodayDataEnable(), s.settingsAutoReloadTodayData(),
                            s.settingsAutoReloadTodayDataDescription(),
                            [settings](bool on) { settings->setAutoReloadTodayDataEnable(on); });
    return rows;
}

// Reads the name back only after storing it, since the settings may keep something other than the
// typed text. Putting `text` into the row would hide that difference until the next rebuild.
void SettingsWidget::_onAgentNameChanged(const QString& text) {
    _settings->setAgent(text.toStdString());
    // The row shows what was kept: the cleaned name, or the default agent for an empty one.
    if (_agentRow)
        _agentRow->setValue(QString::fromStdString(_settings->getAgent()));
}

// Stores first and plays second, so the choice is kept whatever happens to the preview. It runs
// only when the user picks a sound; building the row plays nothing.
void SettingsWidget::_onAlertSoundChanged(int soundType) {
    _settings->setDisconnectAlertPopupSoundType(soundType);
    _playAlertSound(soundType);
}

void SettingsWidget::_playAlertSound(int soundType) {
    // An empty asset name means there is nothing to play for this type, and the method returns
    // before it looks up the player.
    const QString asset = LostConnectionAlert::soundAssetFor(soundType);
    if (asset.isEmpty())
        return;
    // The setting is written already: a sound that cannot play only loses the preview.
    try {
        // The lookup is inside the try as well, so an exception derived from std::exception is
        // logged whether it comes from finding the player, setting the source or playing.
        AlertSoundPlayer& player = *Navigator::servicesOf(this).alertSound;
        // Has to come before play(), so that the sound just picked is heard and not an earlier
        // source.
        player.setSource(asset);
        player.play();
    } catch (const std::exception& error) {
        log::w("Alert sound could not be played", error.what());
    }
}

} // namespace quorvel
