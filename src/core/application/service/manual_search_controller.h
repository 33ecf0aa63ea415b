#pragma once

#include "core/application/service/ticket_search_card.h"
#include "core/domain/enum/ticket_search_options.h"
#include "core/domain/enum/ticket_state.h"
#include "core/domain/model/ticket.h"

#include <QObject>
#include <QString>

#include <qcoro/qcorotask.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace quorvel {

class BarcodeRepositoryInterface;
class ScanTicketManager;
class SettingsManager;
class TicketRepositoryInterface;

// The manual ticket search without its widgets: the queries of the chosen option, the first found tickets
// completed, the status filter, and where a typed text, a chosen card or "Check online" goes. The newest
// text wins: a search overtaken by a newer text, a clear or a barcode lists and hands on nothing.
class ManualSearchController : public QObject {
    Q_OBJECT
public:
    // Found tickets past this count raise the too-many message.
    static constexpr std::size_t manyResults = 100;
    // The found tickets loaded whole before listing.
    static constexpr std::size_t completedFirst = 10;

    struct Services {
        std::shared_ptr<TicketRepositoryInterface> tickets;
        std::shared_ptr<BarcodeRepositoryInterface> barcodes;
        std::shared_ptr<ScanTicketManager> scanTicketManager;
        std::shared_ptr<SettingsManager> settings;
        // The database layer's repositories, a new ScanTicketManager and the settings.
        static Services fromLocator();
    };
    // The host's; each may be absent.
    struct Callbacks {
        std::function<void(const QString& barcode)> onBarcodeRead;
        std::function<void(bool searching)> onManualSearching;
        std::function<void(const Ticket& ticket, const std::string& barcode, const QString& searchText)>
            onTicketSelected;
        // A barcode typed or checked online is about to be handed on: the scan road drops its hand choice
        // first, so that barcode meets the repeat filter. The road alone writes the hand choice (a chosen
        // card's is written when its pick is taken).
        std::function<void()> onHandChoiceDropped;
    };

    explicit ManualSearchController(Services services, QObject* parent = nullptr);
    ~ManualSearchController() override;

    void setCallbacks(Callbacks callbacks) { _callbacks = std::move(callbacks); }
    // The host is busy: every text is dropped.
    void setDisabled(bool disabled) { _disabled = disabled; }
    bool isDisabled() const { return _disabled; }

    // A text handed on by a search field, a picker or the host.
    void updateTicketsList(const QString& text);
    // A result card chosen, with the barcode it hands on.
    void selectTicket(const Ticket& ticket, const std::string& barcode, const QString& searchText);
    // A barcode read while this search may be open: the search closes, the barcode goes to the scan road.
    void readBarcode(const QString& barcode);
    // "Check online": the text goes to the scan road as a barcode.
    void checkOnline();
    void chooseSearchOption(TicketSearchOptions option);
    void chooseTicketState(TicketState state);

    const QString& searchText() const { return _searchText; }
    const std::vector<Ticket>& filteredTickets() const { return _filteredTickets; }
    bool tooManyResults() const { return _tooManyResults; }
    bool isBarcodeRead() const { return _isBarcodeRead; }
    bool isSearching() const { return _running > 0; }
    TicketSearchOptions searchOption() const { return _ticketSearchOption; }
    TicketState ticketState() const { return _ticketStateFilter; }
    std::int64_t externalCheckLevel() const { return _externalCheckLevel; }
    // A found ticket's card as first drawn, with the status it was stored with.
    TicketSearchCard searchCard(Ticket ticket) const;
    // The card once its ticket is read again: whole and decided without a gate (`withStatus`), else light.
    // None when the ticket is no longer found.
    QCoro::Task<std::optional<TicketSearchCard>> loadSearchCard(std::string id, bool withStatus) const;
    // The search's text to hand on with a card chosen by hand: none unless the last search is to be shown
    // again.
    QString searchTextOfChoice(const QString& searchText) const;

    // The option a new search starts with: the fixed default, else the agent's last choice.
    static TicketSearchOptions defaultSearchOption(std::int64_t defaultFilter, std::int64_t lastFilter);

signals:
    // The listed tickets or the layout changed: redraw.
    void changed();
    // A search ended, listed or failed (not one overtaken).
    void searchFinished();

private:
    void _resetSearchState(const QString& text);
    void _dropHandChoice();
    void _clearSearch();
    QCoro::Task<> _search(std::uint64_t generation, QString text, TicketSearchOptions option,
                          TicketState filter);
    QCoro::Task<std::vector<Ticket>> _performSearch(std::uint64_t generation, std::string text,
                                                    TicketSearchOptions option);
    QCoro::Task<> _hydrateTickets(std::uint64_t generation, std::vector<Ticket>& tickets, TicketState filter);
    QCoro::Task<std::vector<Ticket>> _getFilteredTickets(std::uint64_t generation,
                                                         std::vector<Ticket> tickets, TicketState filter);
    bool _isCurrent(std::uint64_t generation) const { return generation == _generation; }
    // Drops a list of found tickets; a large one off the logic thread.
    static void _release(std::vector<Ticket> tickets);

    Services _services;
    Callbacks _callbacks;
    QString _searchText;
    std::vector<Ticket> _filteredTickets;
    bool _tooManyResults = false;
    bool _isBarcodeRead = false;
    bool _disabled = false;
    TicketState _ticketStateFilter = TicketState::all;
    TicketSearchOptions _ticketSearchOption = TicketSearchOptions::all;
    std::int64_t _externalCheckLevel = 1;
    // Each text handed on starts a new generation; a search of an older one stops at its next step.
    std::uint64_t _generation = 0;
    int _running = 0;
    std::shared_ptr<bool> _alive = std::make_shared<bool>(true);
};

} // namespace quorvel
