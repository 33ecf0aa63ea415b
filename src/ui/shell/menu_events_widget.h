#pragma once

#include "core/application/service/config_resume.h"
#include "core/domain/model/catalogue.h"

#include <QFrame>

#include <qcoro/qcorotask.h>

#include <memory>
#include <vector>

class QLabel;
class QVBoxLayout;

namespace quorvel {

class EventRepositoryInterface;
class MenuCardIconButton;
class SettingsManager;
class ShowRepositoryInterface;
class ZoneEventRepositoryInterface;

// The chosen events (or shows, when the download is by show) with their count. With the load flag it reads
// them from the local database after its first frame and a tap folds or unfolds the list; without it the
// list stays empty and a tap opens the event choice. Externally checked entries come last.
class MenuEventsWidget : public QFrame {
    Q_OBJECT
public:
    // The chosen events, their zone events and shows as the download stored them, and the settings that tell
    // whether it was by show.
    struct Services {
        std::shared_ptr<EventRepositoryInterface> localEvents;
        std::shared_ptr<ZoneEventRepositoryInterface> localZoneEvents;
        std::shared_ptr<ShowRepositoryInterface> localShows;
        std::shared_ptr<SettingsManager> settings;
    };

    MenuEventsWidget(Services services, bool loadFlag, QWidget* parent = nullptr);
    // The list already read: shown as given, a tap folds or unfolds it.
    explicit MenuEventsWidget(ChosenEvents chosen, QWidget* parent = nullptr);
    ~MenuEventsWidget() override;

    const std::vector<Event>& events() const { return _events; }
    const std::vector<Show>& shows() const { return _shows; }
    bool isExpanded() const { return _expanded; }
    bool isByShow() const { return _byShow; }

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    MenuEventsWidget(bool loadFlag, bool byShow, QWidget* parent);
    QCoro::Task<> _loadSelectedEvents();
    QCoro::Task<> _loadSelectedShows();
    ChosenEventsStores _chosenEventsStores() const;
    void _onTap();
    void rebuild();

    Services _services;
    bool _loadFlag;
    std::vector<Event> _events;
    std::vector<Show> _shows;
    bool _expanded = true;
    bool _byShow;
    QLabel* _count;
    MenuCardIconButton* _button;
    QWidget* _list;
    QVBoxLayout* _listLayout;
};

} // namespace quorvel
