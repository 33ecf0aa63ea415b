#pragma once

#include "core/application/service/manual_search_controller.h"
#include "core/domain/model/ticket.h"

#include <QString>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace quorvel {

class SearchTicketWidget;

// What the search dialog closed with. Its scan button leaves every member empty, "Check online" gives the
// text as both barcode and search, a chosen card its barcode, the search text and its ticket. A dialog closed
// otherwise (a barcode read meanwhile) also leaves them empty.
struct ManualSearchDialogResult {
    std::optional<QString> barcode;
    std::optional<QString> currentSearch;
    std::optional<Ticket> ticket;
};

// The manual search of the mobile layout: a light grey page over the whole window that only its own actions
// close, each with its result; Escape closes it as its scan button does.
class ManualSearchDialog : public QWidget {
    Q_OBJECT
public:
    // See ManualSearchController::Callbacks::onHandChoiceDropped.
    ManualSearchDialog(const QString& initialSearch, ManualSearchController::Services services,
                       std::function<void()> onHandChoiceDropped, QWidget* parent = nullptr);

    // Filled when one of its actions closes it; read by the host once the dialog has closed.
    std::shared_ptr<const ManualSearchDialogResult> result() const { return _result; }
    SearchTicketWidget* search() const { return _search; }

    // Closes the search dialog that holds `inside` with this result; false when it is in none.
    static bool closeWith(const QWidget* inside, ManualSearchDialogResult result);

    // The window: the overlay that holds the dialog covers it.
    QSize sizeHint() const override;

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void _finish(ManualSearchDialogResult result);

    std::shared_ptr<ManualSearchDialogResult> _result = std::make_shared<ManualSearchDialogResult>();
    SearchTicketWidget* _search;
    bool _finished = false;
};

} // namespace quorvel
