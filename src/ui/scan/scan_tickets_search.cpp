// The scan screen's side of the manual search: its search row and what the search hands back.
#include "ui/scan/scan_tickets_screen.h"

#include "core/platform/log.h"
#include "ui/common/common_search_filter_widget.h"
#include "ui/config/settings_manager.h"
#include "ui/scan/manual_search_dialog.h"
#include "ui/scan/manual_search_widget.h"

#include <QHBoxLayout>
#include <QIcon>
#include <QLineEdit>
#include <QPushButton>

namespace quorvel {

QWidget* ScanTicketsScreen::_buildSearchRow(QWidget* parent) {
    auto* row = new QWidget(parent);
    row->setObjectName(QStringLiteral("scanSearchRow"));
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(0, 0, 0, 0);
    SearchTicketWidget::Config config;
    config.disabled = _isBlocked();
    config.onBarcodeRead = [this](const QString& barcode) { _onTypedBarcodeRead(barcode); };
    config.onManualSearching = [this](bool open) { _onManualSearching(open); };
    config.onTicketSelected = [this](const Ticket& ticket, const std::string& barcode, const QString& text) {
        auto selecting = _onTicketSelectedWithSurveyAnalysis(ticket, barcode, text);
    };
    config.onClearSearch = [this] { _onClearSearch(); };
    _searchBar =
        new SearchTicketWidget(std::move(config), ManualSearchController::Services::fromLocator(), row);
    _scanField = _searchBar->idleField();
    _scanField->field()->installEventFilter(this);
    line->addWidget(_searchBar, 1);
    auto* restore = new QPushButton(row);
    restore->setObjectName(QStringLiteral("restoreSearchButton"));
    restore->setIcon(QIcon(QStringLiteral(":/assets/icones/restore.svg")));
    restore->setIconSize(QSize(32, 32));
    restore->setFixedWidth(80);
    restore->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
    restore->setFocusPolicy(Qt::NoFocus);
    restore->setStyleSheet(
        QStringLiteral("QPushButton { background: #EEEEEE; border: none; border-radius: 6px; }"
                       "QPushButton:disabled { background: #F7F7F7; }"));
    connect(restore, &QPushButton::clicked, this, [this] { _onRestoreSearch(); });
    line->addWidget(restore);
    _restoreSearchButton = restore;
    row->setFixedHeight(95);
    _searchRow = row;
    return row;
}

void ScanTicketsScreen::_onTypedBarcodeRead(const QString& barcode) {
    // A typed barcode is no hand choice: an earlier choice's barcode must not keep it from automatic
    // stamping.
    if (!_settings->getManualBarcodeOverride().empty()) {
        _settings->setManualBarcodeOverride("");
    }
    _onBarcodeRead(barcode);
}

void ScanTicketsScreen::_onTapSearchTickets() {
    auto* dialog = new ManualSearchDialog(_previousSearch, ManualSearchController::Services::fromLocator());
    // Read once the dialog has closed, however it closed.
    const auto result = dialog->result();
    QPointer<ScanTicketsScreen> self(this);
    _isDialogShowing = true;
    _openDialog(dialog, false, [self, result] {
        if (self) {
            self->_onSearchDialogClosed(*result);
        }
    });
}

void ScanTicketsScreen::_onSearchDialogClosed(const ManualSearchDialogResult& result) {
    _isDialogShowing = false;
    _previousSearch = result.currentSearch.value_or(QString());
    const QString barcode = result.barcode.value_or(QString());
    if (result.ticket && !barcode.isEmpty() && _isSearchTicket) {
        // One lookup at a time: a pick while one waits is refused as a barcode is, and leaves no hand choice
        // behind for the next scan.
        if (_settings->getManualBarcodeOverride() == barcode.toStdString()) {
            _settings->setManualBarcodeOverride("");
        }
        _warnSearchPending("_onTapSearchTickets");
    } else if (result.ticket && !barcode.isEmpty()) {
        auto selecting =
            _onTicketSelectedWithSurveyAnalysis(*result.ticket, barcode.toStdString(), _previousSearch);
    } else if (!barcode.isEmpty()) {
        log::i("_onTapSearchTickets scan SCREEN : " + barcode.toStdString());
        _onTypedBarcodeRead(barcode);
    }
    _refresh();
}

void ScanTicketsScreen::_onManualSearching(bool open) {
    _isManualSearching = open;
    if (open) {
        _surveyOptionChosen = nullptr;
    }
    _refresh();
}

void ScanTicketsScreen::_onClearSearch() {
    _isManualSearching = false;
    _currentTicket.reset();
    _surveyOptionChosen = nullptr;
    _isStartingScreen = true;
    _isOlderSubscription = false;
    _refresh();
}

void ScanTicketsScreen::_onRestoreSearch() {
    log::i("_currentSearchText=" + _currentSearchText.toStdString() +
           ", _previousSearch=" + _previousSearch.toStdString());
    _currentSearchText = _previousSearch;
    if (_searchBar) {
        _searchBar->setExternalSearch(_currentSearchText);
    }
}

} // namespace quorvel
