#pragma once

#include "infrastructure/http_client/access_control_api_client.h"
#include "tests/support/fake_server/fake_access_control_server.h"
#include "tests/support/fake_server/fake_api_client_settings.h"
#include "tests/support/run_task.h"
#include "tests/support/virtual_time.h"

#include <gtest/gtest.h>
#include <qcoro/qcorotask.h>

#include <memory>

namespace quorvel::test {

// A client trusting the test CA, pointed at a fresh fake server, with time that moves only by hand.
class ApiClientTest : public ::testing::Test {
protected:
    ApiClientTest() {
        settings->host = server.host();
        client->addTrustedRootCertificates(FakeAccessControlServer::caCertificate());
    }

    template <class T> static T run(QCoro::Task<T>&& task) { return runTask(std::move(task)); }

    std::shared_ptr<VirtualTime> time = std::make_shared<VirtualTime>();
    std::shared_ptr<FakeApiClientSettings> settings = std::make_shared<FakeApiClientSettings>();
    FakeAccessControlServer server;
    std::unique_ptr<AccessControlApiClient> client =
        std::make_unique<AccessControlApiClient>("unused.invalid", settings, time);
};

} // namespace quorvel::test
