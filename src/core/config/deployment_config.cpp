/*
 * Turns the deployment's JSON text into a checked configuration, or throws at the first fault
 * found. Loading reads the whole file and hands its text to the parser, together with the quoted
 * path that error messages show. Parsing checks the hosts first, then the three required hashes,
 * then the optional certificates and test page values. The configuration is returned only after
 * every check has passed, so a caller never receives a half-filled one.
 */
#include "core/config/deployment_config.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace quorvel {

namespace {

using Json = nlohmann::ordered_json;

// Because this never returns, the checks below can go on to use the value they tested without an
// else branch.
[[noreturn]] void refuse(const std::string& source, const std::string& fault) {
    throw DeploymentConfigError("Deployment configuration " + source + ": " + fault);
}

// libxcrypt's bcrypt prefixes, then "NN$" and 53 characters of salt and hash.
bool looksLikeBcrypt(const std::string& hash) {
    // The length adds up as 4 characters of prefix, 2 of cost, one "$" and 53 of salt and hash,
    // which makes 60. In "$2b$12$..." the third "$" is therefore at index 6, and the size test
    // before it keeps that index within the text.
    static constexpr const char* kPrefixes[] = {"$2a$", "$2b$", "$2y$"};
    const bool knownPrefix = std::any_of(std::begin(kPrefixes), std::end(kPrefixes),
                                         [&](const char* p) { return hash.rfind(p, 0) == 0; });
    return knownPrefix && hash.size() == 60 && hash[6] == '$';
}

bool isUsableHost(const std::string& host) {
    // The unsigned char parameter matters: std::isspace is undefined for negative values, which
    // bytes outside ASCII can give where char is signed.
    const bool hasBlank =
        std::any_of(host.begin(), host.end(), [](unsigned char c) { return std::isspace(c); });
    return !host.empty() && !hasBlank && host.find("://") == std::string::npos && host.front() != '/';
}

// Both messages name the key but leave out the text found, so a password put there by mistake is
// not repeated in the error.
std::string readHash(const Json& document, const char* key, const std::string& source) {
    const auto found = document.find(key);
    if (found == document.end() || !found->is_string())
        refuse(source, std::string("\"") + key + "\" must be a bcrypt hash text");
    const auto hash = found->get<std::string>();
    if (!looksLikeBcrypt(hash))
        refuse(source,
               std::string("\"") + key + "\" is not a bcrypt hash ($2a$, $2b$ or $2y$, 60 characters)");
    return hash;
}

} // namespace

DeploymentConfig DeploymentConfig::load(const std::string& path) {
    const std::string source = "\"" + path + "\"";
    std::error_code error;
    // With an error code this overload does not throw: a path that cannot be examined gives false
    // and is reported as not found.
    if (!std::filesystem::exists(path, error))
        refuse(source, "file not found");
    // Opening a folder as a stream can succeed on some platforms and fail only on reading, so it
    // is ruled out beforehand.
    if (std::filesystem::is_directory(path, error))
        refuse(source, "is a folder, not a file");
    std::ifstream file(path, std::ios::binary);
    if (!file)
        refuse(source, std::string("cannot be read (") + std::strerror(errno) + ")");
    std::ostringstream text;
    text << file.rdbuf();
    // An empty file does not set the bad state; its empty text goes on to the parser, which
    // refuses it as invalid JSON.
    if (file.bad())
        refuse(source, "cannot be read");
    return parse(text.str(), source);
}

DeploymentConfig DeploymentConfig::parse(const std::string& text, const std::string& source) {
    Json document;
    try {
        document = Json::parse(text);
    } catch (const Json::parse_error& error) {
        refuse(source, std::string("not valid JSON (") + error.what() + ")");
    }
    if (!document.is_object())
        refuse(source, "must be a JSON object");

    DeploymentConfig config;
    const auto hosts = document.find("hosts");
    if (hosts == document.end() || !hosts->is_object())
        refuse(source, "\"hosts\" must be an object of the nine domain hosts");
    const auto& domainIds = EnvironmentConfig::domainIds();
    for (const auto& [domainId, host] : hosts->items()) {
        // Unknown names are refused before missing ones are looked for, so a misspelt domain is
        // reported under the spelling used in the file.
        if (std::find(domainIds.begin(), domainIds.end(), domainId) == domainIds.end())
            refuse(source, "\"hosts\" names an unknown domain \"" + domainId + "\"");
        if (!host.is_string() || !isUsableHost(host.get<std::string>()))
            refuse(source, "the host of \"" + domainId +
                               "\" must be a host name, optionally followed by a path such as \"/api\"");
        config.hostsByDomainId[domainId] = host.get<std::string>();
    }
    // Since unknown names were refused above, passing this loop means the map holds exactly the
    // known domains.
    for (const auto& domainId : domainIds)
        if (!config.hostsByDomainId.contains(domainId))
            refuse(source, "\"hosts\" has no host for the domain \"" + domainId + "\"");
    // Starting b just after a compares each pair once and no host with itself, 36 comparisons for
    // nine hosts. The texts are compared exactly, so "host" and "host/api" count as distinct.
    for (auto a = config.hostsByDomainId.begin(); a != config.hostsByDomainId.end(); ++a)
        for (auto b = std::next(a); b != config.hostsByDomainId.end(); ++b)
            if (a->second == b->second)
                refuse(source, "the domains \"" + a->first + "\" and \"" + b->first + "\" share the host \"" +
                                   a->second + "\"; the nine hosts must be distinct");

    config.classicPasswordHash = readHash(document, "classicPasswordHash", source);
    config.advancedPasswordHash = readHash(document, "advancedPasswordHash", source);
    config.secretCodeHash = readHash(document, "secretCodeHash", source);

    // An absent key leaves the list empty, but a key present with null is refused because null is
    // not an array.
    if (const auto certificates = document.find("extraRootCertificates"); certificates != document.end()) {
        if (!certificates->is_array())
            refuse(source, "\"extraRootCertificates\" must be a list of PEM texts");
        // Only the PEM opening marker is looked for; the certificate itself is not decoded here.
        for (const auto& pem : *certificates) {
            if (!pem.is_string() ||
                pem.get<std::string>().find("-----BEGIN CERTIFICATE-----") == std::string::npos)
                refuse(source, "\"extraRootCertificates\" must hold only PEM certificate texts");
            config.extraRootCertificates.push_back(pem.get<std::string>());
        }
    }
    if (const auto testPage = document.find("testPage"); testPage != document.end()) {
        if (!testPage->is_object())
            refuse(source, "\"testPage\" must be an object of texts");
        // Each key is paired with the address of the field it fills, so a new text entry needs
        // only a new row here. The pointers refer to the local config and are used only before it
        // is returned.
        const std::pair<const char*, std::string*> entries[] = {
            {"login", &config.testPage.login},
            {"password", &config.testPage.password},
            {"stampBarcode", &config.testPage.stampBarcode},
            {"deviceId", &config.testPage.deviceId},
            {"zoneId", &config.testPage.zoneId}};
        for (const auto& [key, target] : entries) {
            const auto found = testPage->find(key);
            // An absent entry keeps its empty default, whereas a null one fails the text check
            // below.
            if (found == testPage->end())
                continue;
            if (!found->is_string())
                refuse(source, std::string("\"testPage\" entry \"") + key + "\" must be a text");
            *target = found->get<std::string>();
        }
    }
    return config;
}

} // namespace quorvel
