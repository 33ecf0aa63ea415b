#pragma once

#include "core/application/persistence/key_value_storage_interface.h"

#include <QByteArray>
#include <QSslCertificate>
#include <QString>

#include <memory>
#include <optional>

namespace quorvel {

// The server certificate pinned for each host, kept in the key-value store so that after a restart only
// that certificate is trusted again, never whatever a host presents first.
class CertificatePins {
public:
    // The key of the pins: one JSON object, host -> base64 of the pinned certificate's DER bytes.
    static constexpr const char* storageKey = "server_certificate_pins";

    explicit CertificatePins(std::shared_ptr<KeyValueStorageInterface> storage)
        : _storage(std::move(storage)) {}

    // The DER bytes pinned for host, or none. A stored entry that cannot be read gives empty bytes, which
    // match no certificate: an unreadable pin refuses rather than being pinned again.
    std::optional<QByteArray> find(const QString& host) const;
    void pin(const QString& host, const QSslCertificate& certificate);

private:
    std::shared_ptr<KeyValueStorageInterface> _storage;
};

} // namespace quorvel
