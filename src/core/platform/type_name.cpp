/*
 * Turns type information and caught exceptions into text for messages, with a fallback where no
 * readable text can be had.
 */
#include "core/platform/type_name.h"

#include <cstdlib>
#include <cxxabi.h>

namespace quorvel {

std::string typeName(const std::type_info& type) {
    int status = 0;
    char* demangled = abi::__cxa_demangle(type.name(), nullptr, nullptr, &status);
    std::string name = status == 0 && demangled ? demangled : type.name();
    // The demangler allocates its result with malloc, so it is freed here, after the copy into the
    // string; freeing null does nothing.
    std::free(demangled);
    return name;
}

std::string errorTypeName(const std::exception_ptr& error) {
    try {
        // Rethrowing a null exception_ptr is undefined, so a null error skips to "unknown".
        if (error) {
            std::rethrow_exception(error);
        }
    } catch (const std::exception& e) {
        // Through the reference, typeid gives the thrown object's own class, not std::exception.
        return typeName(typeid(e));
    } catch (...) {
    }
    return "unknown";
}

std::string errorText(const std::exception_ptr& error) {
    try {
        if (error) {
            std::rethrow_exception(error);
        }
    } catch (const std::exception& e) {
        return e.what();
    } catch (...) {
    }
    return {};
}

} // namespace quorvel
