#pragma once

// The server repositories that only page and count their resource.

#include "core/domain/repository/repository_interfaces.h"
#include "infrastructure/http_client/repository/abstract_repository.h"

namespace quorvel::api {

class SurveyRepository final : public ListRepository<Survey, SurveyRepositoryInterface> {
public:
    explicit SurveyRepository(std::shared_ptr<AccessControlApiClientInterface> client)
        : ListRepository(std::move(client), "/api/surveys", &Survey::fromJson) {}
};

class ZoneRuleRepository final : public ListRepository<ZoneRule, ZoneRuleRepositoryInterface> {
public:
    explicit ZoneRuleRepository(std::shared_ptr<AccessControlApiClientInterface> client)
        : ListRepository(std::move(client), "/api/zone_rules", &ZoneRule::fromJson) {}
};

} // namespace quorvel::api
