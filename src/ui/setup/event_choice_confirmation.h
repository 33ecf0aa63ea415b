#pragma once

#include <QDateTime>

#include <qcoro/qcorotask.h>

#include <cstdint>

namespace quorvel {

class EventChoiceLists;

// Stores the agent's choice for the download, in this order: the by-show flag; in show mode the chosen shows,
// with one chosen event per chosen show; the chosen events; the zone's zone events of every event received;
// the all-events flag; the period. Throws when a write fails, after the writes before it.
QCoro::Task<> storeEventChoice(const EventChoiceLists& lists, std::int64_t eventsCount, QDateTime start,
                               QDateTime end);

} // namespace quorvel
