#pragma once

#include "core/domain/repository/repository_interfaces.h"
#include "core/platform/clock.h"
#include "core/application/service/survey_log_entry.h"

#include <qcoro/qcorotask.h>

#include <memory>
#include <vector>

namespace quorvel {

// Reads the newest survey answers recorded on the device as lines of the survey log. A failed reading
// gives an empty log.
class SurveyHistoryLoader {
public:
    SurveyHistoryLoader(std::shared_ptr<BarcodeAuditRepositoryInterface> stamps,
                        std::shared_ptr<const Clock> clock);

    // The most lines the log shows.
    static constexpr std::int64_t limit = 50;

    QCoro::Task<std::vector<SurveyLogEntry>> load();
    // The lines of stored answers, newest first as read.
    std::vector<SurveyLogEntry> entriesOf(const std::vector<BarcodeAudit>& rows) const;

private:
    std::shared_ptr<BarcodeAuditRepositoryInterface> _stamps;
    std::shared_ptr<const Clock> _clock;
};

} // namespace quorvel
