#pragma once

namespace quorvel {

// The outcome of the last stamp written on the scan screen; unknown until one is written.
enum class ResultDisplayStampStatus { unknown, valid, notValid };

} // namespace quorvel
