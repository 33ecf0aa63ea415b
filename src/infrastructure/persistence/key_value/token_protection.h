#pragma once

#include <QString>

#include <optional>
#include <string>

namespace quorvel {

// Protects the token pair for the current operating-system user before it is stored in the key-value
// document. Linux: AES-256-GCM with a random per-user key kept in its own file (0600) beside the document,
// never inside it, so backups of the document do not carry it. Windows: the system's per-user data
// protection.
class TokenProtection {
public:
    // Protected values start with this marker; anything else is a clear value of an earlier version.
    static constexpr const char* marker = "qvp1:";
    static constexpr const char* keyFileName = "quorvel_token.key";

    static QString defaultKeyFilePath();

    explicit TokenProtection(QString keyFilePath = defaultKeyFilePath());

    static bool isProtected(const std::string& stored);

    // The protected text, or none when protection failed (the caller must then not store the clear text).
    std::optional<std::string> protect(const std::string& clear) const;
    // The clear text, or none when the value cannot be unprotected (another key, another user, damage).
    std::optional<std::string> unprotect(const std::string& stored) const;

private:
    QString _keyFilePath;
};

} // namespace quorvel
