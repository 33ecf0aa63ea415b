#pragma once

#include <memory>

namespace quorvel {

// Ends the program with an exit code through the normal quit of the event loop, so that the database's and
// the log's last writes complete. Tests register their own in the locator.
class ProcessExit {
public:
    virtual ~ProcessExit() = default;
    virtual void exit(int code) = 0;

    // The one registered in the locator, else the event loop's quit.
    static std::shared_ptr<ProcessExit> lookUp();
    // The quit of the event loop.
    static std::shared_ptr<ProcessExit> eventLoopExit();
};

} // namespace quorvel
