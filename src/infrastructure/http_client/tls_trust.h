#pragma once

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslError>
#include <QString>

namespace quorvel {

// The TLS trust of the server client. Verification always runs; trust is only ever widened by explicit
// root certificates or, when bad certificates are allowed, by pinning the first certificate seen for a host.
class TlsTrust {
public:
    // Adds the root certificates found in PEM or DER bytes; returns how many were added.
    int addTrustedRootCertificates(const QByteArray& bytes);

    // The configuration every request uses: the system's roots plus the added ones.
    QSslConfiguration configuration() const;

    enum class Verdict { refuse, accept, refuseChangedPin };

    // Decides on a certificate that failed verification for host. Without allowBadCertificates it is
    // refused; with it, the first certificate seen for the host is pinned and only that one is accepted.
    Verdict judge(const QString& host, const QList<QSslError>& errors, bool allowBadCertificates);

    static QString changedPinMessage(const QString& host);

private:
    QList<QSslCertificate> _extraRoots;
    QMap<QString, QSslCertificate> _pinned;
};

} // namespace quorvel
