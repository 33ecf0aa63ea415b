#pragma once

#include "core/domain/json/record_json.h"

#include <optional>
#include <string>
#include <vector>

namespace quorvel {

// The agent logged in, with the role checks that open menus and actions.
struct User {
    std::optional<std::string> login;
    std::optional<std::string> id;
    std::optional<std::vector<std::string>> roles;
    std::optional<std::string> username;
    std::optional<std::string> avatar;
    std::optional<bool> active;

    static User fromJson(Json map);
    static User read(Json map);
    Json toJson() const;

    bool isScanRoleAllowed() const;
    bool isMarkDownRoleAllowed() const;
    bool isAccessSettingsRoleAllowed() const;
    bool isAccessAdvancedSettingsRoleAllowed() const;

private:
    bool hasAnyRole(std::initializer_list<std::string_view> names) const;
};

// The token pair that authorises the requests to the server.
struct Token {
    std::string token;
    std::string refreshToken;

    static Token fromJson(Json map) { return read(std::move(map)); }
    static Token read(Json map);
    Json toJson() const;
};

// The device as registered on the server.
struct Device {
    std::string id;
    std::optional<std::string> type;
    std::optional<std::string> serialNumber;

    static Device fromJson(Json map);
    static Device read(Json map);
    Json toJson() const;
};

} // namespace quorvel
