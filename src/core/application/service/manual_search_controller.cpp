/*
 * Turns typed text into a list of matching tickets, or passes a complete barcode on to a callback.
 * `updateTicketsList` decides which by the text's length and ending; a search then runs in
 * `_search`, which queries the repositories, completes the first tickets, filters by state and
 * swaps the result in. Each new text raises `_generation`, and a running search compares its own
 * number with it between steps, so an overtaken one publishes nothing. The searches share `_alive`
 * with the controller and test it after waiting, before they touch a member. Replaced or unwanted
 * lists go through `_release`, which frees long ones on another thread.
 */
#include "core/application/service/manual_search_controller.h"

#include "core/application/persistence/settings_manager.h"
#include "core/application/service/scan_ticket_manager.h"
#include "core/domain/repository/repository_interfaces.h"
#include "core/platform/large_list.h"
#include "core/platform/log.h"
#include "core/platform/service_locator.h"
#include "core/platform/work_pools.h"

#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>

#include <qcoro/qcorofuture.h>
#include <qcoro/qcorotimer.h>

namespace quorvel {

namespace {

// The found tickets judged between two turns of the event loop while the list is built.
constexpr std::size_t manualSearchFilterSlice = 500;
// A list this long is dropped off the logic thread: freeing it would hold a frame.
constexpr std::size_t manualSearchReleaseOffThread = 2000;

} // namespace

ManualSearchController::Services ManualSearchController::Services::fromLocator() {
    auto& locator = ServiceLocator::instance();
    return {locator.get<TicketRepositoryInterface>("database"),
            locator.get<BarcodeRepositoryInterface>("database"), locator.get<ScanTicketManager>(),
            locator.get<SettingsManager>()};
}

ManualSearchController::ManualSearchController(Services services, QObject* parent)
    : QObject(parent), _services(std::move(services)) {
    _ticketSearchOption = defaultSearchOption(_services.settings->getManualSearchDefaultFilter(),
                                              _services.settings->getLastManualSearchFilter());
    _externalCheckLevel = _services.settings->getExternalCheckLevel();
}

// The flag is cleared first: a suspended search holds its own pointer to it and learns on resuming
// that the members are gone.
ManualSearchController::~ManualSearchController() {
    *_alive = false;
    _release(std::move(_filteredTickets));
}

TicketSearchOptions ManualSearchController::defaultSearchOption(std::int64_t defaultFilter,
                                                                std::int64_t lastFilter) {
    // The default filter counts from 1, and a value below 1 means the last one used. A default of
    // 3 gives 2, so barcode; a default of 0 with a last filter of 4 gives subNumber; a default of
    // 1 gives 0, which falls through to all.
    const std::int64_t n = defaultFilter >= 1 ? defaultFilter - 1 : lastFilter;
    switch (n) {
    case 1:
        return TicketSearchOptions::name;
    case 2:
        return TicketSearchOptions::barcode;
    case 3:
        return TicketSearchOptions::mail;
    case 4:
        return TicketSearchOptions::subNumber;
    default:
        return TicketSearchOptions::all;
    }
}

void ManualSearchController::_release(std::vector<Ticket> tickets) {
    // A shorter list is freed right here as the parameter goes out of scope: 1999 tickets stay on
    // this thread, 2000 go to the pool.
    if (tickets.size() < manualSearchReleaseOffThread) {
        return;
    }
    // Nothing waits for the freeing: the pool's threads outlive the controller.
    auto list = std::make_shared<std::vector<Ticket>>(std::move(tickets));
    // The shared pointer lets the job be copied without copying the tickets it has to free.
    work_pools::largeLists().start([list] { large_list::release(std::move(*list)); });
}

void ManualSearchController::_resetSearchState(const QString& text) {
    // Whatever was running is overtaken by this text.
    ++_generation;
    _searchText = text;
    _tooManyResults = false;
    _isBarcodeRead = false;
}

void ManualSearchController::updateTicketsList(const QString& text) {
    _resetSearchState(text);
    // While disabled, the text is still recorded and a running search overtaken, but nothing is
    // searched or signalled.
    if (_disabled) {
        return;
    }
    if (text.isEmpty()) {
        _clearSearch();
        return;
    }
    // One character starts no search and leaves the listed tickets as they are. A lone line break
    // also ends here, so it is not read as an empty barcode.
    if (text.size() == 1) {
        emit changed();
        return;
    }
    // A final line break marks a complete barcode: "12345\r\n" is read as "12345" and no list is
    // built.
    if (text.endsWith(QLatin1Char('\n'))) {
        QString barcode = text;
        barcode.remove(QLatin1Char('\n')).remove(QLatin1Char('\r'));
        _dropHandChoice();
        readBarcode(barcode);
        return;
    }
    if (_callbacks.onManualSearching) {
        _callbacks.onManualSearching(true);
    }
    emit changed();
    // A QCoro task starts at once and goes on after this local is dropped. The generation passed
    // is the one `_resetSearchState` has just raised, so the search begins as the current one.
    auto search = _search(_generation, text, _ticketSearchOption, _ticketStateFilter);
}

void ManualSearchController::_clearSearch() {
    if (!_filteredTickets.empty()) {
        _release(std::move(_filteredTickets));
        _filteredTickets.clear();
    }
    emit changed();
    if (_callbacks.onManualSearching) {
        _callbacks.onManualSearching(false);
    }
}

void ManualSearchController::readBarcode(const QString& barcode) {
    if (_callbacks.onManualSearching) {
        _callbacks.onManualSearching(false);
    }
    // This empties the recorded text and clears `_isBarcodeRead`, so the flag can be set only
    // afterwards, and stays false when no callback takes the barcode.
    _resetSearchState(QString());
    if (_callbacks.onBarcodeRead) {
        _callbacks.onBarcodeRead(barcode);
        _isBarcodeRead = true;
        emit changed();
    }
}

TicketSearchCard ManualSearchController::searchCard(Ticket ticket) const {
    // Judged before the braces, where the ticket is moved into the card first and could no longer
    // be read.
    const auto verdict = _services.scanTicketManager->getResultDisplay(ticket);
    return {std::move(ticket), verdict};
}

QCoro::Task<std::optional<TicketSearchCard>> ManualSearchController::loadSearchCard(std::string id,
                                                                                    bool withStatus) const {
    // After the lookup only locals are used, this copy of the manager among them, so the card can
    // be finished even if the controller has gone.
    auto manager = _services.scanTicketManager;
    std::optional<Ticket> ticket;
    if (withStatus) {
        auto lookup = manager->getFullTicketById(id);
        ticket = co_await lookup;
        if (ticket) {
            manager->statusChecker(*ticket, nullptr);
        }
    } else {
        auto lookup = manager->getLiteTicketById(id);
        ticket = co_await lookup;
    }
    if (!ticket) {
        co_return std::nullopt;
    }
    const auto verdict = manager->getResultDisplay(*ticket);
    co_return TicketSearchCard{std::move(*ticket), verdict};
}

void ManualSearchController::_dropHandChoice() {
    if (_callbacks.onHandChoiceDropped) {
        _callbacks.onHandChoiceDropped();
    }
}

QString ManualSearchController::searchTextOfChoice(const QString& searchText) const {
    return _services.settings->getLastSearchDisplay() ? searchText : QString();
}

void ManualSearchController::selectTicket(const Ticket& ticket, const std::string& barcode,
                                          const QString& searchText) {
    // Choosing a ticket overtakes a search still running, whose late result would otherwise
    // replace the list.
    _resetSearchState(QString());
    if (_callbacks.onTicketSelected) {
        _callbacks.onTicketSelected(ticket, barcode, searchText);
        emit changed();
    } else {
        readBarcode(QString::fromStdString(barcode));
    }
}

void ManualSearchController::checkOnline() {
    // A copy is needed: `readBarcode` empties `_searchText`, and a reference to it would hand an
    // empty barcode to the callback.
    const QString text = _searchText;
    _dropHandChoice();
    readBarcode(text);
}

void ManualSearchController::chooseSearchOption(TicketSearchOptions option) {
    // The stored number is what `defaultSearchOption` falls back on when the settings name no
    // default filter.
    _services.settings->setLastManualSearchFilter(static_cast<std::int64_t>(option));
    _ticketSearchOption = option;
    // The recorded text is searched again under the new option. After a barcode read that text is
    // empty, so the list is cleared and the barcode is not read twice.
    updateTicketsList(_searchText);
}

void ManualSearchController::chooseTicketState(TicketState state) {
    _ticketStateFilter = state;
    updateTicketsList(_searchText);
}

QCoro::Task<> ManualSearchController::_search(std::uint64_t generation, QString text,
                                              TicketSearchOptions option, TicketState filter) {
    const std::shared_ptr<bool> alive = _alive;
    // Counts overtaken searches too, until they end. A search that outlives the controller leaves
    // without lowering it, as the member no longer exists.
    ++_running;
    try {
        auto found = co_await _performSearch(generation, text.toStdString(), option);
        if (!*alive) {
            co_return;
        }
        if (_isCurrent(generation)) {
            if (found.size() > manyResults) {
                log::i("Search screen - Search more than " + std::to_string(manyResults) + " tickets on a " +
                       std::to_string(found.size()) + " total. Skipped!");
            }
            // `found` lives in this coroutine's frame, so the tickets completed by reference
            // remain valid even when the controller goes during a lookup.
            co_await _hydrateTickets(generation, found, filter);
        }
        if (!*alive) {
            co_return;
        }
        std::vector<Ticket> listed;
        if (_isCurrent(generation)) {
            // Counted before the list is moved away and filtered: the flag speaks of the tickets
            // found, even when the state filter leaves just a few.
            const bool many = found.size() > manyResults;
            listed = co_await _getFilteredTickets(generation, std::move(found), filter);
            if (*alive && _isCurrent(generation)) {
                _tooManyResults = many;
                // The swap puts the previous list into `listed`, so the release below frees either
                // that one or the result of an overtaken search.
                std::swap(_filteredTickets, listed);
            }
        } else {
            listed = std::move(found);
        }
        if (!*alive) {
            co_return;
        }
        _release(std::move(listed));
        --_running;
        if (_isCurrent(generation)) {
            emit changed();
            emit searchFinished();
        }
    } catch (const std::exception& error) {
        if (!*alive) {
            co_return;
        }
        --_running;
        // A failure of an overtaken search stays silent, as the list on display belongs to a later
        // text.
        if (!_isCurrent(generation)) {
            co_return;
        }
        // Listing the earlier text's cards would pass them off as this text's results.
        log::e("Search screen - The search of \"" + text.toStdString() + "\" failed", error.what());
        _release(std::move(_filteredTickets));
        _filteredTickets.clear();
        _tooManyResults = false;
        emit changed();
        emit searchFinished();
    }
}

QCoro::Task<std::vector<Ticket>> ManualSearchController::_performSearch(std::uint64_t generation,
                                                                        std::string text,
                                                                        TicketSearchOptions option) {
    const std::shared_ptr<bool> alive = _alive;
    auto tickets = _services.tickets;
    auto barcodes = _services.barcodes;
    std::vector<Ticket> found;
    // The name and e-mail queries have no limit: a long list is joined to the others off the logic thread.
    auto append = [&found](std::vector<Ticket> more) -> QCoro::Task<> {
        if (found.empty()) {
            found = std::move(more);
            co_return;
        }
        // With 1500 found, 400 more are appended here, while 600 more make 2100 and are joined on
        // the pool.
        if (found.size() + more.size() < manualSearchReleaseOffThread) {
            found.insert(found.end(), std::make_move_iterator(more.begin()),
                         std::make_move_iterator(more.end()));
            co_return;
        }
        auto join = [first = std::move(found), second = std::move(more)]() mutable {
            return std::make_shared<std::vector<Ticket>>(
                large_list::join(std::move(first), std::move(second)));
        };
        // The result travels as a shared pointer so that taking it out of the future copies a
        // pointer, and the list itself can then be moved.
        auto job = QtConcurrent::run(&work_pools::largeLists(), std::move(join));
        const auto joined = co_await job;
        found = std::move(*joined);
    };
    auto byFields = [&](Json fields) {
        return tickets->searchMultiple(Json{{"fields", std::move(fields)}}, 100, text);
    };
    // With `all`, the barcodes are queried first, then the sub-number, then the people fields. The
    // results keep that order, so barcode matches come first among the tickets `_hydrateTickets`
    // completes.
    const bool byBarcode = option == TicketSearchOptions::barcode || option == TicketSearchOptions::all;
    if (byBarcode) {
        auto query = barcodes->find(FindArgs{Json{{"barcodeLike", text}}, 100, std::nullopt});
        auto list = co_await query;
        for (auto& barcode : list) {
            // A barcode that carries no ticket has nothing to list and is skipped.
            if (barcode.ticket) {
                found.push_back(*barcode.ticket);
            }
        }
    }
    // An overtaken search saves itself the remaining queries but still returns what it found, so
    // that `_search` can release it.
    if (!*alive || !_isCurrent(generation)) {
        co_return std::move(found);
    }
    if (option == TicketSearchOptions::subNumber || option == TicketSearchOptions::all) {
        auto query = byFields(Json::array({"subNumber"}));
        auto joining = append(co_await query);
        co_await joining;
    }
    if (!*alive || !_isCurrent(generation)) {
        co_return std::move(found);
    }
    Json people;
    if (option == TicketSearchOptions::name) {
        people = Json::array({"firstname", "lastname"});
    } else if (option == TicketSearchOptions::mail) {
        people = Json::array({"email"});
    } else if (option == TicketSearchOptions::all) {
        people = Json::array({"firstname", "lastname", "email"});
    }
    // Still null for the barcode and subNumber options, which need no third query.
    if (!people.is_null()) {
        auto query = byFields(std::move(people));
        auto joining = append(co_await query);
        co_await joining;
    }
    co_return std::move(found);
}

QCoro::Task<> ManualSearchController::_hydrateTickets(std::uint64_t generation, std::vector<Ticket>& tickets,
                                                      TicketState filter) {
    const std::shared_ptr<bool> alive = _alive;
    auto manager = _services.scanTicketManager;
    // Tickets beyond `completedFirst` stay as the queries returned them; with fewer found, the
    // loop ends at the last one.
    const std::size_t count = std::min(completedFirst, tickets.size());
    for (std::size_t i = 0; i < count; ++i) {
        const std::string id = tickets[i].id;
        // Without a status to show, the lighter lookup is enough. In both branches a ticket the
        // lookup does not return keeps the form it was found in.
        if (filter == TicketState::allWithoutStatus) {
            auto lookup = manager->getLiteTicketById(id);
            if (auto light = co_await lookup) {
                tickets[i] = std::move(*light);
            }
        } else {
            auto lookup = manager->getFullTicketById(id);
            if (auto whole = co_await lookup) {
                manager->statusChecker(*whole, nullptr);
                tickets[i] = std::move(*whole);
            }
        }
        if (!*alive || !_isCurrent(generation)) {
            co_return;
        }
        // One lookup per turn of the event loop: ten in a row could hold a frame.
        co_await QCoro::sleepFor(std::chrono::milliseconds(0));
        if (!*alive || !_isCurrent(generation)) {
            co_return;
        }
    }
}

QCoro::Task<std::vector<Ticket>> ManualSearchController::_getFilteredTickets(std::uint64_t generation,
                                                                             std::vector<Ticket> tickets,
                                                                             TicketState filter) {
    if (_searchText.isEmpty()) {
        co_return std::vector<Ticket>{};
    }
    // Neither choice depends on validity, so the list passes through unjudged and in its order.
    if (filter == TicketState::all || filter == TicketState::allWithoutStatus) {
        co_return std::move(tickets);
    }
    const std::shared_ptr<bool> alive = _alive;
    auto manager = _services.scanTicketManager;
    std::vector<Ticket> passed;
    // Never grown: freeing the outgrown blocks of a long list would hold the window.
    large_list::reserve(passed, tickets.size());
    for (std::size_t i = 0; i < tickets.size(); ++i) {
        // A long list is judged in slices, so the window keeps drawing.
        if (i > 0 && i % manualSearchFilterSlice == 0) {
            // With 1200 tickets the loop pauses at 500 and 1000. The controller may go or a new
            // text arrive during each pause, hence the test that follows.
            co_await QCoro::sleepFor(std::chrono::milliseconds(0));
            if (!*alive || !_isCurrent(generation)) {
                co_return std::move(passed);
            }
        }
        // Judged here for the whole list, since `_hydrateTickets` has handled the first few at
        // most.
        manager->statusChecker(tickets[i], nullptr);
        const bool valid = tickets[i].status == 0;
        // The filter `valid` keeps the tickets with status 0, and the remaining state keeps the
        // others: a ticket with status 2 gives false, which matches just when the filter is not
        // `valid`.
        if (valid == (filter == TicketState::valid)) {
            passed.push_back(std::move(tickets[i]));
        }
    }
    // Moving tickets out does not shorten the vector, so a long list still counts as long and is
    // freed off this thread.
    _release(std::move(tickets));
    co_return std::move(passed);
}

} // namespace quorvel
