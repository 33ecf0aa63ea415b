#pragma once

// The list requests of the fake server: paging by "page" or along the ids ("id[gt]", "order[id]"), counts
// ("limit" 0), and the filters the downloads and the set-up screens send: "updatedAt" windows and other date
// bounds, equality and list membership along dotted relation paths ("show.event.zoneEvents.zone").

#include <QList>
#include <QPair>
#include <QString>

#include <nlohmann/json.hpp>

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace quorvel::test {

using Json = nlohmann::ordered_json;

// One filter of a list request. Its path walks the item's JSON; a relation held as an IRI, or embedded
// without the next key, is followed to the full resource. On a list, any element may match, and filters
// through the same list must match the same element.
struct ListFilter {
    enum class Kind {
        equals,         // "zone=12", or "event[]=1&event[]=2": the value is one of these
        after,          // "[after]": on or after the instant
        strictlyAfter,  // "[strictly_after]"
        before,         // "[before]": on or before the instant
        strictlyBefore, // "[strictly_before]"
    };

    std::vector<std::string> path;
    Kind kind = Kind::equals;
    // Equality: the accepted texts. A text without "/" also matches the last segment of an IRI, so a bare
    // id finds "/api/zones/12".
    std::vector<std::string> values;
    std::int64_t instantMicros = 0; // date bounds
};

// The query of one list request as the server reads it.
struct ListQuery {
    std::int64_t limit = 30;
    std::int64_t page = 1;
    std::optional<std::int64_t> afterId; // "id[gt]": bare ids above this number
    bool orderById = false;              // "order[id]"="asc"
    bool partial = false;                // "partial"=true: no count in the answer
    std::vector<ListFilter> filters;

    // Throws std::invalid_argument for a date bound that is not an ISO 8601 date.
    static ListQuery parse(const QList<QPair<QString, QString>>& query);
};

// Answers list requests over the fake server's collections, following relations between them. Indexes of a
// collection are rebuilt when it grows, shrinks or moves; items must not change their ids in place.
class ListResponder {
public:
    using Collections = std::map<QString, std::vector<Json>>;

    explicit ListResponder(const Collections& collections) : _collections(collections) {}

    // The JSON-LD document {"hydra:member": the page, "hydra:totalItems": the number of matches}; a partial
    // page leaves the count out.
    std::string answer(const QString& endpoint, const ListQuery& query);

    // Answering ahead: every item's text is written when it is switched on; after a full page along the ids,
    // the page from its last id on is the one prepareNextPage makes ready, and answer gives it without
    // working it out again.
    void setAnswersAhead(bool ahead);
    bool hasPageToPrepare() const { return _next.has_value(); }
    void prepareNextPage();

    // The item whose "@id" (else "id") is this IRI, in the collection it lives under; nullptr when none.
    const Json* resolve(const std::string& iri);

private:
    struct Index {
        const Json* data = nullptr;
        std::size_t size = 0;
        std::vector<std::pair<std::int64_t, std::size_t>> byNumber; // (bare id number, position), sorted
        std::unordered_map<std::string, std::size_t> byIri;
        bool numbersBuilt = false;
        bool irisBuilt = false;
        // Answering ahead, where items do not change: each item's text, written once.
        std::vector<std::string> texts;
    };

    Index& indexOf(const QString& endpoint, const std::vector<Json>& items);
    const Json* findIn(const QString& endpoint, const std::string& iri);
    // A filter and how far along its path the walk is.
    struct Step {
        const ListFilter* filter;
        std::size_t depth;
    };
    bool matches(const Json& item, const std::vector<ListFilter>& filters);
    bool matchesRemembered(const Json& item, const std::vector<ListFilter>& filters);
    bool matchesAll(const Json& value, const std::vector<Step>& steps);
    const Json* childOf(const Json& value, const std::string& key);

    std::string answerNow(const QString& endpoint, const ListQuery& query);
    std::string textOf(const QString& endpoint, const std::vector<Json>& items, std::size_t position);

    // A page answered ahead, for the query it answers over the collection as it then stood.
    struct Prepared {
        QString endpoint;
        std::string query;
        const Json* data = nullptr;
        std::size_t size = 0;
        std::string text;
        std::int64_t lastNumber = -1;
        bool full = false;
    };

    const Collections& _collections;
    std::map<QString, Index> _indexes;
    bool _ahead = false;
    // Answering ahead: the outcome of each group of filters that walks relations, per item.
    std::map<std::string, std::unordered_map<const Json*, bool>> _matchesOfGroup;
    std::optional<std::pair<QString, ListQuery>> _next;
    std::optional<Prepared> _prepared;
    // The bare number of the last item of the last page worked out, and whether that page was full.
    std::int64_t _lastNumber = -1;
    bool _lastPageFull = false;
};

// The text after the last "/" of an item's "@id" (else "id"); "" when it has none.
std::string bareIdOf(const Json& item);
// That text as a number; -1 when it is not one.
std::int64_t bareNumberOf(const Json& item);

} // namespace quorvel::test
