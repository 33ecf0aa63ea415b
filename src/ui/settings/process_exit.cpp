/*
 * Implements the exit by asking Qt's main event loop to return with the code, behind the abstract
 * interface.
 */
#include "ui/settings/process_exit.h"

#include <QCoreApplication>

namespace quorvel {

namespace {

class EventLoopExit final : public ProcessExit {
public:
    void exit(int code) override { QCoreApplication::exit(code); }
};

} // namespace

std::shared_ptr<ProcessExit> ProcessExit::eventLoopExit() {
    return std::make_shared<EventLoopExit>();
}

} // namespace quorvel
