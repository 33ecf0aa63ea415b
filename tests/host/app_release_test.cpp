// The release of the real application code, in this process.
#include "app/app_start.h"
#include "app/root_services.h"
#include "app/routes.h"
#include "core/application/http_client/api_errors.h"
#include "core/application/persistence/settings_manager.h"
#include "core/platform/log.h"
#include "infrastructure/http_client/access_control_api_client.h"
#include "infrastructure/persistence/key_value/key_value_storage.h"
#include "infrastructure/persistence/key_value/key_value_store.h"
#include "tests/app/injection_fixture.h"
#include "tests/support/capturing_log_printer.h"
#include "tests/support/fake_server/fake_access_control_server.h"
#include "tests/support/full_file_disk.h"
#include "tests/support/run_task.h"
#include "ui/common/keyboard_rule.h"
#include "ui/shell/my_app.h"

#include <QFile>
#include <QPointer>
#include <QTest>
#include <QWidget>

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>

#include <qcoro/qcorotask.h>

namespace quorvel::test {
namespace {

class AppReleaseTest : public InjectionTest {
protected:
    QByteArray documentOnDisk() const {
        QFile file(documentPath());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
};

TEST_F(AppReleaseTest, ASettingWrittenJustBeforeTheReleaseIsOnDiskAfterIt) {
    configure();
    QWidget view;
    KeyboardRule::apply();
    QPointer<MyApp> root = new MyApp(lookUpRootServices(), lookUpWindowServices(), Routes::getRoutes(),
                                     QString::fromLatin1(Routes::fallbackRoute), &view);
    QCoreApplication::processEvents();
    ASSERT_FALSE(documentOnDisk().contains("MANUAL_SEARCH_DEFAULT_FILTER"));

    // No turn of the event loop between the change and the release: the store's own rewrite never runs.
    service<SettingsManager>()->setManualSearchDefaultFilter(3);
    releaseApplication(&view);

    EXPECT_TRUE(root.isNull()) << "the root screen is disposed";
    const QByteArray document = documentOnDisk();
    EXPECT_TRUE(document.contains("MANUAL_SEARCH_DEFAULT_FILTER\":3")) << document.toStdString();
}

// A setting the full disk refused, and no change after it: the release writes it once there is room again,
// and says it is lost when there is still none.
class AppReleaseAfterAFullDiskTest : public AppReleaseTest, public ::testing::WithParamInterface<bool> {
protected:
    bool roomAgain() const { return GetParam(); }
};

TEST_P(AppReleaseAfterAFullDiskTest, TheRefusedSettingIsWrittenAtTheReleaseOrItsLossLogged) {
    configure();
    const auto store = service<KeyValueStore>();
    ASSERT_TRUE(QCoro::waitFor(store->written()));
    auto disk = std::make_unique<FullFileDisk>();
    service<SettingsManager>()->setManualSearchDefaultFilter(3);
    ASSERT_FALSE(QCoro::waitFor(store->written()));
    if (roomAgain())
        disk.reset();

    CapturedLog log(LogLevel::error);
    QWidget view;
    releaseApplication(&view);
    disk.reset();

    // What the next start reads.
    const std::int64_t filter = KeyValueStorage(std::make_shared<KeyValueStore>(documentPath()))
                                    .getInt("MANUAL_SEARCH_DEFAULT_FILTER", 0);
    if (roomAgain()) {
        EXPECT_EQ(filter, 3);
        EXPECT_TRUE(log.records().empty());
    } else {
        EXPECT_EQ(filter, 0);
        ASSERT_EQ(log.records().size(), 1u);
        EXPECT_EQ(log.records()[0].message, "Key-value changes not written at exit");
    }
}

INSTANTIATE_TEST_SUITE_P(RoomOrNot, AppReleaseAfterAFullDiskTest, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return std::string(info.param ? "RoomAgain" : "StillFull");
                         });

// A request the server has not answered yet ends at the release, which refuses any later one: the client's
// connection thread is not left working while the application object goes.
TEST_F(AppReleaseTest, ARequestUnderWayEndsAtTheReleaseAndNoneIsSentAfterIt) {
    FakeAccessControlServer server;
    server.addFault("GET", "/_health", Fault::delayed(std::chrono::hours(1)));
    configureFor(server);
    const auto client = service<AccessControlApiClient>();
    auto health = client->getHealthResponse();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !server.requests().empty(); }, 5000));

    QWidget view;
    releaseApplication(&view);

    ASSERT_TRUE(health.isReady()) << "the request is still waiting for its answer";
    EXPECT_THROW(runTask(std::move(health)), TransportError);
    try {
        runTask(client->getHealthResponse());
        ADD_FAILURE() << "a request was sent after the release";
    } catch (const TransportError& error) {
        EXPECT_STREQ(error.what(), "No request is sent: the program is closing");
    }
    QCoreApplication::processEvents();
    EXPECT_EQ(server.requests().size(), 1u);
}

TEST_F(AppReleaseTest, AReleaseBeforeTheServicesExistOnlyEmptiesTheView) {
    QWidget view;
    auto* child = new QWidget(&view);
    QPointer<QWidget> kept = child;
    releaseApplication(&view);
    releaseApplication(nullptr);
    EXPECT_FALSE(kept.isNull()) << "only the root screen is the application's to dispose";
    EXPECT_FALSE(QFile::exists(documentPath()));
}

} // namespace
} // namespace quorvel::test
