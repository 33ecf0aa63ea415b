#pragma once

#include "core/domain/model/catalogue.h"
#include "core/domain/value_object/date_time.h"
#include "ui/common/dialog_frame_widget.h"
#include "ui/setup/gauge_widget.h"

#include <functional>

namespace quorvel {

class ResponsiveLayout;

// Asks whether to keep the configuration already on the device: the period, the chosen events (or shows, or
// "All events") and the gauge of entries, with Delete at the left and Keep at the right. The actions close
// the dialog themselves. The zone choice opens it so that a tap outside does not close it.
class ExistingConfigurationDialogWidget : public DialogFrameWidget {
    Q_OBJECT
public:
    ExistingConfigurationDialogWidget(const DateTime& start, const DateTime& end, EventList events,
                                      ShowList shows, bool byShow, bool allEvents,
                                      std::function<void()> onKeep, std::function<void()> onDelete,
                                      bool sameZone, GaugeWidget::Services gauge, QWidget* parent = nullptr);

    // The lines under "Events", in their order.
    QStringList listedLines() const;

private:
    QWidget* buildBody(bool mobile, QWidget* parent) const;
    QWidget* buildPeriodLine(QWidget* parent) const;
    QWidget* buildEventsSection(QWidget* parent) const;

    DateTime _start;
    DateTime _end;
    EventList _events;
    ShowList _shows;
    bool _byShow;
    bool _allEvents;
    GaugeWidget::Services _gauge;
    ResponsiveLayout* _body = nullptr;
};

} // namespace quorvel
