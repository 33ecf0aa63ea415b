/*
 * Reads and writes the logged-in agent, the token pair and the device, and answers which parts of
 * the app the agent's roles open. The permission methods share one helper that looks for at least
 * one of a list of role names in the roles read from JSON.
 */
#include "core/domain/model/user.h"

#include <algorithm>

namespace quorvel {

User User::fromJson(Json map) {
    // The server names the login "email" in some answers.
    if (map.is_object() && map.contains("email"))
        map["login"] = map["email"];
    // If "email" was present it has already replaced any "login": with login "a" and email "b" the
    // user gets "b". Since toJson writes only "login", a stored user read back keeps that value.
    return read(std::move(map));
}

User User::read(Json map) {
    const JsonReader in(map, "User");
    User user;
    user.login = in.optionalText("login");
    user.id = in.optionalText("id");
    user.roles = in.optionalTextList("roles");
    user.username = in.optionalText("username");
    user.avatar = in.optionalText("avatar");
    user.active = in.optionalBoolean("active");
    return user;
}

Json User::toJson() const {
    Json map = json::object(6);
    map["login"] = json::value(login);
    map["id"] = json::value(id);
    map["roles"] = json::value(roles);
    map["username"] = json::value(username);
    map["avatar"] = json::value(avatar);
    map["active"] = json::value(active);
    return map;
}

// Without a role list the answer is false, and an empty list gives the same. Names are compared
// exactly, including case, and no role implies another, which is why each caller lists the admin
// roles itself.
bool User::hasAnyRole(std::initializer_list<std::string_view> names) const {
    if (!roles)
        return false;
    return std::any_of(names.begin(), names.end(), [this](std::string_view name) {
        return std::find(roles->begin(), roles->end(), name) != roles->end();
    });
}

bool User::isScanRoleAllowed() const {
    return hasAnyRole({"ROLE_SCAN_BASIC", "ROLE_ADMIN", "ROLE_SUPER_ADMIN"});
}

bool User::isMarkDownRoleAllowed() const {
    return hasAnyRole({"ROLE_SCAN_MARK_DOWN", "ROLE_ADMIN", "ROLE_SUPER_ADMIN"});
}

// The advanced settings role also opens the plain settings, but ROLE_SCAN_UPDATE_SETTINGS alone
// does not pass the advanced check below.
bool User::isAccessSettingsRoleAllowed() const {
    return hasAnyRole({"ROLE_SCAN_UPDATE_SETTINGS", "ROLE_SCAN_UPDATE_ADVANCED_SETTINGS", "ROLE_ADMIN",
                       "ROLE_SUPER_ADMIN"});
}

bool User::isAccessAdvancedSettingsRoleAllowed() const {
    return hasAnyRole({"ROLE_SCAN_UPDATE_ADVANCED_SETTINGS", "ROLE_ADMIN", "ROLE_SUPER_ADMIN"});
}

Token Token::read(Json map) {
    const JsonReader in(map, "Token");
    // Both texts are asked for as required values, and they fill the members by position, so
    // swapping them would exchange the two tokens without a compile error.
    return {in.text("token"), in.text("refreshToken")};
}

Json Token::toJson() const {
    Json map = json::object(2);
    map["token"] = token;
    map["refreshToken"] = refreshToken;
    return map;
}

Device Device::fromJson(Json map) {
    json::copyId(map);
    return read(std::move(map));
}

Device Device::read(Json map) {
    const JsonReader in(map, "Device");
    Device device;
    device.id = in.text("id");
    device.type = in.optionalText("type");
    device.serialNumber = in.optionalText("serialNumber");
    return device;
}

Json Device::toJson() const {
    Json map = json::object(3);
    map["id"] = id;
    map["type"] = json::value(type);
    map["serialNumber"] = json::value(serialNumber);
    return map;
}

} // namespace quorvel
