#pragma once

#include "core/application/http_client/server_session_end.h"
#include "infrastructure/http_client/access_control_api_client.h"
#include "infrastructure/persistence/key_value/key_value_storage.h"
#include "infrastructure/persistence/key_value/key_value_store.h"
#include "tests/support/fake_server/fake_access_control_server.h"
#include "tests/support/fake_server/fake_api_client_settings.h"
#include "tests/support/in_memory_record_repository.h"
#include "tests/support/run_task.h"
#include "tests/support/virtual_time.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace quorvel::test {

using TokenStore = InMemoryRecordRepository<Token, TokenRepositoryInterface>;
using UserStore = InMemoryRecordRepository<User, UserRepositoryInterface>;

// A client trusting the test CA, pointed at a fresh fake server, with time that moves only by hand.
class ApiClientTest : public ::testing::Test {
protected:
    ApiClientTest() {
        settings->host = server.host();
        client->addTrustedRootCertificates(FakeAccessControlServer::caCertificate());
        server.addUser(
            "agent@venue.test", "s3cret pass",
            Json{{"@id", "/api/users/7"}, {"email", "agent@venue.test"}, {"roles", {"ROLE_SCAN_BASIC"}}});
    }

    // What a test left running (a download going on by itself) ends with it: the client's connection thread
    // never outlives the test program's application object.
    ~ApiClientTest() override { client->close(); }

    AccessControlApiClient::Dependencies dependencies() {
        return {settings, tokens, users, time, time, keyValues, sessionEnd};
    }

    template <class T> static T run(QCoro::Task<T>&& task) { return runTask(std::move(task)); }

    // The text of the error the call raises, or "no error".
    template <class F> static std::string errorText(F&& call) {
        try {
            call();
        } catch (const std::exception& error) {
            return error.what();
        }
        return "no error";
    }

    std::shared_ptr<VirtualTime> time = std::make_shared<VirtualTime>();
    std::shared_ptr<FakeApiClientSettings> settings = std::make_shared<FakeApiClientSettings>();
    std::shared_ptr<TokenStore> tokens = std::make_shared<TokenStore>();
    std::shared_ptr<ServerSessionEnd> sessionEnd = std::make_shared<ServerSessionEnd>();
    std::shared_ptr<UserStore> users = std::make_shared<UserStore>();
    QTemporaryDir folder; // holds the key-value document
    std::shared_ptr<KeyValueStore> store =
        std::make_shared<KeyValueStore>(QDir(folder.path()).filePath("prefs.json"));
    std::shared_ptr<KeyValueStorage> keyValues = std::make_shared<KeyValueStorage>(store);
    FakeAccessControlServer server;
    std::shared_ptr<AccessControlApiClient> client =
        std::make_shared<AccessControlApiClient>("unused.invalid", dependencies());
};

} // namespace quorvel::test
