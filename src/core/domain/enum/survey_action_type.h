#pragma once

namespace quorvel {

// What an answer does: `create` records an answer of its own besides the entry, `cancel` only qualifies the
// entry it goes with.
enum class SurveyActionType { create, cancel };

} // namespace quorvel
