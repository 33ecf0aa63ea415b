#pragma once

#include <memory>

namespace quorvel {

// Ends the program with an exit code through the normal quit of the event loop, so that the database's and
// the log's last writes complete. The window hands it to its widgets; tests hand in their own.
class ProcessExit {
public:
    virtual ~ProcessExit() = default;
    virtual void exit(int code) = 0;

    // The quit of the event loop.
    static std::shared_ptr<ProcessExit> eventLoopExit();
};

} // namespace quorvel
