/*
 * Holds the locator's parts that need no template: the shared instance and the text of the error
 * thrown by a failed get().
 */
#include "core/platform/service_locator.h"

#include "core/platform/type_name.h"

namespace quorvel {

ServiceLocator& ServiceLocator::instance() {
    static ServiceLocator locator;
    return locator;
}

std::string ServiceLocator::typeName(const std::type_info& type) {
    return quorvel::typeName(type);
}

std::string ServiceLocator::notFoundMessage(const std::string& type, const std::string& name) {
    // An empty name means the unnamed registration, so the message leaves it out.
    if (name.empty())
        return "No service registered for type " + type;
    return "No service registered for type " + type + " with instance name \"" + name + "\"";
}

} // namespace quorvel
