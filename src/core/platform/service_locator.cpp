#include "core/platform/service_locator.h"

#include <cstdlib>
#include <cxxabi.h>

namespace quorvel {

ServiceLocator& ServiceLocator::instance() {
    static ServiceLocator locator;
    return locator;
}

std::string ServiceLocator::typeName(const std::type_info& type) {
    int status = 0;
    char* demangled = abi::__cxa_demangle(type.name(), nullptr, nullptr, &status);
    std::string name = status == 0 && demangled ? demangled : type.name();
    std::free(demangled);
    return name;
}

std::string ServiceLocator::notFoundMessage(const std::string& type, const std::string& name) {
    if (name.empty())
        return "No service registered for type " + type;
    return "No service registered for type " + type + " with instance name \"" + name + "\"";
}

} // namespace quorvel
