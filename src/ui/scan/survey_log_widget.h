#pragma once

#include "core/application/service/survey_log_entry.h"

#include <QWidget>

#include <optional>
#include <vector>

namespace quorvel {

// The survey log: the last answers recorded on the device, or, while a blocking survey waits, the request
// to answer it. objectNames: surveyLog, surveyLogTitle, surveyLogBlocking, surveyLogEmpty, surveyLogEntry
// (each line, whose labels are surveyLogEntryName, surveyLogEntryResponse, surveyLogEntryTime).
class SurveyLogWidget : public QWidget {
    Q_OBJECT
public:
    SurveyLogWidget(std::vector<SurveyLogEntry> entries, std::optional<SurveyLogEntry> pending,
                    QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QWidget* _blockingMessage(qreal scale);
    QWidget* _entryRow(const SurveyLogEntry& entry, qreal scale);
};

} // namespace quorvel
