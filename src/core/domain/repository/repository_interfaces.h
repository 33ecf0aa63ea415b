#pragma once

// The repository interface of each kind of entity. Layers implement them under an instance name of the
// service locator: "accessControlApi" (server), "database" and "keyValue".

#include "core/domain/model/survey.h"
#include "core/domain/model/user.h"
#include "core/domain/model/zone_rule.h"
#include "core/domain/repository/repository_interface.h"

namespace quorvel {

class UserRepositoryInterface : public RepositoryInterface<User> {};
class TokenRepositoryInterface : public RepositoryInterface<Token> {};
class DeviceRepositoryInterface : public RepositoryInterface<Device> {};
class SurveyRepositoryInterface : public RepositoryInterface<Survey> {};
class ZoneRuleRepositoryInterface : public RepositoryInterface<ZoneRule> {};

} // namespace quorvel
