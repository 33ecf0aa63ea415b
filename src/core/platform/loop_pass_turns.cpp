#include "core/platform/loop_pass_turns.h"

#include <QMetaObject>
#include <QObject>

namespace quorvel {

// Receives the posted calls in the thread it was made in. A call posted while the loop delivers its posted
// events is delivered in the next pass, which is what spreads the turns.
class LoopPassTurns::Pump final : public QObject {};

LoopPassTurns& LoopPassTurns::ofThisThread() {
    thread_local LoopPassTurns turns;
    return turns;
}

LoopPassTurns::LoopPassTurns() : _pump(new Pump) {}

LoopPassTurns::~LoopPassTurns() {
    // Waiting coroutines are left suspended: the thread is ending and nothing would run them.
    delete _pump;
}

void LoopPassTurns::enqueue(std::coroutine_handle<> waiting) {
    _waiting.push_back(waiting);
    post();
}

void LoopPassTurns::post() {
    if (_posted) {
        return;
    }
    _posted = true;
    QMetaObject::invokeMethod(
        _pump, [this] { resumeOne(); }, Qt::QueuedConnection);
}

void LoopPassTurns::resumeOne() {
    _posted = false;
    if (_waiting.empty()) {
        return;
    }
    const std::coroutine_handle<> next = _waiting.front();
    _waiting.pop_front();
    // The next turn is asked for before this one runs, so that it falls in the next pass whatever this one
    // awaits.
    if (!_waiting.empty()) {
        post();
    }
    next.resume();
}

} // namespace quorvel
