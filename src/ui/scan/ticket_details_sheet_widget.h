#pragma once

#include "core/domain/model/catalogue.h"
#include "core/domain/model/ticket.h"
#include "core/domain/model/user.h"

#include <QWidget>

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>

class QLabel;
class QVBoxLayout;

namespace quorvel {

class GateRepositoryInterface;
class ScanTicketManager;
class SettingsManager;
class StyledActionButton;
class TicketDetailWidget;

// Everything the device knows of one ticket, section by section, with the history of its stamps. It reads
// the ticket again (unless the server answered for it) and the gates once, after its first frame, and does
// not follow later changes.
class ScanTicketAllDetailsWidget : public QWidget {
    Q_OBJECT
public:
    struct Services {
        std::shared_ptr<ScanTicketManager> scanTicketManager;
        // The gates the ticket may pass, as downloaded.
        std::shared_ptr<GateRepositoryInterface> localGates;
        // The linked tickets' cards colour their status by it.
        std::shared_ptr<SettingsManager> settings;
    };
    struct Config {
        Ticket ticket;
        std::optional<Device> device;
        std::function<void()> onMarkDown;
        std::function<void(const Ticket&)> onSelectTicket;
        bool authorizeMarkDown = false;
        // The sheet's own header (a grab bar and the title) on the mobile layout.
        bool mobile = false;
    };

    ScanTicketAllDetailsWidget(Services services, Config config, QWidget* parent = nullptr);

    bool isLoaded() const { return _loaded; }
    bool isMarkDownDisplayed() const { return _isMarkDownDisplayed; }
    const Ticket& ticket() const { return _ticket; }

signals:
    void loaded();

private:
    QCoro::Task<> _load();
    void _rebuild();
    void _addTextSection(const QString& title, const QString& text, bool html = false);
    QList<QWidget*> getGateList() const;
    QList<QWidget*> getBarcodeAuditList();

    Config _config;
    Ticket _ticket;
    bool _loaded = false;
    bool _found = true;
    bool _isMarkDownDisplayed = false;
    std::vector<Gate> _gates;
    Services _services;
    QWidget* _list;
    QVBoxLayout* _sections;
    TicketDetailWidget* _history;
    StyledActionButton* _markDown;
};

} // namespace quorvel
