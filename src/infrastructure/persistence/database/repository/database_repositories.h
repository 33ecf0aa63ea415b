#pragma once

#include "core/platform/service_locator.h"

#include <memory>

namespace quorvel {

class MyDatabase;

namespace db {

// The instance name of the database layer in the service locator.
inline constexpr const char* instanceName = "database";

// Registers every database repository as a factory under its interface and the instance name "database":
// each lookup builds a new repository on the one database of the process.
void registerDatabaseRepositories(ServiceLocator& locator, std::shared_ptr<MyDatabase> database);

} // namespace db
} // namespace quorvel
