// The two objects the start waits for: the key-value store, recovered from a bad document, and the device
// information, never waited for longer than 2 seconds.

#include "core/application/service/device_info_interface.h"
#include "infrastructure/persistence/key_value/key_value_storage.h"
#include "infrastructure/persistence/key_value/key_value_store.h"
#include "tests/app/injection_fixture.h"

#include <QFileInfo>
#include <algorithm>

#include <stdexcept>

namespace quorvel::test {
namespace {

struct DocumentCase {
    const char* what;
    std::optional<QByteArray> content; // none: no document
    bool restorePending;
    std::string agent; // what the store then holds
};

// Each round sets up one document, runs the start and checks what it left: the restore flag, the
// stored agent, the console and the file on disk. The last steps then write through the new store,
// so the rounds must not share a document.
TEST_F(InjectionTest, ABadDocumentIsDeletedAndTheStoreStartsEmptyWithARestorePending) {
    const std::vector<DocumentCase> cases = {
        {"missing", std::nullopt, false, ""},
        {"valid", QByteArray(R"({"quorvel.DEVICE_AGENT": "Gate_North"})"), false, "Gate_North"},
        {"not JSON", QByteArray(R"({"quorvel.DEVICE_AGENT": "Gate_No)"), true, ""},
        {"a JSON array", QByteArray(R"(["quorvel.DEVICE_AGENT"])"), true, ""},
        {"empty", QByteArray(""), true, ""},
    };
    for (const DocumentCase& c : cases) {
        SCOPED_TRACE(c.what);
        ServiceLocator::instance().reset();
        // The flag outlives the locator's reset. Left true by "not JSON", it would let "a JSON
        // array" pass without the start having set it.
        prefsRestorePending = false;
        QFile::remove(documentPath());
        // Tests for presence, not length: the "empty" case does write a document, of zero bytes,
        // and expects a recovery, while "missing" writes none and expects no recovery.
        if (c.content)
            writeDocument(*c.content);

        testing::internal::CaptureStdout();
        configure();
        const std::string console = testing::internal::GetCapturedStdout();

        EXPECT_EQ(prefsRestorePending, c.restorePending);
        // The document names the key "quorvel.DEVICE_AGENT", the caller asks for "DEVICE_AGENT"
        // without the prefix.
        EXPECT_EQ(service<KeyValueStorageInterface>()->getString("DEVICE_AGENT", ""), c.agent);
        if (c.restorePending) {
            EXPECT_NE(console.find("WARNING: Key-value document is corrupted"), std::string::npos) << console;
            EXPECT_NE(console.find("INFO: Corrupted key-value document deleted"), std::string::npos)
                << console;
            // Must come before the write below, which creates the document again.
            EXPECT_FALSE(QFileInfo::exists(documentPath()));
        } else {
            // Only the check's debug line, on the console: nothing of a sound start reaches the log first.
            EXPECT_EQ(console.rfind("DEBUG: Key-value document ", 0), 0u) << console;
            EXPECT_EQ(std::count(console.begin(), console.end(), '\n'), 1) << console;
        }
        // The recovered store writes its document again.
        service<KeyValueStorageInterface>()->setString("PROBE", "after start");
        ASSERT_TRUE(service<KeyValueStore>()->flush());
        EXPECT_TRUE(QFileInfo::exists(documentPath()));
    }
}

// The co_return is never reached, but it makes this a coroutine: the exception is kept in the task
// and comes out where the task is awaited, not at the call.
QCoro::Task<Json> failingDeviceInfo() {
    throw std::runtime_error("platform channel closed");
    co_return Json{};
}

// Answers once the test moves virtual time past 3 seconds.
QCoro::Task<Json> slowDeviceInfo(std::shared_ptr<VirtualTime> time) {
    co_await time->sleep(std::chrono::seconds(3));
    co_return Json{{"computerName", "LATE-PC"}};
}

TEST_F(InjectionTest, DeviceInformationThatFailsOrTakesLongerThanTwoSecondsGivesAnUnknownModel) {
    DependencyOptions given = options();
    given.deviceInfoSource = &failingDeviceInfo;
    testing::internal::CaptureStdout();
    configure(given);
    std::string console = testing::internal::GetCapturedStdout();
    EXPECT_EQ(service<DeviceInfoInterface>()->modelName(), "Unknown");
    EXPECT_NE(console.find("WARNING: Failed to initialize device info: platform channel closed\n"),
              std::string::npos)
        << console;

    ServiceLocator::instance().reset();
    // The lambda is no coroutine itself. It hands its shared clock to slowDeviceInfo, whose
    // by-value parameter keeps the clock alive during the sleep.
    given.deviceInfoSource = [time = time] { return slowDeviceInfo(time); };
    testing::internal::CaptureStdout();
    // The start is held as a task, so that the test can move time while it is still waiting.
    auto start = configureDependencies(given);
    time->advance(std::chrono::milliseconds(1999));
    EXPECT_FALSE(ServiceLocator::instance().isRegistered<DeviceInfoInterface>())
        << "still waiting at 1.999 s";
    // 1999 + 1 reaches the 2000 ms limit exactly, with the answer due only at 3000 ms. The later
    // advance of 2 seconds goes to 4000 ms, past that answer.
    time->advance(std::chrono::milliseconds(1));
    runTask(std::move(start));
    console = testing::internal::GetCapturedStdout();
    EXPECT_EQ(service<DeviceInfoInterface>()->modelName(), "Unknown");
    EXPECT_EQ(service<DeviceInfoInterface>()->deviceInfo(), Json({{"model", "Unknown"}}));
    EXPECT_NE(console.find("WARNING: Device info request timed out"), std::string::npos) << console;
    // The late answer finds no one waiting.
    time->advance(std::chrono::seconds(2));
    EXPECT_EQ(service<DeviceInfoInterface>()->modelName(), "Unknown");

    ServiceLocator::instance().reset();
    configure();
    EXPECT_EQ(service<DeviceInfoInterface>()->modelName(), "GATE-PC-3");
}

} // namespace
} // namespace quorvel::test
