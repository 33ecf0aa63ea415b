/*
 * Orders events and shows by name or by start date. Both public comparisons read the key from
 * their items and pass it to one of two shared helpers, so events and shows follow the same rules.
 */
#include "core/application/service/sort_event_by.h"

#include <optional>

namespace quorvel::sort_event_by {

namespace {

// Lower case compared by UTF-16 code units, as the names are shown.
bool nameComesBefore(const std::optional<std::string>& a, const std::optional<std::string>& b) {
    // Plain code unit order, not a locale's: "Zebra" comes before "émile", since z is U+007A and é
    // is U+00E9.
    const QString left = QString::fromStdString(a.value_or("")).toLower();
    const QString right = QString::fromStdString(b.value_or("")).toLower();
    return QStringView(left).compare(QStringView(right), Qt::CaseSensitive) < 0;
}

// Testing `a` first makes two undated items give false both ways. With the tests swapped, each
// would come before the other, which breaks the strict ordering std::sort relies on.
bool dateComesBefore(bool ascending, const std::optional<DateTime>& a, const std::optional<DateTime>& b) {
    if (!a)
        return false;
    if (!b)
        return true;
    return ascending ? a->isBefore(*b) : a->isAfter(*b);
}

// An event without stats counts as undated.
std::optional<DateTime> firstShowStartOf(const Event& event) {
    return event.stats ? event.stats->showFirstStartAt : std::nullopt;
}

} // namespace

QString text(SortEventBy sort) {
    switch (sort) {
    case SortEventBy::alphabetic:
        return QStringLiteral("SortEventBy.alphabetic");
    case SortEventBy::increaseDate:
        return QStringLiteral("SortEventBy.increaseDate");
    case SortEventBy::decreaseDate:
        return QStringLiteral("SortEventBy.decreaseDate");
    }
    return {};
}

bool eventComesBefore(SortEventBy sort, const Event& a, const Event& b) {
    if (sort == SortEventBy::alphabetic)
        return nameComesBefore(a.name, b.name);
    return dateComesBefore(sort == SortEventBy::increaseDate, firstShowStartOf(a), firstShowStartOf(b));
}

bool showComesBefore(SortEventBy sort, const Show& a, const Show& b) {
    if (sort == SortEventBy::alphabetic)
        return nameComesBefore(a.name, b.name);
    return dateComesBefore(sort == SortEventBy::increaseDate, a.startAt, b.startAt);
}

} // namespace quorvel::sort_event_by
