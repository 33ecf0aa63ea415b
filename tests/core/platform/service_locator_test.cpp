/*
 * Checks what a ServiceLocator returns for a type and an optional name. A factory runs at each
 * lookup, while a singleton is the one object that was registered. For something unregistered, get
 * throws ServiceNotFoundError and find returns null. Each test fills a locator of its own, so no
 * registration carries over.
 */
#include "core/platform/service_locator.h"

#include <gtest/gtest.h>

namespace quorvel {
namespace {

// Lookups return the base type, so source() is what tells a test which implementation it was
// given.
struct Repository {
    virtual ~Repository() = default;
    virtual std::string source() const = 0;
};
struct ServerRepository : Repository {
    std::string source() const override { return "server"; }
};
struct DatabaseRepository : Repository {
    std::string source() const override { return "database"; }
};
struct Counter {
    int value = 0;
};

TEST(ServiceLocator, FactoriesBuildANewObjectAtEachLookup) {
    ServiceLocator locator;
    locator.registerFactory<Counter>([] { return std::make_shared<Counter>(); });
    auto first = locator.get<Counter>();
    auto second = locator.get<Counter>();
    ASSERT_TRUE(first && second);
    // Both pointers are still held here, so two objects cannot share one address by reuse.
    EXPECT_NE(first, second);
}

TEST(ServiceLocator, SingletonsAreOneObject) {
    ServiceLocator locator;
    locator.registerSingleton<Counter>(std::make_shared<Counter>());
    // Written through one lookup and read through another: a fresh Counter would give 0 instead of
    // 7.
    locator.get<Counter>()->value = 7;
    EXPECT_EQ(locator.get<Counter>(), locator.get<Counter>());
    EXPECT_EQ(locator.get<Counter>()->value, 7);
}

TEST(ServiceLocator, NamedInstancesAreToldApart) {
    ServiceLocator locator;
    locator.registerFactory<Repository>([] { return std::make_shared<ServerRepository>(); },
                                        "accessControlApi");
    locator.registerFactory<Repository>([] { return std::make_shared<DatabaseRepository>(); }, "database");
    EXPECT_EQ(locator.get<Repository>("accessControlApi")->source(), "server");
    EXPECT_EQ(locator.get<Repository>("database")->source(), "database");
    // A named registration does not answer for the unnamed one, even when the type has two of
    // them.
    EXPECT_FALSE(locator.isRegistered<Repository>());
    EXPECT_EQ(locator.find<Repository>(), nullptr);
    EXPECT_EQ(locator.find<Repository>("database")->source(), "database");
}

TEST(ServiceLocator, UnknownTypeOrNameFailsClearly) {
    ServiceLocator locator;
    locator.registerFactory<Repository>([] { return std::make_shared<DatabaseRepository>(); }, "database");
    try {
        locator.get<Counter>();
        // Reached only if get returns; FAIL then leaves the test at once.
        FAIL() << "an unknown type was found";
    } catch (const ServiceNotFoundError& error) {
        EXPECT_NE(std::string(error.what()).find("Counter"), std::string::npos) << error.what();
    }
    try {
        locator.get<Repository>("keyValue");
        FAIL() << "an unknown name was found";
    } catch (const ServiceNotFoundError& error) {
        // The message has to carry the name in quotes as well as the type.
        EXPECT_NE(std::string(error.what()).find("\"keyValue\""), std::string::npos) << error.what();
        EXPECT_NE(std::string(error.what()).find("Repository"), std::string::npos) << error.what();
    }
}

} // namespace
} // namespace quorvel
