#pragma once

#include "core/application/service/sort_event_by.h"

#include <QString>

namespace quorvel {

class S;

namespace sort_event_by {

// The order's name in the agent's language, as the sort sheet and the filter cards show it.
QString label(const S& s, SortEventBy sort);

} // namespace sort_event_by

} // namespace quorvel
