#pragma once

#include "core/domain/model/ticket.h"

#include <QFrame>
#include <QString>

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <string>

class QLabel;

namespace quorvel {

class ScanTicketManager;
class SettingsManager;

// One result card of the manual search: the person, the mail and the barcodes of a ticket, its status as a
// stripe along its left edge. It loads its ticket again from the database once it is first shown; a tap
// chooses the ticket.
class TicketSearchDetailWidget : public QFrame {
    Q_OBJECT
public:
    using OnTicketSelected =
        std::function<void(const Ticket& ticket, const std::string& barcode, const QString& searchText)>;

    struct Config {
        Ticket ticket;
        QString currentSearch;
        // Load the whole ticket and decide its status (off for the "without status" filter).
        bool withStatus = true;
        // The search is the mobile dialog: a tap closes it with the choice.
        bool isDialogMode = false;
        // Absent in dialog mode.
        OnTicketSelected onTicketSelected;
    };

    TicketSearchDetailWidget(Config config, ScanTicketManager& manager, SettingsManager& settings,
                             QWidget* parent = nullptr);
    ~TicketSearchDetailWidget() override;

    const Ticket& ticket() const { return _ticket; }
    bool isLoaded() const { return _loaded; }

protected:
    void showEvent(QShowEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QCoro::Task<> _load();
    void _redraw();
    void _onTap();

    Config _config;
    ScanTicketManager& _manager;
    SettingsManager& _settings;
    Ticket _ticket;
    QString _currentSearch;
    bool _loadStarted = false;
    bool _loaded = false;
    std::shared_ptr<bool> _alive = std::make_shared<bool>(true);
    QLabel* _name;
    QLabel* _mail;
    QLabel* _barcodes;
};

} // namespace quorvel
