/*
 * Maps a sort order to its translated name.
 */
#include "ui/setup/sort_event_by_label.h"

#include "ui/l10n/localization.h"

namespace quorvel::sort_event_by {

QString label(const S& s, SortEventBy sort) {
    switch (sort) {
    case SortEventBy::alphabetic:
        return s.sortByAlphabeticOrder();
    case SortEventBy::increaseDate:
        return s.sortByIncreaseDate();
    case SortEventBy::decreaseDate:
        return s.sortByDecreaseDate();
    }
    // Reached just for a value outside the enumerators; without a default case, compilers can warn
    // about an unhandled one.
    return {};
}

} // namespace quorvel::sort_event_by
