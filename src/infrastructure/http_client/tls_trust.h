#pragma once

#include "infrastructure/http_client/certificate_pins.h"

#include <QByteArray>
#include <QList>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslError>
#include <QString>

#include <memory>

namespace quorvel {

// The TLS trust of the server client. Verification always runs; trust is only ever widened by explicit
// root certificates or, when bad certificates are allowed, by pinning for each host the first certificate
// that failed verification only for want of a trusted issuer; pins outlive a restart.
class TlsTrust {
public:
    // pinStorage keeps the pins across restarts.
    explicit TlsTrust(std::shared_ptr<KeyValueStorageInterface> pinStorage) : _pins(std::move(pinStorage)) {}

    // Adds the root certificates found in PEM or DER bytes; returns how many were added.
    int addTrustedRootCertificates(const QByteArray& bytes);

    // The configuration every request uses: the system's roots plus the added ones.
    QSslConfiguration configuration() const;

    enum class Verdict { refuse, accept, refuseChangedPin };

    // Decides on the peer's own certificate (leaf) that failed verification for host with these errors.
    // Without allowBadCertificates it is refused. With it, a leaf whose only faults are that it is
    // self-signed or of an unknown issuer (and then possibly that it names another host) is pinned for the
    // host on first use; from then on only that leaf, byte for byte, is accepted.
    Verdict judge(const QString& host, const QSslCertificate& leaf, const QList<QSslError>& errors,
                  bool allowBadCertificates);

    static QString changedPinMessage(const QString& host);

private:
    QList<QSslCertificate> _extraRoots;
    CertificatePins _pins;
};

} // namespace quorvel
