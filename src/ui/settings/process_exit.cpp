#include "ui/settings/process_exit.h"

#include "core/platform/service_locator.h"

#include <QCoreApplication>

namespace quorvel {

namespace {

class EventLoopExit final : public ProcessExit {
public:
    void exit(int code) override { QCoreApplication::exit(code); }
};

} // namespace

std::shared_ptr<ProcessExit> ProcessExit::lookUp() {
    ServiceLocator& locator = ServiceLocator::instance();
    if (locator.isRegistered<ProcessExit>())
        return locator.get<ProcessExit>();
    return eventLoopExit();
}

std::shared_ptr<ProcessExit> ProcessExit::eventLoopExit() {
    return std::make_shared<EventLoopExit>();
}

} // namespace quorvel
