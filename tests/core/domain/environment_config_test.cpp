/*
 * Builds the environment table from a map of hosts by domain id, then checks its order, labels and
 * lookups. Lookups by id and by host match the exact text and come back empty otherwise. The
 * sample map supplies a host for each id the table declares, one of them with a path.
 */
#include "core/domain/model/environment_config.h"

#include <gtest/gtest.h>

namespace quorvel::test {
namespace {

std::map<std::string, std::string> sampleHosts() {
    std::map<std::string, std::string> hosts;
    for (const auto& id : EnvironmentConfig::domainIds())
        hosts[id] = id + ".example.invalid";
    // Replaces the generated host with one that has a path, so the lookups below can show that the
    // path is part of the host.
    hosts["ovr_korva_staging"] = "korva-staging.example.invalid/api";
    return hosts;
}

TEST(EnvironmentConfig, TableHoldsThreeEnvironmentsOfThreeDomainsInOrder) {
    const EnvironmentConfig config(sampleHosts());
    // Flattens both levels into one list, so a single comparison covers ids, labels, nesting and
    // order.
    std::vector<std::string> rows;
    for (const auto& environment : config.environments())
        for (const auto& domain : environment.domains)
            rows.push_back(environment.id + "/" + environment.label + "/" + domain.id + "/" + domain.label);
    EXPECT_EQ(rows,
              (std::vector<std::string>{
                  "production/Production/ovr_global_prod/Global",
                  "production/Production/ovr_korva_prod/KORVA", "production/Production/ovr_talis_prod/TALIS",
                  "staging/Staging/ovr_global_staging/Global", "staging/Staging/ovr_korva_staging/KORVA",
                  "staging/Staging/ovr_talis_staging/TALIS", "test/Test/ovr_global_test/Global",
                  "test/Test/ovr_korva_test/KORVA", "test/Test/ovr_talis_test/TALIS"}));
    // The default is the host of the first row, Global in production.
    EXPECT_EQ(config.defaultHost(), "ovr_global_prod.example.invalid");
}

TEST(EnvironmentConfig, LookupsAreExact) {
    const EnvironmentConfig config(sampleHosts());
    EXPECT_EQ(config.getEnvironmentById("production")->label, "Production");
    EXPECT_FALSE(config.getEnvironmentById("Production"));
    EXPECT_FALSE(config.getEnvironmentById(" production"));

    EXPECT_EQ(config.getDomainById("staging", "ovr_korva_staging")->host,
              "korva-staging.example.invalid/api");
    // The domain exists, but under production; a lookup must not find it through another
    // environment.
    EXPECT_FALSE(config.getDomainById("staging", "ovr_korva_prod"));
    EXPECT_FALSE(config.getDomainById("nowhere", "ovr_korva_prod"));

    EXPECT_EQ(config.getDomainByHost("korva-staging.example.invalid/api")->id, "ovr_korva_staging");
    EXPECT_EQ(config.getEnvironmentByHost("korva-staging.example.invalid/api")->id, "staging");
    // Each text but the empty one differs from a stored host in a single way: path missing, slash
    // added, letter case, scheme added.
    for (const char* miss :
         {"korva-staging.example.invalid", "korva-staging.example.invalid/api/",
          "KORVA-staging.example.invalid/api", "https://korva-staging.example.invalid/api", ""}) {
        SCOPED_TRACE(miss);
        EXPECT_FALSE(config.getDomainByHost(miss));
        EXPECT_FALSE(config.getEnvironmentByHost(miss));
    }
}

} // namespace
} // namespace quorvel::test
