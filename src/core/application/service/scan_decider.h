#pragma once

#include <cstdint>

namespace quorvel {

class ScanStampWriter;
class ScanSurveyFlow;
struct ScanRoad;

// What the decision of the ticket on display asks to be written.
struct ScanStampDecision {
    bool needToStamp = false;
    std::int64_t type = 0;
};

// Decides the ticket on display (or a survey answer alone) for the chosen gate and the settings, and hands
// the stamp it asks for to the writer, or to the survey check before an entry.
class ScanDecider {
public:
    ScanDecider(ScanRoad& road, ScanStampWriter& writer, ScanSurveyFlow& surveyFlow)
        : _road(road), _writer(writer), _surveyFlow(surveyFlow) {}

    // Decides and shows; writes nothing.
    ScanStampDecision decideAndShow(bool forceStamp = false);
    // Decides again, without showing: what a blocking survey found holds.
    ScanStampDecision decide(bool forceStamp);
    // Writes the stamp the decision asked for, unless a survey holds the entry.
    void stamp(const ScanStampDecision& decision);

private:
    ScanRoad& _road;
    ScanStampWriter& _writer;
    ScanSurveyFlow& _surveyFlow;
};

} // namespace quorvel
