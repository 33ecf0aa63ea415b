#pragma once

#include "core/domain/enum/survey_status_text.h"
#include "ui/l10n/s.h"

#include <QString>

namespace quorvel {

// The status title of the result panel while a survey is involved, in the messages' locale.
QString surveyStatusText(const S& s, SurveyStatusText text);

} // namespace quorvel
