/*
 * Turns the query of a list request into paging and filters, and writes the matching page of a
 * collection as a hydra document. Each filter walks a path of keys through embedded objects, lists
 * and IRIs, which are resolved over all the collections. When answering ahead is on, item texts
 * and relation matches are remembered, and a full page read along the ids leaves the following
 * query behind. prepareNextPage works that query out between two requests, and the next call of
 * answer uses the text if it was asked for exactly that page.
 */
#include "tests/support/fake_server/list_query.h"

#include "core/domain/value_object/date_time.h"
#include "core/domain/value_object/resource_id.h"

#include <algorithm>
#include <stdexcept>

namespace quorvel::test {

namespace {

// Names that shape the answer without filtering it.
bool isPagingOrView(const std::string& name) {
    // "id[gt]" is here because it is a cursor into the id order. Any "order[" name is accepted,
    // though parse acts on "order[id]" alone.
    return name == "limit" || name == "page" || name == "partial" || name == "pagination" || name == "now" ||
           name == "groups[]" || name == "groups" || name.starts_with("order[") || name == "id[gt]";
}

// An ISO 8601 instant; one without "Z" or an offset is the server's time, which is UTC here.
std::optional<std::int64_t> instantOf(const std::string& text) {
    // The search starts behind "2024-05-01T", so the dashes of the date are not taken for an
    // offset. "2024-05-01T08:00:00" therefore gets a "Z", while "2024-05-01T08:00:00+02:00" stays
    // as it is.
    const bool hasZone = text.size() > 11 && text.find_first_of("Z+-", 11) != std::string::npos;
    const auto parsed = DateTime::tryParse(hasZone ? text : text + "Z");
    if (!parsed) {
        return std::nullopt;
    }
    return parsed->microsecondsSinceEpoch();
}

// "event.venue.id" gives three steps and a name without a dot gives one. The result is never
// empty, which matchesRemembered needs when it takes the first step.
std::vector<std::string> splitPath(const std::string& path) {
    std::vector<std::string> steps;
    std::size_t start = 0;
    while (true) {
        const auto dot = path.find('.', start);
        steps.push_back(path.substr(start, dot == std::string::npos ? std::string::npos : dot - start));
        if (dot == std::string::npos) {
            return steps;
        }
        start = dot + 1;
    }
}

// "validityEndAt[after]" -> ("validityEndAt", after); "event[]" -> ("event", equals); unknown operators give
// none, and the server ignores them like any filter it does not offer.
std::optional<std::pair<std::string, ListFilter::Kind>> splitOperator(const std::string& name) {
    const auto bracket = name.find('[');
    if (bracket == std::string::npos) {
        return std::pair{name, ListFilter::Kind::equals};
    }
    const std::string property = name.substr(0, bracket);
    // Everything from the first bracket on must be a known operator, so "date[after][]" gives
    // none.
    const std::string op = name.substr(bracket);
    static const std::map<std::string, ListFilter::Kind> operators{
        {"[]", ListFilter::Kind::equals},
        {"[after]", ListFilter::Kind::after},
        {"[strictly_after]", ListFilter::Kind::strictlyAfter},
        {"[before]", ListFilter::Kind::before},
        {"[strictly_before]", ListFilter::Kind::strictlyBefore},
    };
    const auto found = operators.find(op);
    if (found == operators.end()) {
        return std::nullopt;
    }
    return std::pair{property, found->second};
}

// The text a leaf compares by: an embedded object by its identifier.
std::optional<std::string> leafText(const Json& value) {
    if (value.is_string()) {
        return value.get<std::string>();
    }
    if (value.is_boolean()) {
        return value.get<bool>() ? "true" : "false";
    }
    if (value.is_number()) {
        return value.dump();
    }
    if (value.is_object()) {
        // Only a string identifier counts: an embedded object whose sole id is an integer has no
        // text and equals nothing.
        for (const char* key : {"@id", "id"}) {
            if (const auto id = value.find(key); id != value.end() && id->is_string()) {
                return id->get<std::string>();
            }
        }
    }
    return std::nullopt;
}

bool equalsOneOf(const Json& leaf, const std::vector<std::string>& accepted) {
    const std::optional<std::string> text = leafText(leaf);
    if (!text) {
        return false;
    }
    for (const std::string& value : accepted) {
        if (*text == value) {
            return true;
        }
        // Booleans can be asked for as "true" and "false" or as "1" and "0".
        if (leaf.is_boolean() && value == (leaf.get<bool>() ? "1" : "0")) {
            return true;
        }
        // A value without "/" is a bare id, so "12" finds "/api/zones/12". A value with "/" must
        // equal the whole IRI.
        if (value.find('/') == std::string::npos && !leaf.is_boolean() &&
            resource_id::lastSegment(*text) == value) {
            return true;
        }
    }
    return false;
}

// A leaf that is not a readable date is outside every bound, so it fails "before" as well as
// "after".
bool withinBound(const Json& leaf, const ListFilter& filter) {
    if (!leaf.is_string()) {
        return false;
    }
    const std::optional<std::int64_t> instant = instantOf(leaf.get<std::string>());
    if (!instant) {
        return false;
    }
    switch (filter.kind) {
    case ListFilter::Kind::after:
        return *instant >= filter.instantMicros;
    case ListFilter::Kind::strictlyAfter:
        return *instant > filter.instantMicros;
    case ListFilter::Kind::before:
        return *instant <= filter.instantMicros;
    case ListFilter::Kind::strictlyBefore:
        return *instant < filter.instantMicros;
    case ListFilter::Kind::equals:
        break;
    }
    return false;
}

std::optional<std::string> iriOf(const Json& object) {
    for (const char* key : {"@id", "id"}) {
        if (const auto id = object.find(key); id != object.end() && id->is_string()) {
            return id->get<std::string>();
        }
    }
    return std::nullopt;
}

} // namespace

std::string bareIdOf(const Json& item) {
    if (!item.is_object()) {
        return {};
    }
    // A string identifier goes first; an integer "id" is used only when there is none.
    if (const auto iri = iriOf(item)) {
        return resource_id::lastSegment(*iri);
    }
    if (const auto id = item.find("id"); id != item.end() && id->is_number_integer()) {
        return id->dump();
    }
    return {};
}

std::int64_t bareNumberOf(const Json& item) {
    const std::string id = bareIdOf(item);
    // The digit check keeps signs and letters away from stoll, which would read "12ab" as 12. With
    // -1 for everything unusable, such items sort before the numbered ones and cannot serve as a
    // cursor.
    if (id.empty() || !std::all_of(id.begin(), id.end(), [](char c) { return c >= '0' && c <= '9'; })) {
        return -1;
    }
    try {
        return std::stoll(id);
    } catch (const std::out_of_range&) {
        return -1;
    }
}

ListQuery ListQuery::parse(const QList<QPair<QString, QString>>& query) {
    ListQuery parsed;
    std::map<std::string, std::vector<std::string>> byName; // in name order, values in request order
    std::vector<std::string> names;
    for (const auto& [qName, qValue] : query) {
        const std::string name = qName.toStdString();
        const std::string value = qValue.toStdString();
        if (name == "limit") {
            // Text that is not a number reads as 0, so a bad limit becomes 0 and a bad page
            // becomes 1.
            parsed.limit = std::max<std::int64_t>(0, qValue.toLongLong());
        } else if (name == "page") {
            parsed.page = std::max<std::int64_t>(1, qValue.toLongLong());
        } else if (name == "id[gt]") {
            parsed.afterId = qValue.toLongLong();
        } else if (name == "order[id]") {
            parsed.orderById = value == "asc";
        } else if (name == "partial") {
            parsed.partial = value == "true" || value == "1";
        }
        if (isPagingOrView(name)) {
            continue;
        }
        // A repeated name stays one filter with several accepted values: "event[]=1" and
        // "event[]=2" let either event pass. Different names become separate filters that must all
        // hold.
        if (!byName.contains(name)) {
            names.push_back(name);
        }
        byName[name].push_back(value);
    }
    for (const std::string& name : names) {
        const auto split = splitOperator(name);
        if (!split) {
            continue;
        }
        ListFilter filter;
        filter.path = splitPath(split->first);
        filter.kind = split->second;
        filter.values = byName[name];
        if (filter.kind != ListFilter::Kind::equals) {
            // When a bound is given more than once, the last value counts. An unreadable one
            // throws, so callers must expect std::invalid_argument from parse.
            const auto instant = instantOf(filter.values.back());
            if (!instant) {
                throw std::invalid_argument("Not a date for " + name + ": " + filter.values.back());
            }
            filter.instantMicros = *instant;
        }
        parsed.filters.push_back(std::move(filter));
    }
    return parsed;
}

ListResponder::Index& ListResponder::indexOf(const QString& endpoint, const std::vector<Json>& items) {
    Index& index = _indexes[endpoint];
    // The index is dropped as a whole when the collection's storage or size has changed. An item
    // changed in place goes unnoticed, and its old text, IRI and number would stay in use.
    if (index.data != items.data() || index.size != items.size()) {
        index = Index{items.data(), items.size(), {}, {}, false, false, {}};
    }
    return index;
}

const Json* ListResponder::findIn(const QString& endpoint, const std::string& iri) {
    const auto collection = _collections.find(endpoint);
    if (collection == _collections.end()) {
        return nullptr;
    }
    const std::vector<Json>& items = collection->second;
    Index& index = indexOf(endpoint, items);
    if (!index.irisBuilt) {
        index.byIri.reserve(items.size());
        for (std::size_t i = 0; i < items.size(); ++i) {
            if (const auto id = iriOf(items[i])) {
                // When two items carry the same IRI, emplace keeps the first. The pointer returned
                // below leads into the collection and holds only until that changes.
                index.byIri.emplace(*id, i);
            }
        }
        index.irisBuilt = true;
    }
    const auto found = index.byIri.find(iri);
    return found == index.byIri.end() ? nullptr : &items[found->second];
}

const Json* ListResponder::resolve(const std::string& iri) {
    // Most IRIs live under the endpoint they are listed at; the others are looked for everywhere.
    const QString parent = QString::fromStdString(iri.substr(0, iri.rfind('/')));
    // "/api/zones/12" is looked for under "/api/zones" first, which saves indexing the other
    // collections when it is found there.
    if (const Json* found = findIn(parent, iri)) {
        return found;
    }
    for (const auto& [endpoint, items] : _collections) {
        if (endpoint != parent) {
            if (const Json* found = findIn(endpoint, iri)) {
                return found;
            }
        }
    }
    return nullptr;
}

const Json* ListResponder::childOf(const Json& value, const std::string& key) {
    // A string is taken as an IRI; one that leads to no resource has no children.
    const Json* node = value.is_string() ? resolve(value.get<std::string>()) : &value;
    if (node == nullptr || !node->is_object()) {
        return nullptr;
    }
    if (const auto child = node->find(key); child != node->end() && !child->is_null()) {
        return &*child;
    }
    // An embedded relation that leaves the key out: the full resource has it.
    const auto iri = iriOf(*node);
    const Json* full = iri ? resolve(*iri) : nullptr;
    // When the IRI leads back to the node itself, there is nothing more to find. A key that is
    // null counts as left out, here and above.
    if (full == nullptr || full == node) {
        return nullptr;
    }
    const auto child = full->find(key);
    return child != full->end() && !child->is_null() ? &*child : nullptr;
}

bool ListResponder::matchesAll(const Json& value, const std::vector<Step>& steps) {
    if (value.is_array()) {
        // One element must satisfy all the steps by itself, and an empty list satisfies none. With
        // filters for id 1 and name A, the list {1, B}, {2, A} does not match.
        return std::any_of(value.begin(), value.end(),
                           [&](const Json& element) { return matchesAll(element, steps); });
    }
    // Filters that end here test this value; the others go on together by their next key, so that filters
    // through the same list meet on the same element, as a join would.
    std::map<std::string_view, std::vector<Step>> onward;
    for (const Step& step : steps) {
        const ListFilter& filter = *step.filter;
        // The depth counts the keys already walked. For "event.id" the item is at depth 0, the
        // event at 1, and the id at 2, where the test is made.
        if (step.depth == filter.path.size()) {
            const bool kept = filter.kind == ListFilter::Kind::equals ? equalsOneOf(value, filter.values)
                                                                      : withinBound(value, filter);
            if (!kept) {
                return false;
            }
        } else {
            onward[filter.path[step.depth]].push_back({step.filter, step.depth + 1});
        }
    }
    for (const auto& [key, next] : onward) {
        const Json* child = childOf(value, std::string(key));
        // A missing or null child fails each filter that goes through it, so absence never
        // matches.
        if (child == nullptr || !matchesAll(*child, next)) {
            return false;
        }
    }
    return true;
}

bool ListResponder::matches(const Json& item, const std::vector<ListFilter>& filters) {
    // Items that are not objects take the plain way below, because the remembered one starts from
    // an object's keys.
    if (_ahead && item.is_object()) {
        return matchesRemembered(item, filters);
    }
    std::vector<Step> steps;
    steps.reserve(filters.size());
    for (const ListFilter& filter : filters) {
        steps.push_back({&filter, 0});
    }
    return matchesAll(item, steps);
}

namespace {

// The same text for two queries that ask for the same page.
std::string listQueryKey(const ListQuery& query) {
    // Without cursor, order and partial, 50 items of page 1 begin the key as "50|1|-|00". The
    // filters follow in their order, so the same filters in another order make another key, which
    // costs a new computation but gives no wrong page.
    std::string key = std::to_string(query.limit) + "|" + std::to_string(query.page) + "|" +
                      (query.afterId ? std::to_string(*query.afterId) : "-") + "|" +
                      (query.orderById ? "1" : "0") + (query.partial ? "1" : "0");
    for (const ListFilter& filter : query.filters) {
        key += "|";
        for (const std::string& step : filter.path) {
            key += step + ".";
        }
        key += std::to_string(static_cast<int>(filter.kind)) + ":" + std::to_string(filter.instantMicros);
        for (const std::string& value : filter.values) {
            key += ":" + value;
        }
    }
    return key;
}

} // namespace

bool ListResponder::matchesRemembered(const Json& item, const std::vector<ListFilter>& filters) {
    // As matchesAll goes on from an object: by the filters' first keys. A group that walks relations is
    // worked out once per item; the others, such as the updatedAt window of each run, every time.
    std::map<std::string_view, std::vector<Step>> groups;
    for (const ListFilter& filter : filters) {
        // The steps start at depth 1 because the test below fetches the child of the first key
        // itself.
        groups[filter.path.front()].push_back({&filter, 1});
    }
    for (const auto& group : groups) {
        // Named, not bound: clang 14 lambdas cannot capture a structured binding.
        const std::string_view key = group.first;
        const std::vector<Step>& steps = group.second;
        const auto test = [&] {
            const Json* child = childOf(item, std::string(key));
            return child != nullptr && matchesAll(*child, steps);
        };
        // One path of two or more keys is enough for the whole group to be remembered, since its
        // filters are tested together.
        const bool walks = std::any_of(steps.begin(), steps.end(),
                                       [](const Step& step) { return step.filter->path.size() > 1; });
        if (!walks) {
            if (!test()) {
                return false;
            }
            continue;
        }
        std::string groupKey;
        for (const Step& step : steps) {
            // The key is built from the filter alone, with default paging, so every page of a list
            // shares the same results.
            ListQuery alone;
            alone.filters.push_back(*step.filter);
            groupKey += listQueryKey(alone);
        }
        auto& known = _matchesOfGroup[groupKey];
        // Results are kept by the item's address. They hold only as long as neither the item nor
        // the resources its relations lead to change.
        const auto found = known.find(&item);
        const bool kept = found != known.end() ? found->second : known.emplace(&item, test()).first->second;
        if (!kept) {
            return false;
        }
    }
    return true;
}

void ListResponder::setAnswersAhead(bool ahead) {
    // Must be set before the loop below, since textOf stores texts only when this is on. Pages
    // worked out or planned earlier are dropped either way.
    _ahead = ahead;
    _next.reset();
    _prepared.reset();
    if (ahead) {
        // Every item's text is written now, so that not even the first answers pay for it.
        for (const auto& [endpoint, items] : _collections) {
            for (std::size_t i = 0; i < items.size(); ++i) {
                textOf(endpoint, items, i);
            }
        }
    }
}

std::string ListResponder::answer(const QString& endpoint, const ListQuery& query) {
    if (!_ahead) {
        return answerNow(endpoint, query);
    }
    const auto collection = _collections.find(endpoint);
    // The prepared text serves only the same endpoint and query, over a collection whose storage
    // and size are unchanged. Otherwise, as when a record was added in between, the page is worked
    // out anew.
    const bool ready = _prepared && _prepared->endpoint == endpoint &&
                       _prepared->query == listQueryKey(query) && collection != _collections.end() &&
                       _prepared->data == collection->second.data() &&
                       _prepared->size == collection->second.size();
    std::string text;
    std::int64_t lastNumber = -1;
    bool full = false;
    if (ready) {
        text = std::move(_prepared->text);
        // The cursor and fullness come from the prepared page, because _lastNumber and
        // _lastPageFull describe the latest run of answerNow.
        lastNumber = _prepared->lastNumber;
        full = _prepared->full;
    } else {
        text = answerNow(endpoint, query);
        lastNumber = _lastNumber;
        full = _lastPageFull;
    }
    _prepared.reset();
    _next.reset();
    // A full page ending at id 120 leaves the same query with the cursor at 120. A short page is
    // the last one, and an item without a numeric id gives no cursor, so nothing is planned then.
    if ((query.afterId || query.orderById) && full && lastNumber >= 0) {
        ListQuery next = query;
        next.afterId = lastNumber;
        _next.emplace(endpoint, std::move(next));
    }
    return text;
}

void ListResponder::prepareNextPage() {
    if (!_next) {
        return;
    }
    // The pair is moved out before the reset, which destroys it.
    const auto [endpoint, query] = std::move(*_next);
    _next.reset();
    const auto collection = _collections.find(endpoint);
    if (collection == _collections.end()) {
        return;
    }
    // This has to run before Prepared is filled, since it sets the _lastNumber and _lastPageFull
    // stored there.
    std::string text = answerNow(endpoint, query);
    _prepared = Prepared{endpoint,
                         listQueryKey(query),
                         collection->second.data(),
                         collection->second.size(),
                         std::move(text),
                         _lastNumber,
                         _lastPageFull};
}

std::string ListResponder::textOf(const QString& endpoint, const std::vector<Json>& items,
                                  std::size_t position) {
    if (!_ahead) {
        return items[position].dump();
    }
    Index& index = indexOf(endpoint, items);
    if (index.texts.empty()) {
        index.texts.resize(items.size());
    }
    std::string& text = index.texts[position];
    // An empty text means not written yet; a dump is never empty, as even an empty JSON string has
    // its quotes.
    if (text.empty()) {
        text = items[position].dump();
    }
    return text;
}

std::string ListResponder::answerNow(const QString& endpoint, const ListQuery& query) {
    const auto collection = _collections.find(endpoint);
    static const std::vector<Json> none;
    const std::vector<Json>& items = collection == _collections.end() ? none : collection->second;

    // Page 3 with a limit of 50 skips 100 matches and takes those from 100 to 149, counted from 0.
    // Only matches count, not the items looked at.
    const std::int64_t skip = (query.page - 1) * query.limit;
    std::int64_t matched = 0;
    // Written straight from the collection: a page of large records is not copied first.
    std::string members;
    // Takes one item in the answer's order; false once a partial page is full.
    _lastNumber = -1;
    std::int64_t taken = 0;
    const auto take = [&](std::size_t position) {
        // Once the page is full, a partial query stops, while a full one goes on without writing,
        // to count the matches for the total.
        const bool pageFull = matched >= skip + query.limit;
        if (pageFull && query.partial) {
            return false;
        }
        if (matches(items[position], query.filters)) {
            if (matched >= skip && !pageFull) {
                members += members.empty() ? "" : ",";
                members += textOf(endpoint, items, position);
                ++taken;
                _lastNumber = bareNumberOf(items[position]);
            }
            ++matched;
        }
        return true;
    };

    if (query.afterId || query.orderById) {
        // Along the ids, from the cursor on.
        Index& index = indexOf(endpoint, items);
        if (!index.numbersBuilt) {
            index.byNumber.reserve(items.size());
            for (std::size_t i = 0; i < items.size(); ++i) {
                index.byNumber.emplace_back(bareNumberOf(items[i]), i);
            }
            // The stable sort keeps items with equal numbers in the order of the collection, so
            // pages do not shift between requests.
            std::stable_sort(index.byNumber.begin(), index.byNumber.end(),
                             [](const auto& a, const auto& b) { return a.first < b.first; });
            index.numbersBuilt = true;
        }
        auto next = index.byNumber.begin();
        if (query.afterId) {
            const std::int64_t after = *query.afterId;
            // The sorted numbers allow a binary search: a cursor of 120 starts at the first id
            // above 120. The total then counts only the matches after the cursor.
            next = std::partition_point(index.byNumber.begin(), index.byNumber.end(),
                                        [after](const auto& entry) { return entry.first <= after; });
        }
        // The work is done by take in the condition; the loop ends when it returns false.
        for (; next != index.byNumber.end() && take(next->second); ++next) {
        }
    } else {
        for (std::size_t i = 0; i < items.size() && take(i); ++i) {
        }
    }
    // Without the check of the limit, a limit of 0 would make an empty page count as full. A last
    // page of exactly the limit also counts as full, and the page after it is empty.
    _lastPageFull = query.limit > 0 && taken == query.limit;
    std::string document = "{\"hydra:member\":[" + members + "]";
    // A partial run may stop before the end, so its count is not a total and is left out.
    if (!query.partial) {
        document += ",\"hydra:totalItems\":" + std::to_string(matched);
    }
    return document + "}";
}

} // namespace quorvel::test
