/*
 * Joins package, device and agent details into one header text.
 */
#include "core/application/http_client/x_app_info.h"

#include "core/domain/value_object/resource_id.h"

namespace quorvel {

std::string xAppInfoText(const PackageInfo& package, const Device& device, const std::string& agent) {
    // Only an absent type or serial number becomes "null"; an empty one leaves nothing between its
    // separators.
    return "Quorvel-Android#" + package.version + "+" + package.buildNumber + "#" +
           device.type.value_or("null") + "#" + device.serialNumber.value_or("null") + "#" +
           resource_id::lastSegment(device.id) + "#" + agent;
}

} // namespace quorvel
