#pragma once

#include "core/application/service/manual_search_controller.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <string>

class QBoxLayout;
class QKeyEvent;
class QLabel;
class QStackedLayout;

namespace quorvel {

class CommonSearchFilterWidget;
class MainActionButtonWidget;
class TicketSearchFilterWidget;
class TicketSearchListModel;
class TicketSearchListView;

// The scan screen's search bar. Idle, one field that keyboard scanners type into: a text ended by Enter goes
// to the scan road as a barcode, a text typed without Enter becomes a search. Searching, the instruction of
// the option, the search field, the filter row and the result cards of the found tickets. In dialog mode (the
// mobile layout's search dialog) it shows the results only, with a scan button before the field, and its
// actions close the dialog with their result instead of calling the host.
class SearchTicketWidget : public QWidget {
    Q_OBJECT
public:
    // What the host gives; each callback may be absent.
    struct Config {
        bool isDialogMode = false;
        // The search text to start from; dialog mode only.
        QString initialSearch;
        bool disabled = false;
        std::function<void(const QString& barcode)> onBarcodeRead;
        std::function<void(bool searching)> onManualSearching;
        std::function<void(const Ticket& ticket, const std::string& barcode, const QString& searchText)>
            onTicketSelected;
        std::function<void()> onClearSearch;
        // See ManualSearchController::Callbacks::onHandChoiceDropped.
        std::function<void()> onHandChoiceDropped;
    };

    SearchTicketWidget(Config config, ManualSearchController::Services services, QWidget* parent = nullptr);
    ~SearchTicketWidget() override;

    // The host is busy: every input is ignored and the idle field is dimmed.
    void setDisabled(bool disabled);
    // A search text pushed by the host; the same text twice runs once.
    void setExternalSearch(const QString& text);

    // The idle field, which the scan screen watches as its scan field; none in dialog mode.
    CommonSearchFilterWidget* idleField() const { return _idleField; }
    ManualSearchController& controller() const { return *_controller; }
    bool isResultLayoutShown() const;

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void _redraw();
    void _openResultLayout();
    // Back to the scan field, the scan on display as it was.
    void _leaveResultLayout();
    // Scrolls the scroll areas around the search until `control` is in sight.
    void _bringIntoView(QWidget& control);
    void _openSearchOptionPicker();
    void _openTicketStatePicker();
    void _onTapCheckTicketOnline();
    // Opens the picker `make` builds (given what closes it) in a bottom sheet or a centred dialog.
    void _openPicker(bool asSheet, const std::function<QWidget*(std::function<void()> close)>& make);
    QWidget* _makeCard(const Ticket& ticket);

    Config _config;
    ManualSearchController* _controller;
    QString _externalSearch;
    bool _externalSearchGiven = false;

    QStackedLayout* _pages = nullptr;
    CommonSearchFilterWidget* _idleField = nullptr;
    QWidget* _resultPage = nullptr;
    QLabel* _instruction = nullptr;
    QBoxLayout* _fieldSlot = nullptr;
    QPointer<CommonSearchFilterWidget> _resultField;
    TicketSearchFilterWidget* _stateButton = nullptr;
    QLabel* _tooManyResults = nullptr;
    TicketSearchListModel* _model = nullptr;
    TicketSearchListView* _list = nullptr;
    QLabel* _noResult = nullptr;
    MainActionButtonWidget* _checkOnline = nullptr;
};

} // namespace quorvel
