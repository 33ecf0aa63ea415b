/*
 * Checks the user, token and device records: which JSON keys they need, which they write, and what
 * a user's roles permit. The user has no required key, while the token needs both of its texts and
 * the device needs its id. The role checks work on the role list held in the record, so the tests
 * can set it directly without any JSON.
 */
#include "core/domain/model/user.h"

#include <gtest/gtest.h>

namespace quorvel::test {
namespace {

TEST(UserRecord, EmailBecomesTheLoginAndOnlyLoginIsWritten) {
    // The input holds both "email" and "login" with different values, and the email wins. The
    // written form has no "email" key, so reading it again takes the value from "login" and gives
    // the same user.
    const User user = User::fromJson(Json::parse(
        R"({"email":"agent@venue.test","login":"old","id":"/api/users/3","roles":["ROLE_SCAN_BASIC"],"username":"Ann","avatar":null,"active":true})"));
    EXPECT_EQ(user.login, "agent@venue.test");
    EXPECT_EQ(
        user.toJson().dump(),
        R"({"login":"agent@venue.test","id":"/api/users/3","roles":["ROLE_SCAN_BASIC"],"username":"Ann","avatar":null,"active":true})");
    EXPECT_EQ(User::fromJson(user.toJson()), user);
    EXPECT_EQ(User::fromJson(Json::object()).toJson().dump(),
              R"({"login":null,"id":null,"roles":null,"username":null,"avatar":null,"active":null})");
    // A single entry that is not text makes the whole read fail; the valid role beside it is not
    // kept.
    EXPECT_THROW(User::fromJson(Json::parse(R"({"roles":["ROLE_ADMIN",1]})")), JsonReadError);
    EXPECT_THROW(User::fromJson(Json::parse(R"({"email":3})")), JsonReadError);
}

TEST(UserRecord, RoleChecks) {
    // Holds a role list and the expected answers of the four checks, in the order they are called
    // in the loop.
    struct Case {
        std::optional<std::vector<std::string>> roles;
        bool scan, markDown, settings, advanced;
    };
    // Both admin roles pass all four checks. The advanced settings role also opens the plain
    // settings, but not the other way round. Role names are compared exactly, so lower case or a
    // trailing space grants nothing, and a missing list behaves like an empty one.
    const Case cases[] = {
        {std::nullopt, false, false, false, false},
        {std::vector<std::string>{}, false, false, false, false},
        {std::vector<std::string>{"ROLE_SCAN_BASIC"}, true, false, false, false},
        {std::vector<std::string>{"ROLE_SCAN_MARK_DOWN"}, false, true, false, false},
        {std::vector<std::string>{"ROLE_SCAN_UPDATE_SETTINGS"}, false, false, true, false},
        {std::vector<std::string>{"ROLE_SCAN_UPDATE_ADVANCED_SETTINGS"}, false, false, true, true},
        {std::vector<std::string>{"ROLE_ADMIN"}, true, true, true, true},
        {std::vector<std::string>{"ROLE_USER", "ROLE_SUPER_ADMIN", "ROLE_SUPER_ADMIN"}, true, true, true,
         true},
        {std::vector<std::string>{"role_admin"}, false, false, false, false},
        {std::vector<std::string>{"ROLE_ADMIN "}, false, false, false, false},
    };
    for (const auto& c : cases) {
        User user;
        user.roles = c.roles;
        SCOPED_TRACE(user.toJson().dump());
        EXPECT_EQ(user.isScanRoleAllowed(), c.scan);
        EXPECT_EQ(user.isMarkDownRoleAllowed(), c.markDown);
        EXPECT_EQ(user.isAccessSettingsRoleAllowed(), c.settings);
        EXPECT_EQ(user.isAccessAdvancedSettingsRoleAllowed(), c.advanced);
    }
}

TEST(TokenAndDevice, ReadTheirRequiredTexts) {
    // The keys come in one order and go out in another, because toJson uses its own fixed order.
    const Token token = Token::fromJson(Json::parse(R"({"refreshToken":"r","token":"t"})"));
    EXPECT_EQ(token.toJson().dump(), R"({"token":"t","refreshToken":"r"})");
    for (const char* map :
         {R"({"token":"t"})", R"({"refreshToken":"r"})", R"({"token":1,"refreshToken":"r"})"})
        EXPECT_THROW(Token::fromJson(Json::parse(map)), JsonReadError) << map;

    // The serial number is optional: it is absent here and written as null.
    const Device device = Device::fromJson(Json::parse(R"({"@id":"/api/devices/8","type":"RS50"})"));
    EXPECT_EQ(device.toJson().dump(), R"({"id":"/api/devices/8","type":"RS50","serialNumber":null})");
    EXPECT_EQ(Device::fromJson(device.toJson()), device);
    EXPECT_THROW(Device::fromJson(Json::parse(R"({"type":"RS50"})")), JsonReadError);
}

} // namespace
} // namespace quorvel::test
