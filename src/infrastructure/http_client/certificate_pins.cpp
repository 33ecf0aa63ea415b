/*
 * Looks up and records one server certificate per host in a single JSON object in the key-value
 * store. Each call reads that object afresh; while it is unreadable, lookups give bytes that match
 * no certificate and pinning writes nothing.
 */
#include "infrastructure/http_client/certificate_pins.h"

#include "core/domain/json/record_json.h"
#include "core/platform/log.h"

namespace quorvel {

namespace {

struct StoredPins {
    Json hosts = Json::object();
    bool readable = true;
};

StoredPins read(const KeyValueStorageInterface& storage) {
    StoredPins stored;
    try {
        const std::string text = storage.getString(CertificatePins::storageKey, "");
        if (!text.empty()) {
            stored.hosts = json::parse(text);
        }
        // Valid JSON of another shape, such as [1], is as unusable as a parse error; an empty text
        // keeps the empty object and counts as readable.
        stored.readable = stored.hosts.is_object();
    } catch (const std::exception&) { // of another type, or not JSON
        stored.readable = false;
    }
    if (!stored.readable) {
        log::e("The pinned server certificates cannot be read; unverified certificates are refused");
    }
    return stored;
}

} // namespace

std::optional<QByteArray> CertificatePins::find(const QString& host) const {
    const StoredPins stored = read(*_storage);
    if (!stored.readable) {
        return QByteArray();
    }
    const auto entry = stored.hosts.find(host.toStdString());
    if (entry == stored.hosts.end()) {
        return std::nullopt;
    }
    if (!entry->is_string()) {
        return QByteArray();
    }
    // Decoding stops at a bad character instead of skipping it, so a damaged pin cannot turn into
    // other bytes.
    const auto decoded = QByteArray::fromBase64Encoding(QByteArray::fromStdString(entry->get<std::string>()),
                                                        QByteArray::AbortOnBase64DecodingErrors);
    return decoded ? *decoded : QByteArray();
}

void CertificatePins::pin(const QString& host, const QSslCertificate& certificate) {
    StoredPins stored = read(*_storage);
    if (!stored.readable) {
        return; // never overwrite pins that could not be read
    }
    // The object just read is written back whole, which replaces this host's pin and keeps the
    // others.
    stored.hosts[host.toStdString()] = certificate.toDer().toBase64().toStdString();
    _storage->setString(storageKey, stored.hosts.dump());
}

} // namespace quorvel
