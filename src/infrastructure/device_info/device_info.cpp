/*
 * Holds a description of the computer that is read through QSysInfo and handed to the constructor
 * as JSON. The constructor derives the model name and the platform text from it once, then logs a
 * reduced copy.
 */
#include "infrastructure/device_info/device_info.h"

#include "core/platform/log.h"

#include <QString>
#include <QSysInfo>

namespace quorvel {

namespace {

// The server is told the platform it really runs on.
#if defined(Q_OS_WIN)
constexpr const char* platformName = "windows";
#else
constexpr const char* platformName = "linux";
#endif

// Identifiers of the operating system's licence: never logged.
const char* const unloggedKeys[] = {"productId", "digitalProductId"};

} // namespace

// On Linux an osVersion of "Debian 12" gives the os text "linux-Debian 12".
DeviceInfo::DeviceInfo(Json deviceInfo, const std::string& osVersion)
    : _deviceInfo(std::move(deviceInfo)), _os(std::string(platformName) + "-" + osVersion) {
    const auto name = _deviceInfo.find("computerName");
    // A missing or non-string name becomes "Unknown" instead of throwing.
    _modelName = name != _deviceInfo.end() && name->is_string() ? name->get<std::string>() : "Unknown";

    // Keys are erased from a copy, so deviceInfo() still returns them.
    Json logged = _deviceInfo;
    for (const char* key : unloggedKeys) {
        logged.erase(key);
    }
    // Invalid UTF-8 is replaced in the log text; the strict default would throw out of the
    // constructor.
    log::i("Device Info : " + logged.dump(-1, ' ', false, Json::error_handler_t::replace));
}

// The constructor looks up "computerName" by this exact key.
Json DeviceInfo::readPlatformDeviceInfo() {
    return Json{{"computerName", QSysInfo::machineHostName().toStdString()},
                {"productName", QSysInfo::prettyProductName().toStdString()},
                {"productType", QSysInfo::productType().toStdString()},
                {"productVersion", QSysInfo::productVersion().toStdString()},
                {"kernelType", QSysInfo::kernelType().toStdString()},
                {"kernelVersion", QSysInfo::kernelVersion().toStdString()},
                {"cpuArchitecture", QSysInfo::currentCpuArchitecture().toStdString()}};
}

std::string DeviceInfo::platformOsVersion() {
    return QSysInfo::prettyProductName().toStdString();
}

} // namespace quorvel
