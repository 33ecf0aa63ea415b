/*
 * Checks which device the manager settles on, given what is stored locally, the two options and
 * the server's answers. A registered device is looked up with GET, an unregistered or unknown one
 * is sent with POST, and without the server the manager falls back to the stored device or a
 * placeholder. The tests compare the device returned, the requests made and the device left in the
 * store, as these can differ from one another. The fixture's store, server and manager are shared
 * by the cases of a test, so their state is set again before each case.
 */
#include "tests/infrastructure/http_client/api_client_fixture.h"

#include "core/application/service/current_device_manager.h"
#include "infrastructure/device_info/device_info.h"
#include "infrastructure/http_client/repository/device_repository.h"
#include "tests/support/capturing_log_printer.h"

#include <gmock/gmock.h>

#include <functional>

namespace quorvel::test {
namespace {

using DeviceStore = InMemoryRecordRepository<Device, DeviceRepositoryInterface>;
using Options = CurrentDeviceManager::Options;

class CurrentDeviceTest : public ApiClientTest {
protected:
    CurrentDeviceTest() {
        run(client->connect("agent@venue.test", "s3cret pass"));
        server.setCollection("/api/scan/devices",
                             {Json{{"@id", "/api/scan/devices/55"}, {"type", "server side"}}});
        // Drops the login requests, so that the request lists hold only what the manager sends.
        server.clearRequests();
    }

    // One "METHOD /path" line for each recorded request, in order of arrival, ready to compare
    // with the expected list.
    std::vector<std::string> requestLines() const {
        std::vector<std::string> lines;
        for (const auto& request : server.requests()) {
            lines.push_back(request.method.toStdString() + " " + request.path.toStdString());
        }
        return lines;
    }

    // Declared before the manager, which is built from it and from the device information below;
    // members are initialised in the order of declaration.
    std::shared_ptr<DeviceStore> stored = std::make_shared<DeviceStore>();
    std::shared_ptr<DeviceInfo> info = std::make_shared<DeviceInfo>(
        Json{{"computerName", "GATE-PC-3"}, {"productId", "XXXX-SECRET"}}, "12.4");
    // Captures error records from here on, so a test can also prove that nothing was logged.
    CapturedLog errors{LogLevel::error};
    CurrentDeviceManager manager{stored, std::make_shared<api::DeviceRepository>(client), info};
};

TEST_F(CurrentDeviceTest, ChoosesBetweenStoredRegisteredAndPlaceholderDevices) {
    const Device registered{"/api/scan/devices/55", "GATE-PC-3", "linux-12.4"};
    const Device placeholder{"unknown", "unknown", "unknown"};
    // "new" stands for the identifier the server gives to the device posted.
    const Device newlyRegistered{"new", "GATE-PC-3", "linux-12.4"};
    const std::vector<std::string> none;
    const std::vector<std::string> post{"POST /api/scan/devices"};
    struct Case {
        const char* name;
        std::optional<Device> storedBefore;
        // The first option resets, which disregards the stored device; the second lets the manager
        // ask the server. {true, false} therefore gives the placeholder without a request and
        // leaves the stored device alone.
        Options options;
        std::function<void(FakeAccessControlServer&)> script;
        Device expected;
        std::vector<std::string> requests;
        std::optional<Device> storedAfter;
    };
    // Three ids mean something here. "unknown" is the placeholder, "id" a device without a server
    // identifier, and a path such as "/api/scan/devices/55" a registered one. A device known to
    // the server is returned as the server describes it, yet the stored copy is left unchanged.
    // The 409 case returns and stores the device with "id", since the answer gave it no
    // identifier.
    const Case cases[] = {
        {"nothing stored, server not asked", std::nullopt, {}, {}, placeholder, none, std::nullopt},
        {"nothing stored, server asked",
         std::nullopt,
         {false, true},
         {},
         newlyRegistered,
         post,
         newlyRegistered},
        {"a stored placeholder counts as a reset",
         Device{"unknown", "unknown", "unknown"},
         {},
         {},
         placeholder,
         none,
         Device{"unknown", "unknown", "unknown"}},
        {"a stored unregistered device is registered",
         Device{"id", "x", "y"},
         {false, true},
         {},
         newlyRegistered,
         post,
         newlyRegistered},
        {"registered, server not asked", registered, {}, {}, registered, none, registered},
        {"registered, reset without the server",
         registered,
         {true, false},
         {},
         placeholder,
         none,
         registered},
        {"reset with the server registers anew",
         registered,
         {true, true},
         {},
         newlyRegistered,
         post,
         newlyRegistered},
        {"registered and known to the server",
         registered,
         {false, true},
         {},
         Device{"/api/scan/devices/55", "server side", std::nullopt},
         {"GET /api/scan/devices/55"},
         registered},
        {"registered but unknown to the server",
         Device{"/api/scan/devices/77", "a", "b"},
         {false, true},
         {},
         newlyRegistered,
         {"GET /api/scan/devices/77", "POST /api/scan/devices"},
         newlyRegistered},
        {"a registration answered 409 keeps the device sent",
         std::nullopt,
         {false, true},
         [](FakeAccessControlServer& s) { s.addFault("POST", "/api/scan/devices", Fault::status(409)); },
         Device{"id", "GATE-PC-3", "linux-12.4"},
         post,
         Device{"id", "GATE-PC-3", "linux-12.4"}},
    };
    for (const auto& c : cases) {
        server.clearRequests();
        // Earlier cases posted devices into this collection; setting it again leaves device 55 as
        // the only one, so 77 stays unknown.
        server.setCollection("/api/scan/devices",
                             {Json{{"@id", "/api/scan/devices/55"}, {"type", "server side"}}});
        stored->stored = c.storedBefore;
        // Most cases have an empty function here, and calling one would throw.
        if (c.script) {
            c.script(server);
        }
        const Device device = run(manager.getCurrentDevice(c.options));
        // Replaces the "new" marker with the id of the last device in the server's collection,
        // which is the one just posted. It runs after the manager's call, since that id does not
        // exist earlier. Devices with another id pass unchanged.
        const auto withServerId = [&](Device expected) {
            if (expected.id == "new") {
                expected.id = server.collection("/api/scan/devices").back()["@id"];
            }
            return expected.toJson();
        };
        EXPECT_EQ(device.toJson(), withServerId(c.expected)) << c.name;
        EXPECT_EQ(requestLines(), c.requests) << c.name;
        // An empty store becomes a null Json on both sides, so "nothing stored" compares like a
        // device.
        EXPECT_EQ(stored->stored ? stored->stored->toJson() : Json(),
                  c.storedAfter ? withServerId(*c.storedAfter) : Json())
            << c.name;
        // The first condition also guards back(), which must not be called on an empty request
        // list.
        if (!server.requestsTo("/api/scan/devices").empty() && server.requests().back().method == "POST") {
            EXPECT_EQ(server.requests().back().body, R"({"type":"GATE-PC-3","serialNumber":"linux-12.4"})")
                << c.name;
        }
    }
    // The device unknown to the server and the 409 are expected outcomes, so neither is logged as
    // an error.
    EXPECT_TRUE(errors.records().empty());
}

TEST_F(CurrentDeviceTest, AnUnreachableServerKeepsTheStoredDeviceAndLogsBothFailures) {
    const Device registered{"/api/scan/devices/55", "GATE-PC-3", "linux-12.4"};
    stored->stored = registered;
    settings->host = "127.0.0.1:1";
    // The lookup fails and is logged, then the registration is tried, fails and is logged too. The
    // stored device is returned instead of an error, unlike in the next test, where there is no
    // stored device to fall back on or a reset rules it out.
    EXPECT_EQ(run(manager.getCurrentDevice({false, true})), registered);
    ASSERT_EQ(errors.records().size(), 2u);
    EXPECT_THAT(errors.records()[0].message, ::testing::StartsWith("Get Current Device API error : "));
    EXPECT_THAT(errors.records()[1].message, ::testing::StartsWith("Post Current Device API error : "));
}

TEST_F(CurrentDeviceTest, ARefusedRegistrationReachesTheCallerOnAResetOrWithNothingStored) {
    const std::optional<Device> before[] = {std::nullopt, Device{"/api/scan/devices/55", "GATE-PC-3", "x"}};
    for (const auto& storedBefore : before) {
        stored->stored = storedBefore;
        // Added in each pass, because a fault without always() serves a single request.
        server.addFault("POST", "/api/scan/devices", Fault::json(500, {{"detail", "down"}}));
        EXPECT_THROW(run(manager.getCurrentDevice({true, true})), ApiError);
        // The failed registration must not overwrite or clear what was stored.
        EXPECT_EQ(stored->stored, storedBefore);
    }
    EXPECT_TRUE(errors.records().empty());
}

TEST_F(CurrentDeviceTest, LongNamesAreCutAndAMissingNameIsUnknown) {
    const auto longInfo = std::make_shared<DeviceInfo>(Json{{"computerName", std::string(300, 'N')}}, "12");
    CurrentDeviceManager longNamed{stored, std::make_shared<api::DeviceRepository>(client), longInfo};
    const Device device = run(longNamed.getCurrentDevice({true, true}));
    // 250 characters of the 300 are kept and " ..." adds 4, which makes the 254 checked below.
    EXPECT_EQ(device.type, std::string(250, 'N') + " ...");
    EXPECT_EQ(device.type->size(), 254u);

    // The record put in place of device information that could not be read in time.
    const auto fallback = std::make_shared<DeviceInfo>(Json{{"model", "Unknown"}}, "12");
    EXPECT_EQ(fallback->modelName(), "Unknown");
    EXPECT_EQ(fallback->os(), "linux-12");
    CurrentDeviceManager unnamed{stored, std::make_shared<api::DeviceRepository>(client), fallback};
    // The reset makes the manager disregard the long-named device stored just before, so this one
    // is registered anew.
    run(unnamed.getCurrentDevice({true, true}));
    EXPECT_EQ(server.requests().back().body, R"({"type":"Unknown","serialNumber":"linux-12"})");
}

TEST(DeviceInfoTest, NeverLogsTheProductIdentifiers) {
    // Has to exist before the DeviceInfo, which writes its log record while it is constructed.
    CapturedLog log;
    const DeviceInfo info(
        Json{{"computerName", "PC"}, {"productId", "PID-1"}, {"digitalProductId", "DPID-2"}}, "1");
    ASSERT_EQ(log.records().size(), 1u);
    EXPECT_THAT(log.records()[0].message, ::testing::StartsWith("Device Info : "));
    EXPECT_THAT(log.records()[0].message, ::testing::HasSubstr("\"computerName\":\"PC\""));
    // "PID" occurs in both values, "PID-1" and "DPID-2", so one check covers the two. The last
    // check shows that the identifier is left out of the log only, not out of the data.
    EXPECT_THAT(log.records()[0].message, ::testing::Not(::testing::HasSubstr("PID")));
    EXPECT_EQ(info.deviceInfo().at("productId"), "PID-1");
}

} // namespace
} // namespace quorvel::test
