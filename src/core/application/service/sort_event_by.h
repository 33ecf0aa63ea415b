#pragma once

#include "core/domain/model/catalogue.h"

#include <QString>

namespace quorvel {

// The order of the event (or show) list, in the order the sort sheet offers them.
enum class SortEventBy { alphabetic, increaseDate, decreaseDate };

namespace sort_event_by {

inline constexpr SortEventBy all[] = {SortEventBy::alphabetic, SortEventBy::increaseDate,
                                      SortEventBy::decreaseDate};

// "SortEventBy." followed by the value's name.
QString text(SortEventBy sort);

// Strict "comes before" of each order. Items without a date come after every dated item in both date
// orders and compare equal among themselves; a missing name counts as empty.
bool eventComesBefore(SortEventBy sort, const Event& a, const Event& b);
bool showComesBefore(SortEventBy sort, const Show& a, const Show& b);

} // namespace sort_event_by

} // namespace quorvel
