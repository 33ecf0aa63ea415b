#pragma once

#include "core/domain/enum/result_display_stamp_status.h"
#include "core/domain/enum/result_display_status.h"
#include "core/domain/model/survey.h"
#include "core/domain/model/ticket.h"
#include "core/domain/model/user.h"

#include <QWidget>

#include <memory>
#include <optional>

class QLabel;

namespace quorvel {

class Clock;
class ResultIconWidget;
class ScanTicketManager;
class SettingsManager;

// The header of the result panel: a white pill with the verdict's icon, its title and the reason.
class ScanStatusWidget : public QWidget {
    Q_OBJECT
public:
    struct Config {
        const Ticket* ticket = nullptr;
        const SurveyOption* surveyOption = nullptr;
        const Device* device = nullptr;
        ResultDisplayStampStatus displayStampStatusResult = ResultDisplayStampStatus::unknown;
        bool isBlockingSurveyActive = false;
        bool offlineEntryValidated = false;
    };

    ScanStatusWidget(std::shared_ptr<ScanTicketManager> scanTicketManager,
                     std::shared_ptr<SettingsManager> settings, std::shared_ptr<Clock> clock,
                     QWidget* parent = nullptr);

    void setConfig(const Config& config);
    QColor statusColor() const { return _color; }

    // The verdict the header reads: a survey answer has its own, unless a rule is still to be chosen.
    static std::optional<ResultDisplayStatus> headerVerdict(const Ticket* ticket, const SurveyOption* option,
                                                            const ScanTicketManager& manager);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::shared_ptr<ScanTicketManager> _scanTicketManager;
    std::shared_ptr<SettingsManager> _settings;
    std::shared_ptr<Clock> _clock;
    ResultIconWidget* _icon;
    QLabel* _title;
    QLabel* _detail;
    QColor _color;
};

} // namespace quorvel
