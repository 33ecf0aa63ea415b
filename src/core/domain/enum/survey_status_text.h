#pragma once

namespace quorvel {

// The status title the result panel shows while a survey is involved; the screen turns it into its text.
enum class SurveyStatusText {
    valid,
    surveyPending,
    proof,
    markedDown,
    canceled,
    notValid,
    allPassed,
    unknown
};

} // namespace quorvel
