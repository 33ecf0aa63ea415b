#pragma once

#include <chrono>
#include <functional>
#include <memory>

namespace quorvel {

class Timer;
class TimerSource;

namespace db {

// Runs the search index's catch-up on the logic thread once the ticket writes pause, one short step per
// turn of the event loop, so neither a download's pages nor the window wait for it.
class SearchIndexCatchUp {
public:
    // Indexes a few more rows; true while rows remain.
    using Step = std::function<bool()>;
    // How long the writes must have paused before the first step.
    static constexpr std::chrono::milliseconds quietDelay{1000};

    explicit SearchIndexCatchUp(Step step);
    ~SearchIndexCatchUp();
    SearchIndexCatchUp(const SearchIndexCatchUp&) = delete;
    SearchIndexCatchUp& operator=(const SearchIndexCatchUp&) = delete;

    // Tests give virtual time; the event loop's timers otherwise.
    void setTimerSource(std::shared_ptr<TimerSource> timers);
    // Rows were written: the steps start after a pause in the writes, or start again after one.
    void schedule();
    bool isScheduled() const;

private:
    void _runStep();
    bool _ready();

    Step _step;
    std::shared_ptr<TimerSource> _timers;
    std::unique_ptr<Timer> _timer;
};

} // namespace db
} // namespace quorvel
