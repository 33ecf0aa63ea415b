#pragma once

namespace quorvel {

// Whether a ticket's entry waits for a survey answer.
enum class BlockingSurveyMode { none, optional, complete };

} // namespace quorvel
