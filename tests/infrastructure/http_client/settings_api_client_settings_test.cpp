/*
 * Drives the client through real settings kept in a temporary preferences file, with a fake TLS
 * server whose certificate is not trusted. Settings written through the manager reach the client
 * by way of the adapter it was built with. The same client object is used before and after each
 * change, so a different outcome can come only from reading the settings again.
 */
#include "core/application/persistence/settings_api_client_settings.h"
#include "core/application/persistence/settings_manager.h"
#include "infrastructure/http_client/access_control_api_client.h"
#include "infrastructure/persistence/key_value/key_value_storage.h"
#include "infrastructure/persistence/key_value/key_value_store.h"
#include "tests/support/fake_server/fake_access_control_server.h"
#include "tests/support/in_memory_record_repository.h"
#include "tests/support/run_task.h"
#include "tests/support/temp_dir.h"
#include "tests/support/virtual_time.h"

namespace quorvel::test {
namespace {

// The client reads the host, the x-app-info text and the certificate setting from the real settings at
// each request, so a change applies to the next request.
class SettingsDrivenClientTest : public TempDirTest {
protected:
    // The base set-up runs first because the store's file path comes from the base fixture.
    void SetUp() override {
        TempDirTest::SetUp();
        keyValues =
            std::make_shared<KeyValueStorage>(std::make_shared<KeyValueStore>(tempFile("prefs.json")));
        settings = std::make_shared<SettingsManager>(keyValues);
        // The ".invalid" domain is reserved and never resolves, so a request that arrives at the
        // fake server proves that the host came from the settings and not from this argument.
        client = std::make_shared<AccessControlApiClient>(
            "unused.invalid",
            AccessControlApiClient::Dependencies{
                std::make_shared<SettingsApiClientSettings>(settings),
                std::make_shared<InMemoryRecordRepository<Token, TokenRepositoryInterface>>(),
                std::make_shared<InMemoryRecordRepository<User, UserRepositoryInterface>>(), time, time,
                keyValues, nullptr});
    }

    std::shared_ptr<VirtualTime> time = std::make_shared<VirtualTime>();
    std::shared_ptr<KeyValueStorage> keyValues;
    std::shared_ptr<SettingsManager> settings;
    std::shared_ptr<AccessControlApiClient> client;
};

TEST_F(SettingsDrivenClientTest, HostAppInfoAndCertificateTrustComeFromTheSettings) {
    FakeAccessControlServer selfSigned(TlsIdentity::untrusted());
    settings->setAccessControlApiHost(selfSigned.host());
    settings->setHttpXAppInfo("quorvel#2.8.1#gate_7");
    EXPECT_FALSE(runTask(client->testConnection())); // untrusted certificate, bad certificates not allowed

    settings->setAllowBadCertificates(true);
    EXPECT_TRUE(runTask(client->testConnection()));
    // Two connection tests ran but just one request was recorded: the first ended at the
    // certificate check, before any HTTP was sent.
    ASSERT_EQ(selfSigned.requests().size(), 1u);
    EXPECT_EQ(selfSigned.requests()[0].header("x-app-info"), "quorvel#2.8.1#gate_7");
}

} // namespace
} // namespace quorvel::test
