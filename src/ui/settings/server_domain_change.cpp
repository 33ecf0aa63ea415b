#include "ui/settings/server_domain_change.h"

#include "core/application/http_client/access_control_api_client_interface.h"
#include "core/application/persistence/settings_manager.h"
#include "core/domain/repository/repository_interfaces.h"
#include "core/platform/log.h"

namespace quorvel {

namespace {

// Removes the record a key-value repository holds; one that holds none is skipped. A failure is logged and
// the next record is still removed.
template <class Repository>
QCoro::Task<> removeStoredForDomainChange(std::shared_ptr<Repository> repository, const char* what) {
    try {
        auto reading = repository->findOne("id");
        auto record = co_await std::move(reading);
        if (!record)
            co_return;
        auto removal = repository->remove(std::move(*record));
        co_await std::move(removal);
    } catch (const std::exception& error) {
        log::e(std::string("Server domain change - removing the stored ") + what + " failed", error.what());
    }
}

} // namespace

ServerDomainChange::ServerDomainChange(Services services) : _services(std::move(services)) {}

bool ServerDomainChange::isTenantWithoutShows(const std::string& domainLabel) {
    return domainLabel == "KORVA" || domainLabel == "TALIS";
}

QCoro::Task<> ServerDomainChange::apply(std::string environmentId, ApiDomain domain) {
    // A copy: the change goes on after its owner is gone.
    const Services services = _services;
    const auto& settings = services.settings;
    // The health checks go on every 30 s: they must not carry the former session to the new host.
    if (services.apiClient)
        services.apiClient->forgetToken();
    settings->setApiEnvironmentId(environmentId);
    settings->setApiDomainId(domain.id);
    settings->setAccessControlApiHost(domain.host);
    settings->setDownloadByShowEnable(!isTenantWithoutShows(domain.label));
    log::i("Server domain changed to " + domain.id);

    co_await removeStoredForDomainChange(services.chosenZone, "zone");
    co_await removeStoredForDomainChange(services.signedInUser, "user");
    co_await removeStoredForDomainChange(services.storedToken, "token");
    co_await removeStoredForDomainChange(services.chosenGate, "gate");
    settings->setIsTicketsDownloaded(false);
    settings->setIsTutorialAlreadySeen(false);
}

} // namespace quorvel
