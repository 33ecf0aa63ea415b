#pragma once

#include "core/domain/enum/result_display_stamp_status.h"
#include "core/domain/model/survey.h"
#include "core/domain/model/ticket.h"
#include "core/domain/model/user.h"
#include "ui/scan/ticket_result_rules.h"

#include <QWidget>

#include <functional>
#include <memory>

namespace quorvel {

class Clock;
class ImageLoaderInterface;
class ResultColourBlock;
class ScanStatusWidget;
class ScanTicketManager;
class ScanTicketResumeWidget;
class ScanTicketTopDetailsListWidget;
class SettingsManager;
class StyledActionButton;

// The result panel of the current ticket: its résumé, then a block in the verdict's colour with the status
// header, the top details and at most one action, "Validate entry" or "Stamp". The panel only decides which
// action is offered; the scan screen runs it.
class ScanDisplayTicketWidget : public QWidget {
    Q_OBJECT
public:
    struct Services {
        std::shared_ptr<ScanTicketManager> scanTicketManager;
        std::shared_ptr<SettingsManager> settings;
        std::shared_ptr<Clock> clock;
        // None: the subscriber's photos are never fetched.
        std::shared_ptr<ImageLoaderInterface> photoLoader;
    };
    struct Actions {
        std::function<void()> onStamp;
        std::function<void()> onOpenDetails;
        std::function<void()> onValidateOfflineEntry;
    };
    struct Config {
        const Ticket* ticket = nullptr;
        const SurveyOption* surveyOption = nullptr;
        bool automaticStamp = false;
        bool isBlockingSurveyActive = false;
        bool offlineEntryValidationEnable = false;
        bool offlineEntryValidated = false;
        ResultDisplayStampStatus displayStampStatusResult = ResultDisplayStampStatus::unknown;
        const Device* device = nullptr;
    };

    ScanDisplayTicketWidget(Services services, Actions actions, QWidget* parent = nullptr);

    void setConfig(const Config& config);
    QColor statusColor() const { return _color; }
    ResultPanelButton button() const { return _button; }
    QWidget* colourBlock() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::shared_ptr<ScanTicketManager> _scanTicketManager;
    Actions _actions;
    QColor _color;
    ResultPanelButton _button = ResultPanelButton::none;
    QWidget* _card;
    ResultColourBlock* _block;
    ScanTicketResumeWidget* _resume;
    ScanStatusWidget* _header;
    ScanTicketTopDetailsListWidget* _details;
    QWidget* _buttonZone;
    StyledActionButton* _stamp;
    StyledActionButton* _validate;
};

} // namespace quorvel
