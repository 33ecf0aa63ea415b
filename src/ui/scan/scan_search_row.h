#pragma once

#include "core/application/service/manual_search_controller.h"

#include <QPointer>
#include <QString>
#include <QWidget>

class QPushButton;

namespace quorvel {

class CommonSearchFilterWidget;
class ScanSession;
class SearchTicketWidget;
struct ScanState;

// The desktop scan screen's search row: the search bar, whose idle field is the scan field, and the button
// that brings the last search back.
class ScanSearchRow : public QWidget {
    Q_OBJECT
public:
    static constexpr int idleHeight = 95;
    // A barcode typed or a ticket picked goes to `session` as a scan of its own.
    ScanSearchRow(ScanSession& session, ManualSearchController::Services search, bool disabled,
                  QWidget* parent = nullptr);

    SearchTicketWidget* searchBar() const { return _searchBar; }
    CommonSearchFilterWidget* scanField() const;
    // While the manual search is open its list takes the result area's place, and the last search is not
    // offered; a blocking survey holds the button too.
    void refresh(const ScanState& state, bool disabled);

private:
    void _restoreSearch();

    ScanSession& _session;
    QPointer<SearchTicketWidget> _searchBar;
    QPointer<QPushButton> _restoreButton;
    QString _currentSearchText;
};

} // namespace quorvel
