/*
 * Keeps four shared lists of translated labels for the setting choices, where a label's position
 * is the value it stands for. fillEmpty builds the lists that are still empty from the given texts
 * and leaves the others alone, so it can be called repeatedly. areFilled tells whether all four
 * are ready.
 */
#include "ui/settings/settings_choice_labels.h"

#include "core/domain/enum/ticket_search_options.h"
#include "ui/l10n/localization.h"

namespace quorvel {

// Static and empty at program start, so fillEmpty has to run before a list is used for a choice
// row.
QStringList SettingsChoiceLabels::externalCheckLevelList;
QStringList SettingsChoiceLabels::ticketSearchFiltersByDefaultType;
QStringList SettingsChoiceLabels::scanAppBarType;
QStringList SettingsChoiceLabels::alertSoundType;

namespace {

QString searchOptionLabel(const S& s, TicketSearchOptions option) {
    switch (option) {
    case TicketSearchOptions::all:
        return s.settingsTicketSearchFilterAll();
    case TicketSearchOptions::name:
        return s.settingsTicketSearchFilterName();
    case TicketSearchOptions::barcode:
        return s.settingsTicketSearchFilterBarcode();
    case TicketSearchOptions::mail:
        return s.settingsTicketSearchFilterMail();
    case TicketSearchOptions::subNumber:
        return s.settingsTicketSearchFilterSubNumber();
    }
    // Reached for a value without a case above, which gets an empty label.
    return {};
}

} // namespace

bool SettingsChoiceLabels::areFilled() {
    return !externalCheckLevelList.isEmpty() && !ticketSearchFiltersByDefaultType.isEmpty() &&
           !scanAppBarType.isEmpty() && !alertSoundType.isEmpty();
}

// Returns true when at least one list was built by this call; a second call straight after returns
// false. A filled list keeps its texts even if s is in another language.
bool SettingsChoiceLabels::fillEmpty(const S& s) {
    bool filled = false;
    if (externalCheckLevelList.isEmpty()) {
        // The order is the meaning: none is 0, downloaded event only is 1, all zone events is 2.
        // Moving an entry would change what an already stored number selects.
        externalCheckLevelList = {s.settingsExternalCheckLevelNone(),
                                  s.settingsExternalCheckLevelDownloadedEventOnly(),
                                  s.settingsExternalCheckLevelAllZoneEvents()};
        filled = true;
    }
    if (ticketSearchFiltersByDefaultType.isEmpty()) {
        // Stored 0 is the last choice, then one value per search option.
        ticketSearchFiltersByDefaultType = {s.settingsTicketSearchFilterLastChoice()};
        // Listed by hand because the order fixes the positions: after the last choice at 0, all is
        // 1, name 2, barcode 3, mail 4 and subNumber 5.
        for (TicketSearchOptions option :
             {TicketSearchOptions::all, TicketSearchOptions::name, TicketSearchOptions::barcode,
              TicketSearchOptions::mail, TicketSearchOptions::subNumber})
            ticketSearchFiltersByDefaultType.append(searchOptionLabel(s, option));
        filled = true;
    }
    if (scanAppBarType.isEmpty()) {
        // Positions run from zone at 0 to title at 3.
        scanAppBarType = {s.settingsScanAppBarTypeZone(), s.settingsScanAppBarTypeGauge(),
                          s.settingsScanAppBarTypeManualCounter(), s.settingsScanAppBarTypeTitle()};
        filled = true;
    }
    if (alertSoundType.isEmpty()) {
        // Position 0 is no sound, followed by beep, buzzer and alarm at 1 to 3.
        alertSoundType = {s.settingsDisconnectionAlertPopUpSoundTypeNothing(),
                          s.settingsDisconnectionAlertPopUpSoundTypeBeep(),
                          s.settingsDisconnectionAlertPopUpSoundTypeBuzzer(),
                          s.settingsDisconnectionAlertPopUpSoundTypeAlarm()};
        filled = true;
    }
    return filled;
}

// Empties all four lists, so the next fillEmpty builds them anew, possibly in another language.
void SettingsChoiceLabels::resetForTesting() {
    externalCheckLevelList.clear();
    ticketSearchFiltersByDefaultType.clear();
    scanAppBarType.clear();
    alertSoundType.clear();
}

} // namespace quorvel
