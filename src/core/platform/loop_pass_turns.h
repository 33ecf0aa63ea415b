#pragma once

#include <coroutine>
#include <cstddef>
#include <deque>

namespace quorvel {

// Hands out turns on the calling thread's event loop, one per pass, in the order they were asked for. Work
// that takes a few milliseconds a piece (a page of a download written to the database) takes a turn before
// each piece, so that several such pieces finishing at once never hold the window up for more than one of
// them.
class LoopPassTurns {
public:
    class Turn {
    public:
        explicit Turn(LoopPassTurns& turns) : _turns(turns) {}
        bool await_ready() const noexcept { return false; }
        void await_suspend(std::coroutine_handle<> waiting) { _turns.enqueue(waiting); }
        void await_resume() const noexcept {}

    private:
        LoopPassTurns& _turns;
    };

    // The turns of the calling thread, which must run a Qt event loop.
    static LoopPassTurns& ofThisThread();

    // Completes in a later pass of the event loop, once the turns asked for before it are over.
    Turn next() { return Turn(*this); }
    // How many wait for their turn.
    std::size_t waiting() const { return _waiting.size(); }

    LoopPassTurns();
    ~LoopPassTurns();
    LoopPassTurns(const LoopPassTurns&) = delete;
    LoopPassTurns& operator=(const LoopPassTurns&) = delete;

private:
    void enqueue(std::coroutine_handle<> waiting);
    void post();
    void resumeOne();

    std::deque<std::coroutine_handle<>> _waiting;
    bool _posted = false;
    class Pump;
    Pump* _pump;
};

} // namespace quorvel
