/*
 * Builds a whole venue as JSON records from one seeded random generator. The steps of run() fill
 * one collection per endpoint and leave behind shows, prices, zone events and window rules that
 * later steps refer to, so their order matters twice: for those references and for the sequence of
 * random draws. Domain records are filled first, turned into the server's JSON by served(),
 * sometimes given extra relation keys, and stored through add(). The free functions at the end run
 * the generator, hand the collections to a server and read barcodes back from a ticket record.
 */
#include "tests/support/fake_server/venue_generator.h"

#include "core/domain/model/barcode_audit.h"
#include "core/domain/model/catalogue.h"
#include "core/domain/model/survey.h"
#include "core/domain/model/ticket.h"
#include "core/domain/model/user.h"
#include "core/domain/model/zone_rule.h"
#include "tests/support/fake_server/fake_access_control_server.h"

#include <chrono>
#include <random>

namespace quorvel::test {

namespace {

using std::chrono::hours;
using std::chrono::minutes;
using std::chrono::seconds;

// Names are drawn with std::size of these arrays, one draw per name whatever the length. Adding a
// name changes which names appear but leaves the rest of a seed's venue as it was.
const char* const kFirstNames[] = {"Anna", "Bruno", "Chloé", "David", "Emma", "Farid", "Gaëlle", "Hugo",
                                   "Inès", "Jules", "Katia", "Léo",   "Maya", "Noé",   "Olga",   "Paul"};
const char* const kLastNames[] = {"Martin", "Bernard", "Dubois", "Thomas", "Robert",  "Richard", "Petit",
                                  "Durand", "Leroy",   "Moreau", "Simon",  "Laurent", "Lefèvre", "Michel"};

// iri(venue_endpoint::zones, 2) gives "/api/zones/2". Numbers start at 1 in each collection, and
// other records rebuild the same text to point at a record, so the numbering has to agree on both
// sides.
std::string iri(const QString& endpoint, std::int64_t number) {
    return endpoint.toStdString() + "/" + std::to_string(number);
}

// Besides new records, this makes the light form of a relation: an object with its id set and its
// other fields at their defaults, enough where the id is what the relation has to carry.
template <class T> std::shared_ptr<T> withId(std::string id) {
    auto record = std::make_shared<T>();
    record->id = std::move(id);
    return record;
}

// The server leaves out what it has no value for.
void dropNulls(Json& value) {
    // Works at every depth, but removes only object members. A null that is itself an array
    // element stays, so positions in arrays do not shift.
    if (value.is_object()) {
        for (auto it = value.begin(); it != value.end();) {
            if (it->is_null()) {
                // erase returns the iterator to the member after the removed one, so the loop must
                // not advance again here; doing so would skip a member.
                it = value.erase(it);
            } else {
                dropNulls(*it);
                ++it;
            }
        }
    } else if (value.is_array()) {
        for (Json& element : value) {
            dropNulls(element);
        }
    }
}

// A domain record in the server's form: "@id" first, no nulls.
template <class T> Json served(const T& record, const std::string& id) {
    // The record is written and cleaned as a whole before copying, so nested objects lose their
    // nulls too. The ordered Json type keeps insertion order, which is why "@id" has to be set
    // before the loop.
    Json written = record.toJson();
    dropNulls(written);
    Json out = Json::object();
    out["@id"] = id;
    for (auto it = written.begin(); it != written.end(); ++it) {
        out[it.key()] = std::move(it.value());
    }
    return out;
}

// Relations sent as IRIs rather than embedded.
void relationsAsIris(Json& map, std::initializer_list<const char*> keys) {
    for (const char* key : keys) {
        // Keys that are absent or already hold a string are left alone. An embedded relation must
        // have an "id", since at() throws without one.
        if (const auto found = map.find(key); found != map.end() && found->is_object()) {
            *found = found->at("id");
        }
    }
}

// The server names a zone rule's zone event "zoneEvent" and sends no empty relation.
Json servedRule(const ZoneRule& rule) {
    // The rule's own id doubles as its "@id". The relation is renamed by hand afterwards because
    // served() keeps the keys exactly as the domain record writes them.
    Json map = served(rule, rule.id);
    map["zoneEvent"] = map["zone_event"];
    map.erase("zone_event");
    for (const char* key : {"show", "eventIri"}) {
        if (map[key] == "") {
            map.erase(key);
        }
    }
    return map;
}

// Holds the state of one generation. Each step appends to the venue and to the lists the later
// steps read, and run() moves the venue out at the end, so an instance is good for a single run.
class Generator {
public:
    explicit Generator(const VenueOptions& options) : _options(options), _random(options.seed) {}

    // The two zone IRIs come first because zone events, gates and stamps use them. After that,
    // zones() needs the surveys, pricesAndExclusions() the shows, gates() the reduced prices, and
    // ticketsAndStamps() the shows, their prices and the window rules. Swapping two steps that do
    // not depend on each other can still change the venue, as they share the random sequence.
    GeneratedVenue run() {
        _venue.mainZone = iri(venue_endpoint::zones, 1);
        _venue.otherZone = iri(venue_endpoint::zones, 2);
        surveys();
        zones();
        partners();
        eventsAndShows();
        pricesAndExclusions();
        gates();
        ticketsAndStamps();
        return std::move(_venue);
    }

private:
    // Gives 0 to bound - 1 and uses up one draw; bound must be above zero. The output of
    // std::mt19937_64 is fixed by the standard, so a plain remainder repeats on every platform,
    // whereas the standard distributions may differ between libraries. An added or removed call
    // shifts every value drawn after it.
    std::int64_t below(std::int64_t bound) { return static_cast<std::int64_t>(_random() % bound); }
    // A whole number of seconds within 30 days, that is 0 to 2,591,999 after updatedFrom.
    DateTime updateTime() { return _options.updatedFrom.add(seconds(below(30 * 24 * 3600))); }
    // Creates the collection on first use. An endpoint that never receives a record therefore has
    // no entry at all, and GeneratedVenue::records() throws for it, as for the stamps when
    // stampsPercent is 0.
    std::vector<Json>& out(const QString& endpoint) { return _venue.collections[endpoint]; }
    // Records without an update time of their own still carry the server's one, for the download windows.
    void add(const QString& endpoint, Json record) {
        // A time is drawn only when the record lacks one, so whether a record brings its own
        // "updatedAt" also affects the draws that follow.
        if (!record.contains("updatedAt")) {
            record["updatedAt"] = updateTime().toIso8601String();
        }
        out(endpoint).push_back(std::move(record));
    }

    void surveys() {
        const char* const questions[][2] = {{"Where did you hear of us?", "0"}, {"Dietary needs", "1"}};
        const char* const answers[][3] = {{"Radio", "Friends", "Social media"},
                                          {"Vegetarian", "Gluten free", ""}};
        // Declared outside the loop so that option numbers run on from one survey to the next
        // instead of starting again and repeating ids.
        std::int64_t optionId = 0;
        for (int s = 0; s < 2; ++s) {
            Survey survey;
            survey.id = iri(venue_endpoint::surveys, s + 1);
            survey.name = "survey-" + std::to_string(s + 1);
            survey.title = questions[s][0];
            // The second text of each question is a flag: '1' allows several answers, so "Dietary
            // needs" is multi-select and the first survey is not.
            survey.multiSelect = questions[s][1][0] == '1';
            survey.lastUpdateAt = updateTime().toUtc();
            // Stops after three answers or at the first text without characters, so a survey with
            // fewer answers can pad its row.
            for (int o = 0; o < 3 && *answers[s][o] != '\0'; ++o) {
                auto option = withId<SurveyOption>("/api/survey_options/" + std::to_string(++optionId));
                option->type = "BUTTON";
                option->value = answers[s][o];
                option->displayOrder = o + 1;
                survey.surveyOptions.push_back(option);
            }
            Json record = served(survey, survey.id);
            // Copies the survey's own update time, which keeps the two in agreement and stops
            // add() from drawing a different one.
            record["updatedAt"] = survey.lastUpdateAt->toIso8601String();
            add(venue_endpoint::surveys, std::move(record));
            _surveys.push_back(std::make_shared<Survey>(std::move(survey)));
        }
    }

    void zones() {
        const char* const names[] = {"Main entrance", "VIP lounge", "Backstage"};
        for (int z = 0; z < 3; ++z) {
            Zone zone;
            zone.id = iri(venue_endpoint::zones, z + 1);
            zone.name = names[z];
            // The third zone is inactive. It also gets no zone event later, since eventsAndShows()
            // goes through the main and the other zone only.
            zone.active = z < 2;
            if (z == 0) {
                auto surveyZone = std::make_shared<SurveyZone>();
                // The zone carries its survey whole, as the scan screen's survey panel shows it from there.
                surveyZone->survey = _surveys.front();
                surveyZone->mode = "BLOCKING";
                surveyZone->displayOrder = 1;
                zone.surveyZones = SurveyZoneList{surveyZone};
            }
            add(venue_endpoint::zones, served(zone, zone.id));
        }
    }

    void partners() {
        // ticketsAndStamps() picks a partner with below(5), so the number of partners here and
        // that bound must change together.
        const char* const names[] = {"Box office", "TicketLine", "City Pass", "Campus", "Hotel desk"};
        for (int p = 0; p < 5; ++p) {
            const Partner partner{iri(venue_endpoint::partners, p + 1), names[p]};
            add(venue_endpoint::partners, served(partner, partner.id));
        }
    }

    // Takes the event's number counted from 1, not its index. With 3 events, event 3 is external;
    // with 2, none is.
    bool isExternal(int event) const { return _options.events >= 3 && event == _options.events; }

    void eventsAndShows() {
        // Both counters live across all events, which keeps zone event and rule ids unique and
        // their collections in ascending order. rulesOf() advances ruleId through its reference.
        std::int64_t zoneEventId = 0;
        std::int64_t ruleId = 0;
        for (int e = 1; e <= _options.events; ++e) {
            const std::string eventIri = iri(venue_endpoint::events, e);
            const std::string eventName = "Festival night " + std::to_string(e);
            std::vector<Show> shows;
            for (int k = 0; k < _options.showsPerEvent; ++k) {
                // Show numbers run on across events: with 2 shows per event, event 2 has shows 3
                // and 4.
                const auto number = static_cast<std::int64_t>(_shows.size() + 1);
                Show show;
                show.id = iri(venue_endpoint::shows, number);
                show.event = withId<Event>(eventIri);
                show.event->name = eventName;
                show.venue = std::make_shared<Venue>(Venue{"/api/venues/1", "Grand Hall", "Lyon"});
                show.promoter = std::make_shared<Promoter>(Promoter{"/api/promoters/1", "Live Nation Lyon"});
                // Shows normally fall on consecutive days over all events. With 3 events of 2
                // shows, event 3 plays on days 4 and 5; with externalEventFirst it plays on days 0
                // and 1, alongside event 1.
                const std::int64_t day = isExternal(e) && _options.externalEventFirst ? k : number - 1;
                show.startAt = _options.firstShowAt.add(hours(24 * day)).toUtc();
                show.endAt = show.startAt->add(hours(5));
                show.status = 1;
                show.name = eventName + " - day " + std::to_string(k + 1);
                // An even share, not a count of the tickets drawn later: 1000 tickets over 3
                // events of 2 shows give 1000 / 6 + 1 = 167. Adding 1 keeps it above zero when
                // there are fewer tickets than shows.
                show.nbTickets = _options.tickets / (_options.events * _options.showsPerEvent) + 1;
                shows.push_back(show);
                _shows.push_back(show);
                add(venue_endpoint::shows, served(show, show.id));
            }

            Event event;
            event.id = eventIri;
            event.name = eventName;
            event.type = 1;
            event.stats = std::make_shared<EventStats>();
            // Follows from the shows' share: 167 for each of 2 shows makes 334. Reading front()
            // and back() requires at least one show per event.
            event.stats->ticketNumber = shows.front().nbTickets.value() * _options.showsPerEvent;
            event.stats->showNumber = _options.showsPerEvent;
            event.stats->showFirstStartAt = shows.front().startAt;
            event.stats->showLastStartAt = shows.back().startAt;
            event.stats->venueNames = std::vector<std::string>{"Grand Hall"};
            event.zoneEvents = ZoneEventList{};
            for (const std::string& zone : {_venue.mainZone, _venue.otherZone}) {
                auto zoneEvent = withId<ZoneEvent>(iri(venue_endpoint::zoneEvents, ++zoneEventId));
                zoneEvent->zone = zone;
                zoneEvent->event = withId<Event>(eventIri);
                // External checking applies to the main zone alone; the same event's zone event at
                // the other zone is an ordinary one.
                zoneEvent->isExternalCheck = zone == _venue.mainZone && isExternal(e);
                zoneEvent->zoneRules = rulesOf(*zoneEvent, shows, ruleId);
                if (zone == _venue.mainZone) {
                    // Exactly one entry per event, in event order, so stamp() can find it by the
                    // event's index from 0.
                    _mainZoneEvents.push_back(zoneEvent);
                }
                event.zoneEvents->push_back(zoneEvent);
                Json record = served(*zoneEvent, zoneEvent->id);
                // Replaces the rules written by the domain record with their served form, so the
                // embedded rules have the same keys as those in the zone rules collection.
                record["zoneRules"] = Json::array();
                for (const auto& rule : zoneEvent->zoneRules) {
                    record["zoneRules"].push_back(servedRule(*rule));
                }
                add(venue_endpoint::zoneEvents, std::move(record));
            }
            Json record = served(event, eventIri);
            record["zoneEvents"] = Json::array();
            for (const auto& zoneEvent : *event.zoneEvents) {
                Json entry = served(*zoneEvent, zoneEvent->id);
                // The event embeds its zone events without their rules; the full zone event, with
                // rules, is the record in its own collection.
                entry.erase("zoneRules");
                record["zoneEvents"].push_back(std::move(entry));
            }
            record["shows"] = Json::array();
            for (const Show& show : shows) {
                record["shows"].push_back(show.id);
            }
            add(venue_endpoint::events, std::move(record));
        }
    }

    // A window over the event's shows allowing one entry, and per show a window around it with re-entries.
    ZoneRuleList rulesOf(const ZoneEvent& zoneEvent, const std::vector<Show>& shows, std::int64_t& ruleId) {
        // A zone event gets one rule more than the event has shows. With 2 shows, the first zone
        // event takes rules 1 to 3 and the second 4 to 6.
        ZoneRuleList rules;
        auto window = std::make_shared<ZoneRule>();
        window->id = iri(venue_endpoint::zoneRules, ++ruleId);
        window->zoneEvent = zoneEvent.id;
        window->eventIri = zoneEvent.event->id;
        window->type = "WINDOW";
        window->allowedPassages = 1;
        // With the default options, event 1 plays on 5 and 6 June from 18:00 to 23:00, so its
        // window runs from 15:00 on 5 June to midnight at the end of 6 June.
        window->startDate = shows.front().startAt->subtract(hours(3));
        window->endDate = shows.back().endAt->add(hours(1));
        rules.push_back(window);
        for (const Show& show : shows) {
            auto delta = std::make_shared<ZoneRule>();
            delta->id = iri(venue_endpoint::zoneRules, ++ruleId);
            delta->zoneEvent = zoneEvent.id;
            delta->eventIri = zoneEvent.event->id;
            delta->show = show.id;
            delta->type = "DELTA";
            delta->allowedPassages = 3;
            delta->deltaStartAt = "PT3H";
            delta->deltaEndAt = "PT1H";
            delta->minInterval = "PT15M";
            delta->warningPassages = 2;
            delta->warningDelayInterval = "PT5M";
            rules.push_back(delta);
        }
        // Remembered because stamps refer to the window rule, not to the rule of a single show.
        _windowRuleOf[zoneEvent.id] = window->id;
        for (const auto& rule : rules) {
            add(venue_endpoint::zoneRules, servedRule(*rule));
        }
        return rules;
    }

    void pricesAndExclusions() {
        std::int64_t priceId = 0;
        std::int64_t zonePriceId = 0;
        for (const Show& show : _shows) {
            std::vector<std::string> prices;
            for (int j = 0; j < _options.pricesPerShow; ++j) {
                Price price;
                price.id = iri(venue_endpoint::prices, ++priceId);
                // The last price of a show is the reduced one, unless it is the only one. Three
                // prices come out as 4500, 3500 and 1500 cents; a single price is 4500 and not
                // reduced.
                const bool reduced = j == _options.pricesPerShow - 1 && j > 0;
                price.valueCents = reduced ? 1500 : 4500 - 1000 * j;
                price.name = reduced ? "Reduced" : "Category " + std::to_string(j + 1);
                price.currencyCode = "EUR";
                price.isProofRequired = reduced;
                if (reduced) {
                    price.proofDescription = "Student card";
                }
                if (j == 0) {
                    price.survey = withId<Survey>(iri(venue_endpoint::surveys, 2));
                    price.surveyMode = "OPTIONAL";
                }
                Json record = served(price, price.id);
                // Added to the JSON after serving, so that a price can be filtered by its show.
                record["show"] = show.id;
                add(venue_endpoint::prices, std::move(record));
                prices.push_back(price.id);
                if (reduced) {
                    _reducedPrices.push_back(price.id);
                }
            }
            // The second category is not sold at the main zone, the first not at the other one.
            if (prices.size() > 2) {
                // With only two prices the second would be the reduced one, so exclusions start at
                // three. The pairs hold copies of the IRIs, and each show adds two zone prices.
                for (const auto& [zone, price] :
                     {std::pair{_venue.mainZone, prices[1]}, std::pair{_venue.otherZone, prices[0]}}) {
                    ZonePrice zonePrice{iri(venue_endpoint::zonePrices, ++zonePriceId), price, 1};
                    Json record = served(zonePrice, *zonePrice.id);
                    record["zone"] = zone;
                    add(venue_endpoint::zonePrices, std::move(record));
                }
            }
            // Added once per show, in the order of _shows, so one index serves both lists in
            // ticketsAndStamps().
            _pricesOfShow.push_back(std::move(prices));
        }
    }

    // Gates of the main zone; every gate but the first refuses the reduced prices.
    void gates() {
        std::int64_t gatePriceId = 0;
        for (int g = 1; g <= _options.gates; ++g) {
            Gate gate;
            gate.id = iri(venue_endpoint::gates, g);
            gate.name = std::string("Gate ") + char('A' + (g - 1) % 26);
            // The last gate is inactive, except when it is the only one, so a venue with gates has
            // at least one active.
            gate.active = g < _options.gates || _options.gates == 1;
            gate.gatePrices = GatePriceList{};
            // Each later gate gets one gate price per reduced price. By default that is 6 reduced
            // prices at 2 gates, so 12 gate prices.
            if (g > 1) {
                for (const std::string& price : _reducedPrices) {
                    auto gatePrice = std::make_shared<GatePrice>();
                    gatePrice->id = iri(venue_endpoint::gatePrices, ++gatePriceId);
                    gatePrice->gate = gate.id;
                    gatePrice->price = withId<Price>(price);
                    gatePrice->type = 1;
                    gate.gatePrices->push_back(gatePrice);
                    Json record = served(*gatePrice, *gatePrice->id);
                    record["zone"] = _venue.mainZone;
                    add(venue_endpoint::gatePrices, std::move(record));
                }
            }
            Json record = served(gate, gate.id);
            record["zone"] = _venue.mainZone;
            add(venue_endpoint::gates, std::move(record));
        }
    }

    // Uses two draws per person. The caller chooses n so that owners and holders never share an
    // id: ticket n takes 2n and 2n + 1.
    template <class Person> std::shared_ptr<Person> person(std::int64_t n) {
        auto person = withId<Person>("/api/ticket_users/" + std::to_string(n));
        person->firstname = kFirstNames[below(std::size(kFirstNames))];
        person->lastname = kLastNames[below(std::size(kLastNames))];
        person->email = "guest" + std::to_string(n) + "@example.org";
        return person;
    }

    // The prefix has three digits, 100 to 999, and the number is padded to ten, which makes 13.
    // Seed 1, ticket 5, index 1 gives "101" and 5 * 2 + 1 = 11, so "1010000000011". The index must
    // be 0 or 1, or a value would collide with the next ticket's. Seeds 900 apart share a prefix.
    std::string barcodeValue(std::int64_t ticket, int index) const {
        // Unique within a venue, and differing between seeds.
        const std::uint64_t prefix = 100 + _options.seed % 900;
        std::string number = std::to_string(ticket * 2 + index);
        // Without the cap at 10, a longer number would make the unsigned subtraction wrap round to
        // a huge count of zeros.
        return std::to_string(prefix) + std::string(10 - std::min<std::size_t>(10, number.size()), '0') +
               number;
    }

    void ticketsAndStamps() {
        std::int64_t stampId = 0;
        for (std::int64_t n = 1; n <= _options.tickets; ++n) {
            // Needs at least one show as soon as there are tickets, since below() cannot take a
            // bound of zero.
            const std::size_t showIndex =
                static_cast<std::size_t>(below(static_cast<std::int64_t>(_shows.size())));
            const Show& show = _shows[showIndex];
            const std::vector<std::string>& prices = _pricesOfShow[showIndex];

            Ticket ticket;
            ticket.id = iri(venue_endpoint::tickets, n);
            ticket.show = std::make_shared<Show>(show);
            ticket.showIri = show.id;
            ticket.partnerIri = iri(venue_endpoint::partners, 1 + below(5));
            ticket.owner = person<Owner>(2 * n);
            ticket.holder = person<Holder>(2 * n + 1);
            // Three times out of four the holder takes over the owner's name and email but keeps
            // an id of their own. The holder is drawn in full beforehand, so both outcomes use the
            // same number of draws.
            if (below(4) != 0) {
                // Most buyers come themselves.
                ticket.holder->firstname = ticket.owner->firstname;
                ticket.holder->lastname = ticket.owner->lastname;
                ticket.holder->email = ticket.owner->email;
            }
            ticket.status = below(40) == 0 ? 1 : 0;
            ticket.createdAt = updateTime().toUtc();
            ticket.updatedAt = ticket.createdAt;
            ticket.purchasedAt = ticket.createdAt->subtract(minutes(below(60)));
            ticket.validityStartAt = show.startAt->subtract(hours(4));
            ticket.validityEndAt = show.endAt->add(hours(2));
            if (n % 50 == 0) {
                ticket.subNumber = "SUB" + std::to_string(100000 + n);
            }

            ticket.barcodes = BarcodeList{};
            // One ticket in five on average has two barcodes. The valid one is always last, which
            // stamp() relies on when it takes back().
            const int barcodeCount = below(5) == 0 ? 2 : 1;
            for (int b = 0; b < barcodeCount; ++b) {
                auto barcode = withId<Barcode>("/api/barcodes/" + std::to_string(2 * n + b));
                barcode->value = barcodeValue(n, b);
                barcode->type = 1;
                // A reprinted ticket: its first barcode is cancelled.
                barcode->status = barcodeCount == 2 && b == 0 ? 1 : 0;
                barcode->createdAt = ticket.createdAt;
                ticket.barcodes->push_back(barcode);
            }
            ticket.seats = SeatList{};
            const int seatCount = below(8) == 0 ? 2 : 1;
            for (int s = 0; s < seatCount; ++s) {
                auto seat = withId<Seat>("/api/seats/" + std::to_string(2 * n + s));
                // Drawn for each seat, so two seats of one ticket may have different prices, but
                // always prices of the ticket's show.
                seat->priceIri =
                    prices[static_cast<std::size_t>(below(static_cast<std::int64_t>(prices.size())))];
                seat->number = std::to_string(1 + below(40));
                seat->row = std::string(1, static_cast<char>('A' + below(20)));
                seat->block = "B" + std::to_string(1 + below(12));
                seat->door = std::to_string(1 + below(8));
                ticket.seats->push_back(seat);
            }
            ticket.changeEvents = ChangeEventList{};
            if (below(10) == 0) {
                auto change = withId<ChangeEvent>("/api/change_events/" + std::to_string(n));
                change->type = 1;
                change->oldValue = kLastNames[below(std::size(kLastNames))];
                change->createdAt = ticket.updatedAt;
                ticket.changeEvents->push_back(change);
            }
            add(venue_endpoint::tickets, served(ticket, ticket.id));

            // Shows are stored event by event, so dividing the index by the shows per event gives
            // the event. With 2 shows per event, index 4 gives 4 / 2 + 1 = 3, the external event
            // of a default venue, whose tickets are not stamped.
            const bool stampable =
                !isExternal(static_cast<int>(showIndex) / _options.showsPerEvent + 1) && ticket.status == 0;
            // The share applies to stampable tickets only: 20 accepts draws 0 to 19, 0 stamps none
            // and 100 stamps them all. A stamp draws further numbers, so another percentage also
            // changes the tickets that follow.
            if (stampable && below(100) < _options.stampsPercent) {
                stamp(++stampId, ticket, static_cast<int>(showIndex) / _options.showsPerEvent);
            }
        }
    }

    // eventIndex counts from 0, unlike the number isExternal() takes. The stamp names the window
    // rule of that event's zone event at the main zone.
    void stamp(std::int64_t id, const Ticket& ticket, int eventIndex) {
        BarcodeAudit audit;
        audit.id = iri(venue_endpoint::stamps, id);
        audit.ticket = withId<Ticket>(ticket.id);
        audit.zoneRule = withId<ZoneRule>(_windowRuleOf.at(_mainZoneEvents[eventIndex]->id));
        audit.device = std::make_shared<Device>(Device{"/api/scan/devices/1", "DESKTOP", "GATE-PC-1"});
        audit.gate = withId<Gate>(iri(venue_endpoint::gates, 1));
        audit.zone = withId<Zone>(_venue.mainZone);
        audit.barcode = ticket.barcodes->back()->value;
        audit.type = BarcodeAuditType::marked;
        audit.agent = "Agent_1";
        // At most 119 minutes before the show, which lies inside both the window rule, open from 3
        // hours before the first show, and the ticket's validity, open from 4 hours before its
        // own.
        audit.compostedAt = ticket.show->startAt->subtract(minutes(below(120)));
        audit.createdAt = audit.compostedAt;
        audit.updatedAt = audit.compostedAt;
        audit.nbPostHttp = std::nullopt;
        Json record = served(audit, audit.id);
        relationsAsIris(record, {"ticket", "zoneRule", "device", "gate", "zone"});
        add(venue_endpoint::stamps, std::move(record));
    }

    VenueOptions _options;
    std::mt19937_64 _random;
    GeneratedVenue _venue;
    std::vector<Show> _shows;
    std::vector<std::shared_ptr<Survey>> _surveys;
    // Price IRIs of each show, at the show's index in _shows.
    std::vector<std::vector<std::string>> _pricesOfShow;
    std::vector<std::string> _reducedPrices;
    std::vector<ZoneEventPtr> _mainZoneEvents;
    std::map<std::string, std::string> _windowRuleOf; // zone event -> its window rule
};

} // namespace

// Sets only the collections that received records; for other endpoints the server is not called.
void GeneratedVenue::serveOn(FakeAccessControlServer& server) const {
    for (const auto& [endpoint, records] : collections) {
        server.setCollection(endpoint, records);
    }
}

GeneratedVenue generateVenue(const VenueOptions& options) {
    return Generator(options).run();
}

// Lists the values in record order, cancelled ones included, so the last is the valid one. A
// ticket without "barcodes" gives an empty list, while a barcode without a "value" makes at()
// throw.
std::vector<std::string> barcodeValues(const Json& ticket) {
    std::vector<std::string> values;
    if (const auto barcodes = ticket.find("barcodes"); barcodes != ticket.end()) {
        for (const Json& barcode : *barcodes) {
            values.push_back(barcode.at("value").get<std::string>());
        }
    }
    return values;
}

} // namespace quorvel::test
