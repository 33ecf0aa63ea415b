#pragma once

#include <exception>
#include <string>
#include <typeinfo>

namespace quorvel {

// The readable name of a type, as the compiler spells it in source ("quorvel::ApiError").
std::string typeName(const std::type_info& type);

// The readable name of the error's type, for log lines; "unknown" for what is not a std::exception.
std::string errorTypeName(const std::exception_ptr& error);

// The error's text; "" when it is not a std::exception.
std::string errorText(const std::exception_ptr& error);

} // namespace quorvel
