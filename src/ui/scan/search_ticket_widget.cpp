#include "ui/scan/search_ticket_widget.h"

#include "ui/common/bottom_sheet.h"
#include "ui/common/choice_arrows.h"
#include "ui/common/common_search_filter_widget.h"
#include "ui/common/main_action_button_widget.h"
#include "ui/common/own_container_closer.h"
#include "ui/common/plain_label.h"
#include "ui/common/search_list_header.h"
#include "ui/common/svg_icon.h"
#include "ui/common/tab_stops.h"
#include "ui/l10n/s.h"
#include "ui/scan/manual_search_dialog.h"
#include "ui/scan/ticket_search_detail_widget.h"
#include "ui/scan/ticket_search_field_mark.h"
#include "ui/scan/ticket_search_filter_choice_widget.h"
#include "ui/scan/ticket_search_filter_widget.h"
#include "ui/scan/ticket_search_list_view.h"
#include "ui/scan/ticket_state_filter_choice_widget.h"
#include "ui/scan/ticket_state_filter_dialog.h"
#include "ui/shell/navigator.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QStackedLayout>
#include <QVBoxLayout>

namespace quorvel {

namespace {

constexpr int kSearchHeaderHeight = 70;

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
    _controller->setCallbacks({_config.onBarcodeRead, _config.onManualSearching, _config.onTicketSelected,
                               _config.onHandChoiceDropped});

    _pages = new QStackedLayout(this);
    _pages->setContentsMargins(0, 0, 0, 0);

    // Idle: the field a scanner types into, keeping the focus and emptied after each Enter. The dialog has
    // none: it never leaves its results.
    if (!_config.isDialogMode) {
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
    }

    _resultPage = new QWidget(this);
    _resultPage->setObjectName(QStringLiteral("manualSearchResults"));
    if (!_config.isDialogMode) {
        // The dialog's page is its own light grey.
        _resultPage->setAttribute(Qt::WA_StyledBackground);
        _resultPage->setStyleSheet(QStringLiteral("#manualSearchResults { background: white; }"));
    }
    auto* column = new QVBoxLayout(_resultPage);
    column->setContentsMargins(8, 8, 8, 8);
    column->setSpacing(8);
    _instruction = new PlainLabel(_resultPage);
    _instruction->setObjectName(QStringLiteral("searchInstruction"));
    _instruction->setWordWrap(true);
    _instruction->setStyleSheet(QStringLiteral("font-size: 14px; color: #555555;"));
    _instruction->setVisible(!_config.isDialogMode);
    column->addWidget(_instruction);
    _fieldSlot = new QHBoxLayout();
    _fieldSlot->setSpacing(8);
    if (_config.isDialogMode) {
        // Back to scanning, with nothing handed on.
        auto* scan = new QPushButton(_resultPage);
        scan->setObjectName(QStringLiteral("manualSearchScanButton"));
        scan->setIcon(QIcon(svg_icon::pixmap(QStringLiteral("assets/icones/scanner.svg"), 30, Qt::white,
                                             devicePixelRatioF())));
        scan->setIconSize(QSize(30, 30));
        scan->setFixedSize(56, 56);
        scan->setCursor(Qt::PointingHandCursor);
        scan->setAccessibleName(s.scan());
        scan->setStyleSheet(
            QStringLiteral("QPushButton { background: #333333; border: none; border-radius: 6px; }"
                           "QPushButton:pressed { background: #555555; }"));
        connect(scan, &QPushButton::clicked, this, [this] { ManualSearchDialog::closeWith(this, {}); });
        _fieldSlot->addWidget(scan);
    }
    auto* header =
        new SearchListHeader(_fieldSlot, kSearchHeaderHeight, HeaderScroll::scrollsWithList, _resultPage);
    header->setObjectName(QStringLiteral("manualSearchHeader"));
    column->addWidget(header);
    auto* filters = new QHBoxLayout();
    _stateButton = TicketSearchFilterWidget::ticketState(
        TicketStateFilterChoiceWidget::labelOf(_controller->ticketState()),
        [this] { _openTicketStatePicker(); }, _resultPage);
    auto* optionButton =
        TicketSearchFilterWidget::searchOption([this] { _openSearchOptionPicker(); }, _resultPage);
    filters->addWidget(_stateButton, 1);
    filters->addWidget(optionButton, 1);
    column->addLayout(filters);
    _tooManyResults = new PlainLabel(s.searchInstructionTooManyResult(), _resultPage);
    _tooManyResults->setObjectName(QStringLiteral("searchTooManyResults"));
    _tooManyResults->setWordWrap(true);
    _tooManyResults->setStyleSheet(QStringLiteral("font-weight: bold; font-size: 14px; color: #333333;"));
    column->addWidget(_tooManyResults);
    _model = new TicketSearchListModel(_controller->filteredTickets(), this);
    _list = new TicketSearchListView(
        _model, [this](const Ticket& ticket) { return _makeCard(ticket); }, _resultPage);
    column->addWidget(_list, 1);
    header->follow(_list);
    _noResult = new PlainLabel(s.noResult(), _resultPage);
    _noResult->setObjectName(QStringLiteral("searchNoResult"));
    _noResult->setAlignment(Qt::AlignCenter);
    _noResult->setStyleSheet(QStringLiteral("font-size: 16px; color: #555555; padding: 16px 0 8px 0;"));
    column->addWidget(_noResult);
    _checkOnline = new MainActionButtonWidget(
        s.checkTicketOnline(), [this] { _onTapCheckTicketOnline(); }, true, _resultPage);
    _checkOnline->setObjectName(QStringLiteral("checkTicketOnlineButton"));
    // A button as wide as a phone, not as the window.
    _checkOnline->setFixedWidth(300);
    column->addWidget(_checkOnline, 0, Qt::AlignHCenter);
    column->addStretch(0);
    _pages->addWidget(_resultPage);

    connect(_controller, &ManualSearchController::changed, this, &SearchTicketWidget::_redraw);
    _redraw();
}

SearchTicketWidget::~SearchTicketWidget() = default;

bool SearchTicketWidget::isResultLayoutShown() const {
    return _pages->currentWidget() == _resultPage;
}

void SearchTicketWidget::setDisabled(bool disabled) {
    _config.disabled = disabled;
    _controller->setDisabled(disabled);
    if (!_idleField) {
        return;
    }
    CommonSearchFilterOptions options = _idleField->options();
    if (options.disabled != disabled) {
        options.disabled = disabled;
        _idleField->setOptions(options);
    }
}

void SearchTicketWidget::setExternalSearch(const QString& text) {
    if (_externalSearchGiven && text == _externalSearch) {
        return;
    }
    _externalSearchGiven = true;
    _externalSearch = text;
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
    // The dialog starts from the host's text, which its field hands on after its first frame.
    options.initialText = _config.isDialogMode ? _config.initialSearch : _controller->searchText();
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
    markAsTicketSearchField(*_resultField->field());
    _resultField->setFixedHeight(56);
    _fieldSlot->addWidget(_resultField);
    // Made after the filters and cards: Tab goes from the field through them before leaving the list.
    placeBeforeInTabChain(*_resultField, *_stateButton);
    _pages->setCurrentWidget(_resultPage);
    // The list opens at its top, with the field the agent types into in sight.
    _list->verticalScrollBar()->setValue(0);
    _bringIntoView(*_resultField);
}

void SearchTicketWidget::keyPressEvent(QKeyEvent* event) {
    // The list's way out by keyboard. The dialog's Escape goes on up to the dialog, which closes on it.
    if (event->key() == Qt::Key_Escape && _idleField && isResultLayoutShown()) {
        event->accept();
        _leaveResultLayout();
        return;
    }
    QWidget::keyPressEvent(event);
}

void SearchTicketWidget::_leaveResultLayout() {
    _controller->updateTicketsList(QString());
    if (isResultLayoutShown()) {
        return; // the host is busy: the list stays, as it does for the clear cross
    }
    QLineEdit* field = _idleField->field();
    field->setFocus(Qt::OtherFocusReason);
    // The next barcode is typed where the agent can see it.
    _bringIntoView(*field);
}

void SearchTicketWidget::_bringIntoView(QWidget& control) {
    for (QWidget* holder = parentWidget(); holder; holder = holder->parentWidget()) {
        if (auto* area = qobject_cast<QScrollArea*>(holder)) {
            area->ensureWidgetVisible(&control);
        }
    }
}

void SearchTicketWidget::_redraw() {
    const ManualSearchController& search = *_controller;
    const bool idle = !_config.isDialogMode && (search.searchText().isEmpty() || search.isBarcodeRead());
    if (idle) {
        if (_pages->currentWidget() != _idleField) {
            // The idle field starts with the search's text, which is empty by now: what was typed into it
            // before the search opened is not a scanner's prefix.
            const QSignalBlocker quiet(_idleField->field());
            _idleField->field()->setText(search.searchText());
            _pages->setCurrentWidget(_idleField);
            if (_resultField) {
                _resultField->deleteLater();
            }
        }
    } else if (_pages->currentWidget() != _resultPage || !_resultField) {
        _openResultLayout();
    }
    _instruction->setText(searchInstructionOf(search.searchOption()));
    _stateButton->setText(TicketStateFilterChoiceWidget::labelOf(search.ticketState()));
    const bool listed = !search.filteredTickets().empty();
    _tooManyResults->setVisible(!search.isBarcodeRead() && search.tooManyResults());
    _model->reload();
    _list->setVisible(!search.isBarcodeRead() && listed);
    const bool noResult =
        !search.isBarcodeRead() && !listed && !search.isSearching() && search.searchText().size() >= 2;
    _noResult->setVisible(noResult);
    _checkOnline->setVisible(noResult && search.externalCheckLevel() > 0);
}

QWidget* SearchTicketWidget::_makeCard(const Ticket& ticket) {
    TicketSearchDetailWidget::Config config;
    config.card = _controller->searchCard(ticket);
    config.currentSearch = _controller->searchText();
    config.withStatus = _controller->ticketState() != TicketState::allWithoutStatus;
    config.isDialogMode = _config.isDialogMode;
    if (!_config.isDialogMode) {
        config.onTicketSelected = [this](const Ticket& chosen, const std::string& barcode,
                                         const QString& text) {
            _controller->selectTicket(chosen, barcode, text);
        };
    }
    // The controller and the cards both belong to this widget: a card asks only while it is shown.
    auto load = [controller = _controller](std::string id, bool withStatus) {
        return controller->loadSearchCard(std::move(id), withStatus);
    };
    auto searchTextOfChoice = [controller = _controller](const QString& searchText) {
        return controller->searchTextOfChoice(searchText);
    };
    return new TicketSearchDetailWidget(std::move(config), std::move(load), std::move(searchTextOfChoice));
}

void SearchTicketWidget::_openSearchOptionPicker() {
    _openPicker(true, [this](std::function<void()> close) {
        return new TicketSearchFilterChoiceWidget(_controller->searchOption(),
                                                  [this, close](TicketSearchOptions option) {
                                                      close();
                                                      _controller->chooseSearchOption(option);
                                                  });
    });
}

void SearchTicketWidget::_openTicketStatePicker() {
    // A sheet in the dialog, which covers the window already; a centred dialog embedded.
    _openPicker(_config.isDialogMode, [this](std::function<void()> close) -> QWidget* {
        auto* chooser =
            new TicketStateFilterChoiceWidget(_controller->ticketState(), [this, close](TicketState state) {
                close();
                _controller->chooseTicketState(state);
            });
        if (_config.isDialogMode) {
            return chooser;
        }
        return new TicketStateFilterDialog(chooser, window());
    });
}

void SearchTicketWidget::_openPicker(bool asSheet,
                                     const std::function<QWidget*(std::function<void()> close)>& make) {
    auto* navigator = Navigator::of(this);
    if (!asSheet && !navigator) {
        return;
    }
    QPointer<OwnContainerCloser> closer = new OwnContainerCloser(this);
    QWidget* chooser = make([closer] {
        if (closer) {
            closer->close();
        }
    });
    closer->moveInto(chooser);
    if (asSheet) {
        // The sheet belongs to the window: it must go with this search (a barcode read closes the search
        // dialog under it), so that no late choice reaches a search that is gone.
        BottomSheet* sheet = BottomSheet::open(chooser, this);
        connect(this, &QObject::destroyed, sheet, &QDialog::reject);
    } else {
        navigator->openDialog(chooser, true);
    }
    if (const auto* options = chooser->findChild<QButtonGroup*>()) {
        ChoiceArrows::focusChosen(*options);
    }
}

void SearchTicketWidget::_onTapCheckTicketOnline() {
    if (_config.isDialogMode) {
        const QString text = _controller->searchText();
        ManualSearchDialog::closeWith(this, {text, text, std::nullopt});
        return;
    }
    _controller->checkOnline();
}

} // namespace quorvel
