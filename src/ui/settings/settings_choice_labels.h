#pragma once

#include <QStringList>

namespace quorvel {

class S;

// The labels of the settings page's four choice rows, held for the whole process: filled once, in the
// language of the first opening, after that page's first frame. A label's position is its stored value.
struct SettingsChoiceLabels {
    static QStringList externalCheckLevelList;
    static QStringList ticketSearchFiltersByDefaultType;
    static QStringList scanAppBarType;
    static QStringList alertSoundType;

    static bool areFilled();
    // Fills every list still empty; true when one was.
    static bool fillEmpty(const S& s);
    static void resetForTesting();
};

} // namespace quorvel
