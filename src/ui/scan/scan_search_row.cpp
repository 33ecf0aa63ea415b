/*
 * Links the search bar to the scan session: each event of the bar becomes a call on the session,
 * and the session's state comes back through refresh, which sizes the row and sets the restore
 * button. The session is held by reference and used by the callbacks, so it must outlive the row.
 */
#include "ui/scan/scan_search_row.h"

#include "core/application/scan/scan_request.h"
#include "core/application/scan/scan_session.h"
#include "core/platform/log.h"
#include "ui/common/common_search_filter_widget.h"
#include "ui/scan/search_ticket_widget.h"

#include <QBoxLayout>
#include <QHBoxLayout>
#include <QIcon>
#include <QPushButton>

namespace quorvel {

ScanSearchRow::ScanSearchRow(ScanSession& session, ManualSearchController::Services search, bool disabled,
                             QWidget* parent)
    : QWidget(parent), _session(session) {
    setObjectName(QStringLiteral("scanSearchRow"));
    auto* line = new QHBoxLayout(this);
    line->setContentsMargins(0, 0, 0, 0);
    SearchTicketWidget::Config config;
    config.disabled = disabled;
    config.onBarcodeRead = [this](const QString& barcode) {
        _session.scan(ScanRequest::typed(barcode.toStdString()));
    };
    config.onManualSearching = [this](bool open) { _session.onManualSearching(open); };
    // The remembered text is dropped before the scan starts, as the pick ends that search.
    config.onTicketSelected = [this](const Ticket& ticket, const std::string& barcode, const QString& text) {
        _currentSearchText.clear();
        _session.scan(ScanRequest::picked(ticket, barcode, text.toStdString()));
    };
    config.onClearSearch = [this] { _session.onClearSearch(); };
    config.onHandChoiceDropped = [this] { _session.onSearchDroppedHandChoice(); };
    _searchBar = new SearchTicketWidget(std::move(config), std::move(search), this);
    line->addWidget(_searchBar, 1);
    auto* restore = new QPushButton(this);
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
    connect(restore, &QPushButton::clicked, this, [this] { _restoreSearch(); });
    line->addWidget(restore);
    _restoreButton = restore;
    setFixedHeight(idleHeight);
}

// Null once the search bar has been destroyed, so callers have to check.
CommonSearchFilterWidget* ScanSearchRow::scanField() const {
    return _searchBar ? _searchBar->idleField() : nullptr;
}

// The row needs a parent by now, since its layout is looked up below.
void ScanSearchRow::refresh(const ScanState& state, bool disabled) {
    _searchBar->setDisabled(disabled);
    if (state.scan.isManualSearching) {
        // setFixedHeight pins both the minimum and the maximum, so both are set here to let the
        // row grow from 95 upwards.
        setMinimumHeight(idleHeight);
        setMaximumHeight(QWIDGETSIZE_MAX);
    } else {
        setFixedHeight(idleHeight);
    }
    if (auto* column = qobject_cast<QBoxLayout*>(parentWidget()->layout())) {
        // The stretch factor gives the open search the column's spare height, and 0 hands it back
        // on closing. A parent laid out by something other than a box layout is left as it is.
        column->setStretchFactor(this, state.scan.isManualSearching ? 1 : 0);
    }
    _restoreButton->setVisible(!state.scan.isManualSearching);
    // Follows the blocking survey alone; `disabled` acts on the search bar only.
    _restoreButton->setEnabled(!state.isBlockingSurveyActive());
}

// The session holds the last search; its text is copied here, then put into the bar as if it came
// from outside.
void ScanSearchRow::_restoreSearch() {
    log::i("_currentSearchText=" + _currentSearchText.toStdString() +
           ", _previousSearch=" + _session.previousSearch());
    _currentSearchText = QString::fromStdString(_session.previousSearch());
    _searchBar->setExternalSearch(_currentSearchText);
}

} // namespace quorvel
