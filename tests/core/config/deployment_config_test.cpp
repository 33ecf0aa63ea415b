/*
 * Loads deployment documents from disk and checks what the config holds afterwards, or which
 * message a refused document gives. Most tests build a valid document in memory, change it, write
 * it to the fixture's temporary folder and load it back by path. One test reads the default file
 * in the source tree instead and follows its hosts into the environment table. Refusals come as
 * DeploymentConfigError, turned into plain text so that the wording can be matched.
 */
#include "core/config/deployment_config.h"

#include "tests/support/temp_dir.h"

#include <nlohmann/json.hpp>

#include <gmock/gmock.h>

#include <filesystem>
#include <fstream>
#include <functional>

#include <unistd.h>

namespace quorvel::test {
namespace {

using ::testing::HasSubstr;
using Json = nlohmann::ordered_json;

// Fills the three hash entries of the valid document. The "clear password" case shows that a text
// of another shape is refused, so a replacement must stay a bcrypt hash.
const std::string kHash = "$2b$10$FS67uDCzbWJV6xzKtVN0DuJFNIe6Kd4lk.fztKttvWHHOL8QStTEu";

// Takes the ids from the environment table, so a domain added there gets a host here too. Putting
// the id in the host keeps hosts distinct, as the loader demands: "ovr_korva_prod" gets
// "ovr_korva_prod.example.invalid".
Json validDocument() {
    Json hosts = Json::object();
    for (const auto& id : EnvironmentConfig::domainIds())
        hosts[id] = id + ".example.invalid";
    return Json{{"hosts", hosts},
                {"classicPasswordHash", kHash},
                {"advancedPasswordHash", kHash},
                {"secretCodeHash", kHash},
                {"extraRootCertificates", Json::array()}};
}

class DeploymentConfigTest : public TempDirTest {
protected:
    // Reuses one file name, so each call replaces the previous document in the same test.
    std::string write(const std::string& text) {
        const std::string path = tempFile("deployment.json").toStdString();
        // The stream is a temporary, closed at the end of this statement, so the text is on disk
        // before the path is returned.
        std::ofstream(path, std::ios::binary) << text;
        return path;
    }
    // An exception of another type escapes and fails the test. A load that succeeds gives "no
    // error", which contains none of the expected fragments.
    std::string loadError(const std::string& path) {
        try {
            DeploymentConfig::load(path);
        } catch (const DeploymentConfigError& error) {
            return error.what();
        }
        return "no error";
    }
};

TEST_F(DeploymentConfigTest, ShippedDefaultLoadsAndFeedsTheEnvironmentTable) {
    // The macro must be a string literal, because it is joined to the path by literal
    // concatenation.
    const auto config = DeploymentConfig::load(QUORVEL_SOURCE_DIR "/config/deployment.default.json");
    const auto environments = config.environmentConfig();
    EXPECT_EQ(environments.getDomainById("staging", "ovr_korva_staging")->host,
              "korva-staging.quorvel.invalid/api");
    EXPECT_EQ(environments.getDomainById("test", "ovr_global_test")->host, "global-test.quorvel.invalid/api");
    EXPECT_EQ(environments.getDomainById("test", "ovr_korva_test")->host, "korva-test.quorvel.invalid/api");
    EXPECT_EQ(environments.defaultHost(), "global-prod.quorvel.invalid");
    // Compares just the prefix, so the shipped hash can change without touching this test.
    EXPECT_EQ(config.classicPasswordHash.substr(0, 7), "$2b$10$");
    EXPECT_FALSE(config.testPage.hasAccount()) << "no test account is shipped";
    EXPECT_TRUE(config.testPage.stampBarcode.empty());
}

TEST_F(DeploymentConfigTest, ReadsTheOptionalTestPageEntries) {
    Json document = validDocument();
    document["testPage"] =
        Json{{"login", "tester@venue.test"}, {"password", "pw"}, {"zoneId", "/api/zones/4"}};
    const auto config = DeploymentConfig::load(write(document.dump()));
    EXPECT_TRUE(config.testPage.hasAccount());
    EXPECT_EQ(config.testPage.zoneId, "/api/zones/4");
    // An entry left out of "testPage" reads as an empty text and is no error.
    EXPECT_EQ(config.testPage.deviceId, "");
}

TEST_F(DeploymentConfigTest, RefusesEachKindOfBadFileNamingTheFault) {
    EXPECT_THAT(loadError(tempFile("absent.json").toStdString()), HasSubstr("file not found"));
    // A folder does exist, so it needs its own message, apart from "file not found".
    EXPECT_THAT(loadError(tempPath().toStdString()), HasSubstr("is a folder"));

    if (::geteuid() != 0) { // root reads files whatever their mode
        const auto path = write(validDocument().dump());
        std::filesystem::permissions(path, std::filesystem::perms::none);
        EXPECT_THAT(loadError(path), HasSubstr("cannot be read"));
        // With its permissions gone the file could not be opened for writing, and the cases below
        // write to this same path. Removing it needs rights on the folder, not on the file.
        std::filesystem::remove(path);
    }

    struct Case {
        const char* what;
        std::function<void(Json&)> change;
        const char* fault;
    };
    // A null change marks the case whose text is not JSON at all; the others edit a valid
    // document.
    const Case cases[] = {
        {"not json", nullptr, "not valid JSON"},
        {"array", [](Json& d) { d = Json::array(); }, "must be a JSON object"},
        {"no hosts", [](Json& d) { d.erase("hosts"); }, "\"hosts\" must be an object"},
        {"missing host", [](Json& d) { d["hosts"].erase("ovr_talis_test"); },
         "no host for the domain \"ovr_talis_test\""},
        {"unknown domain", [](Json& d) { d["hosts"]["ovr_other"] = "x.invalid"; },
         "unknown domain \"ovr_other\""},
        {"host not text", [](Json& d) { d["hosts"]["ovr_korva_prod"] = 3; }, "host of \"ovr_korva_prod\""},
        {"empty host", [](Json& d) { d["hosts"]["ovr_korva_prod"] = ""; }, "host of \"ovr_korva_prod\""},
        {"scheme", [](Json& d) { d["hosts"]["ovr_korva_prod"] = "https://x.invalid"; },
         "host of \"ovr_korva_prod\""},
        {"shared host", [](Json& d) { d["hosts"]["ovr_talis_test"] = d["hosts"]["ovr_global_prod"]; },
         "the nine hosts must be distinct"},
        {"no hash", [](Json& d) { d.erase("secretCodeHash"); }, "\"secretCodeHash\" must be a bcrypt hash"},
        {"clear password", [](Json& d) { d["classicPasswordHash"] = "1234"; },
         "\"classicPasswordHash\" is not a bcrypt hash"},
        {"certificates", [](Json& d) { d["extraRootCertificates"] = Json::array({"not pem"}); },
         "\"extraRootCertificates\""},
        {"test page not object", [](Json& d) { d["testPage"] = "x"; }, "\"testPage\" must be an object"},
        {"test entry not text",
         [](Json& d) {
             d["testPage"] = Json{{"password", 1234}};
         },
         "\"testPage\" entry \"password\""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Built anew for each case, so one case's edit cannot cause the next one's refusal.
        Json document = validDocument();
        if (c.change)
            c.change(document);
        // The substitute text stops after a key, which no edit of a Json value could produce.
        const std::string text = c.change ? document.dump() : "{\"hosts\": ";
        const auto path = write(text);
        const auto error = loadError(path);
        EXPECT_THAT(error, HasSubstr(c.fault));
        // The message must name the file as well as the fault.
        EXPECT_THAT(error, HasSubstr(path));
    }
    // The unedited document loads, which ties the refusals above to their edits.
    EXPECT_NO_THROW(DeploymentConfig::load(write(validDocument().dump())));
}

} // namespace
} // namespace quorvel::test
