#pragma once

#include "core/domain/model/user.h"
#include "core/platform/package_info.h"

#include <string>

namespace quorvel {

// The text of the "x-app-info" header: "Quorvel-Android#" + version + "+" + build + "#" + device type + "#" +
// serial number + "#" + the last segment of the device id + "#" + agent name; an absent type or serial
// number is written "null".
std::string xAppInfoText(const PackageInfo& package, const Device& device, const std::string& agent);

} // namespace quorvel
