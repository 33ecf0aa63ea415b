// The scan screen's side of the manual search: its search row and what the search hands back.
#include "ui/scan/scan_tickets_screen.h"

#include "core/application/persistence/settings_manager.h"
#include "core/application/service/scan_session.h"
#include "core/platform/log.h"
#include "ui/common/common_search_filter_widget.h"
#include "ui/scan/manual_search_dialog.h"
#include "ui/scan/search_ticket_widget.h"

#include <QHBoxLayout>
#include <QIcon>
#include <QLineEdit>
#include <QPushButton>

namespace quorvel {

// Builds the row the agent searches tickets in and hands what comes out of it to the scan session.
// Typed text and a picked ticket both end in the session's scan, as two kinds of request, while
// the search dialog reports through onSearchDialogClosed. The session keeps the previous search
// and the screen keeps _currentSearchText; the restore button copies the first into the second.
QWidget* ScanTicketsScreen::_buildSearchRow(QWidget* parent) {
    auto* row = new QWidget(parent);
    row->setObjectName(QStringLiteral("scanSearchRow"));
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(0, 0, 0, 0);
    SearchTicketWidget::Config config;
    // Taken once, when the row is built: a block or an open résumé that comes later does not pass
    // through this value.
    config.disabled = _session->isBlocked() || _isResumeExpanded;
    config.onBarcodeRead = [this](const QString& barcode) {
        _session->scan(ScanRequest::typed(barcode.toStdString()));
    };
    config.onManualSearching = [this](bool open) { _session->onManualSearching(open); };
    config.onTicketSelected = [this](const Ticket& ticket, const std::string& barcode, const QString& text) {
        _currentSearchText.clear();
        _session->scan(ScanRequest::picked(ticket, barcode, text.toStdString()));
    };
    config.onClearSearch = [this] { _session->onClearSearch(); };
    _searchBar = new SearchTicketWidget(std::move(config), _services.search, row);
    _scanField = _searchBar->idleField();
    // An event filter sees the events of the object it is installed on, not those of its children,
    // so the inner field and the widget around it each need one.
    _scanField->field()->installEventFilter(this);
    _scanField->installEventFilter(this);
    line->addWidget(_searchBar, 1);
    auto* restore = new QPushButton(row);
    restore->setObjectName(QStringLiteral("restoreSearchButton"));
    restore->setIcon(QIcon(QStringLiteral(":/assets/icones/restore.svg")));
    restore->setIconSize(QSize(32, 32));
    restore->setFixedWidth(80);
    restore->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
    // Reached by Tab; a tap leaves the focus in the scan field.
    restore->setFocusPolicy(Qt::TabFocus);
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

void ScanTicketsScreen::_onTapSearchTickets() {
    auto* dialog =
        new ManualSearchDialog(QString::fromStdString(_session->previousSearch()), _services.search);
    // Read once the dialog has closed, however it closed.
    const auto result = dialog->result();
    // The callback holds the result and a guarded pointer to the screen, not the dialog, because
    // it runs at closing. A barcode or search left unset reaches the session as an empty string.
    QPointer<ScanTicketsScreen> self(this);
    _openDialog(dialog, ScanDialogHold::scanField, false, [self, result] {
        if (self) {
            self->_session->onSearchDialogClosed(result->ticket,
                                                 result->barcode.value_or(QString()).toStdString(),
                                                 result->currentSearch.value_or(QString()).toStdString());
        }
    });
}

void ScanTicketsScreen::_onRestoreSearch() {
    log::i("_currentSearchText=" + _currentSearchText.toStdString() +
           ", _previousSearch=" + _session->previousSearch());
    // With a previous search of "A12" and a field emptied since, _currentSearchText becomes "A12"
    // again. The text is kept even when there is no search bar to show it.
    _currentSearchText = QString::fromStdString(_session->previousSearch());
    if (_searchBar) {
        _searchBar->setExternalSearch(_currentSearchText);
    }
}

} // namespace quorvel
