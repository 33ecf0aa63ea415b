/*
 * Searches tickets on two stacked pages: an idle field for a scanner, and a result page with its
 * own field, two filters, a list and messages. Text from either field goes to the controller's
 * updateTicketsList, and the filter pickers hand their choice to the controller too. The
 * controller's changed signal then runs _redraw, which reads the search state anew and decides
 * which page is in front and what is visible on it. A new rule for what is shown therefore belongs
 * in _redraw, not in the callbacks.
 */
#include "ui/scan/manual_search_widget.h"

#include "ui/common/bottom_sheet.h"
#include "ui/common/common_search_filter_widget.h"
#include "ui/common/main_action_button_widget.h"
#include "ui/l10n/s.h"
#include "ui/scan/ticket_search_detail_widget.h"
#include "ui/scan/ticket_search_filter_choice_widget.h"
#include "ui/scan/ticket_search_filter_widget.h"
#include "ui/scan/ticket_search_list_view.h"
#include "ui/scan/ticket_state_filter_choice_widget.h"
#include "ui/shell/navigator.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QStackedLayout>
#include <QVBoxLayout>

namespace quorvel {

namespace {

// The switch has no default, so that a compiler can warn when an option is added without its text.
// The empty string after it covers a value outside the enumerators.
QString searchInstructionOf(TicketSearchOptions option) {
    const S s;
    switch (option) {
    case TicketSearchOptions::all:
        return s.searchInstructionTopMessageAll();
    case TicketSearchOptions::name:
        return s.searchInstructionTopMessageName();
    case TicketSearchOptions::barcode:
        return s.searchInstructionTopMessageBarcode();
    case TicketSearchOptions::mail:
        return s.searchInstructionTopMessageMail();
    case TicketSearchOptions::subNumber:
        return s.searchInstructionTopMessageSubNumber();
    }
    return {};
}

} // namespace

SearchTicketWidget::SearchTicketWidget(Config config, ManualSearchController::Services services,
                                       QWidget* parent)
    : QWidget(parent), _config(std::move(config)),
      _controller(new ManualSearchController(std::move(services), this)) {
    setObjectName(QStringLiteral("searchTicket"));
    const S s = S::of(this);
    _controller->setDisabled(_config.disabled);
    _controller->setCallbacks({_config.onBarcodeRead, _config.onManualSearching, _config.onTicketSelected});

    _pages = new QStackedLayout(this);
    _pages->setContentsMargins(0, 0, 0, 0);

    // Idle: the field a scanner types into, keeping the focus and emptied after each Enter.
    CommonSearchFilterOptions idle;
    idle.label = s.searchTickets();
    idle.keepFocus = true;
    idle.clearAfterSubmit = true;
    idle.appendLineBreak = true;
    idle.disabled = _config.disabled;
    idle.onSearch = [this](const QString& text) { _controller->updateTicketsList(text); };
    _idleField = new CommonSearchFilterWidget(idle, this);
    _idleField->setObjectName(QStringLiteral("scanField"));
    _pages->addWidget(_idleField);

    _resultPage = new QWidget(this);
    _resultPage->setObjectName(QStringLiteral("manualSearchResults"));
    _resultPage->setAttribute(Qt::WA_StyledBackground);
    // The id selector keeps the rule to the page itself; a bare background rule would pass on to
    // the labels, fields and buttons inside it.
    _resultPage->setStyleSheet(QStringLiteral("#manualSearchResults { background: white; }"));
    auto* column = new QVBoxLayout(_resultPage);
    column->setContentsMargins(8, 8, 8, 8);
    column->setSpacing(8);
    _instruction = new QLabel(_resultPage);
    _instruction->setObjectName(QStringLiteral("searchInstruction"));
    _instruction->setWordWrap(true);
    _instruction->setStyleSheet(QStringLiteral("font-size: 14px; color: #555555;"));
    column->addWidget(_instruction);
    // An empty slot between the instruction and the filters. _openResultLayout adds its new field
    // here, so the field lands in the right place in the column although it is created long after
    // the rows below it.
    _fieldSlot = new QVBoxLayout();
    column->addLayout(_fieldSlot);
    auto* filters = new QHBoxLayout();
    _stateButton = TicketSearchFilterWidget::ticketState(
        TicketStateFilterChoiceWidget::labelOf(_controller->ticketState()),
        [this] { _openTicketStatePicker(); }, _resultPage);
    auto* optionButton =
        TicketSearchFilterWidget::searchOption([this] { _openSearchOptionPicker(); }, _resultPage);
    filters->addWidget(_stateButton, 1);
    filters->addWidget(optionButton, 1);
    column->addLayout(filters);
    _tooManyResults = new QLabel(s.searchInstructionTooManyResult(), _resultPage);
    _tooManyResults->setObjectName(QStringLiteral("searchTooManyResults"));
    _tooManyResults->setWordWrap(true);
    _tooManyResults->setStyleSheet(QStringLiteral("font-weight: bold; font-size: 14px; color: #333333;"));
    column->addWidget(_tooManyResults);
    _model = new TicketSearchListModel(_controller->filteredTickets(), this);
    _list = new TicketSearchListView(
        _model, [this](const Ticket& ticket) { return _makeCard(ticket); }, _resultPage);
    // The stretch of 1 gives the list the height that the other rows leave.
    column->addWidget(_list, 1);
    _noResult = new QLabel(s.noResult(), _resultPage);
    _noResult->setObjectName(QStringLiteral("searchNoResult"));
    _noResult->setAlignment(Qt::AlignCenter);
    _noResult->setStyleSheet(QStringLiteral("font-size: 16px; color: #555555;"));
    column->addWidget(_noResult);
    _checkOnline = new MainActionButtonWidget(
        s.checkTicketOnline(), [this] { _controller->checkOnline(); }, true, _resultPage);
    _checkOnline->setObjectName(QStringLiteral("checkTicketOnlineButton"));
    column->addWidget(_checkOnline);
    column->addStretch(0);
    _pages->addWidget(_resultPage);

    connect(_controller, &ManualSearchController::changed, this, &SearchTicketWidget::_redraw);
    // The first redraw comes last, since it writes to the widgets built above; it also settles
    // which messages are visible before any change has been signalled.
    _redraw();
}

SearchTicketWidget::~SearchTicketWidget() = default;

bool SearchTicketWidget::isResultLayoutShown() const {
    return _pages->currentWidget() == _resultPage;
}

// Tells both the controller and the idle field. The field's options are copied, changed and set
// again only when the flag differs, so a repeated call leaves the field untouched.
void SearchTicketWidget::setDisabled(bool disabled) {
    _config.disabled = disabled;
    _controller->setDisabled(disabled);
    CommonSearchFilterOptions options = _idleField->options();
    if (options.disabled != disabled) {
        options.disabled = disabled;
        _idleField->setOptions(options);
    }
}

// Takes a search text from the owner instead of from a field. The same text given twice in a row
// is ignored, so an owner that passes it again with each update does not undo what was typed
// since. The flag tells "not given yet" from "given as empty": a first call with an empty text
// still reaches the controller.
void SearchTicketWidget::setExternalSearch(const QString& text) {
    if (_externalSearchGiven && text == _externalSearch) {
        return;
    }
    _externalSearchGiven = true;
    _externalSearch = text;
    // Without a result field there is nothing to fill: one opened later takes its initial text
    // from the controller.
    if (_resultField) {
        _resultField->field()->setText(text);
    }
    _controller->updateTicketsList(text);
}

void SearchTicketWidget::_openResultLayout() {
    // A new field each time the layout opens; like every such field it hands its text on after its first
    // frame, which searches the same text once more.
    if (_resultField) {
        _resultField->deleteLater();
    }
    CommonSearchFilterOptions options;
    options.label = S::of(this).searchTickets();
    options.initialText = _controller->searchText();
    options.onSearch = [this](const QString& text) { _controller->updateTicketsList(text); };
    options.onClear = [this] {
        if (_config.onClearSearch) {
            _config.onClearSearch();
        }
    };
    _resultField = new CommonSearchFilterWidget(options, _resultPage);
    _resultField->setObjectName(QStringLiteral("manualSearchField"));
    // The scan field's line is the idle one's: tests and the focus guard find it by its name.
    _resultField->field()->setObjectName(QStringLiteral("manualSearchText"));
    _resultField->setFixedHeight(56);
    _fieldSlot->addWidget(_resultField);
    _pages->setCurrentWidget(_resultPage);
}

// Brings the view in line with the controller. An empty text or a barcode just read calls for the
// idle page, anything else for the result page. The labels, the model and the messages are
// refreshed in both cases, so the result page holds nothing stale when it comes to the front.
void SearchTicketWidget::_redraw() {
    const ManualSearchController& search = *_controller;
    const bool idle = search.searchText().isEmpty() || search.isBarcodeRead();
    if (idle) {
        if (_pages->currentWidget() != _idleField) {
            // The idle field starts with the search's text, which is empty by now: what was typed into it
            // before the search opened is not a scanner's prefix.
            const QSignalBlocker quiet(_idleField->field());
            // The field's signals are blocked until the end of this block, so that this change of
            // text is not taken for typing and searched.
            _idleField->field()->setText(search.searchText());
            _pages->setCurrentWidget(_idleField);
            if (_resultField) {
                // Deleted later, not at once: when the text was emptied in this very field, the
                // redraw may still be running inside the field's own onSearch callback.
                _resultField->deleteLater();
            }
        }
    } else if (_pages->currentWidget() != _resultPage || !_resultField) {
        // Not reached while the result page is in front with its field. Opening it again on each
        // change would replace the field, and with it the cursor, under the person typing.
        _openResultLayout();
    }
    _instruction->setText(searchInstructionOf(search.searchOption()));
    _stateButton->setText(TicketStateFilterChoiceWidget::labelOf(search.ticketState()));
    const bool listed = !search.filteredTickets().empty();
    _tooManyResults->setVisible(!search.isBarcodeRead() && search.tooManyResults());
    _model->reload();
    _list->setVisible(!search.isBarcodeRead() && listed);
    // No result is claimed while a search runs or for a text under two characters. With nothing
    // found, "a" shows the result page without this message, while "ab" shows it once the search
    // is over.
    const bool noResult =
        !search.isBarcodeRead() && !listed && !search.isSearching() && search.searchText().size() >= 2;
    _noResult->setVisible(noResult);
    // The online check is offered only in place of a result, and only with a level above 0.
    _checkOnline->setVisible(noResult && search.externalCheckLevel() > 0);
}

// Builds the card of one ticket when the list asks for it. The search text and the choice to show
// a status are read at that moment; a card does not follow later changes by itself.
QWidget* SearchTicketWidget::_makeCard(const Ticket& ticket) {
    TicketSearchDetailWidget::Config config;
    config.ticket = ticket;
    config.currentSearch = _controller->searchText();
    config.withStatus = _controller->ticketState() != TicketState::allWithoutStatus;
    config.onTicketSelected = [this](const Ticket& chosen, const std::string& barcode, const QString& text) {
        _controller->selectTicket(chosen, barcode, text);
    };
    return new TicketSearchDetailWidget(std::move(config), _controller->scanTicketManager(),
                                        _controller->settings());
}

void SearchTicketWidget::_openSearchOptionPicker() {
    // The callback has to close the chooser, which does not exist yet when the callback is made.
    // Both share this holder, filled right after the construction; its QPointer turns null if the
    // chooser is destroyed, and then there is nothing to close.
    auto holder = std::make_shared<QPointer<QWidget>>();
    auto* chooser = new TicketSearchFilterChoiceWidget(_controller->searchOption(),
                                                       [this, holder](TicketSearchOptions option) {
                                                           if (*holder) {
                                                               BottomSheet::closeSheetOf(*holder);
                                                           }
                                                           // The sheet is told to close before the choice is
                                                           // applied, since the choice may redraw this widget.
                                                           _controller->chooseSearchOption(option);
                                                       });
    *holder = chooser;
    BottomSheet::open(chooser, this);
}

void SearchTicketWidget::_openTicketStatePicker() {
    auto* navigator = Navigator::of(this);
    // Checked before the chooser is built: it is created without a parent, so nothing would own it
    // if no navigator could open it.
    if (!navigator) {
        return;
    }
    // The same kind of holder as in _openSearchOptionPicker, but the chooser is a dialog here and
    // is closed through the navigator.
    auto holder = std::make_shared<QPointer<QWidget>>();
    auto* chooser = new TicketStateFilterChoiceWidget(_controller->ticketState(),
                                                      [this, navigator, holder](TicketState state) {
                                                          if (*holder) {
                                                              navigator->closeDialog(*holder);
                                                          }
                                                          _controller->chooseTicketState(state);
                                                      });
    *holder = chooser;
    chooser->setMinimumSize(300, 240);
    navigator->openDialog(chooser, true);
}

} // namespace quorvel
