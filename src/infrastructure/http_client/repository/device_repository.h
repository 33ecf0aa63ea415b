#pragma once

#include "core/domain/repository/repository_interfaces.h"
#include "infrastructure/http_client/repository/abstract_repository.h"

namespace quorvel::api {

// The devices registered on the server: read by bare identifier, registered by a post.
class DeviceRepository final : public api::AbstractRepository<Device, DeviceRepositoryInterface> {
public:
    explicit DeviceRepository(std::shared_ptr<AccessControlApiClientInterface> client)
        : AbstractRepository(std::move(client), "/api/scan/devices", &Device::fromJson) {}

    // A device with an empty identifier when the server does not know it.
    QCoro::Task<std::optional<Device>> findOne(std::string id) override {
        co_return co_await getOneFromJson(id);
    }

    // Posts {"type", "serialNumber"}; the device given comes back on 409 and 599.
    QCoro::Task<Device> insert(Device device) override {
        const Json body = device.toJson();
        return postWithReconnect(body, std::move(device));
    }
};

} // namespace quorvel::api
