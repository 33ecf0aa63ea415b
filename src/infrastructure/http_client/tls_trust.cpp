#include "infrastructure/http_client/tls_trust.h"

#include "core/platform/log.h"

namespace quorvel {

int TlsTrust::addTrustedRootCertificates(const QByteArray& bytes) {
    auto certificates = QSslCertificate::fromData(bytes, QSsl::Pem);
    if (certificates.isEmpty()) {
        certificates = QSslCertificate::fromData(bytes, QSsl::Der);
    }
    int added = 0;
    for (const auto& certificate : certificates) {
        if (!certificate.isNull() && !_extraRoots.contains(certificate)) {
            _extraRoots.append(certificate);
            ++added;
        }
    }
    return added;
}

QSslConfiguration TlsTrust::configuration() const {
    auto configuration = QSslConfiguration::defaultConfiguration();
    configuration.setPeerVerifyMode(QSslSocket::VerifyPeer);
    if (!_extraRoots.isEmpty()) {
        configuration.addCaCertificates(_extraRoots);
    }
    return configuration;
}

TlsTrust::Verdict TlsTrust::judge(const QString& host, const QList<QSslError>& errors,
                                  bool allowBadCertificates) {
    if (!allowBadCertificates || errors.isEmpty()) {
        return Verdict::refuse;
    }
    QSslCertificate presented;
    for (const auto& error : errors) {
        if (!error.certificate().isNull()) {
            presented = error.certificate();
            break;
        }
    }
    if (presented.isNull()) {
        return Verdict::refuse;
    }
    const auto pinned = _pinned.constFind(host);
    if (pinned == _pinned.constEnd()) {
        _pinned.insert(host, presented);
        log::w("Trusting the unverified certificate of " + host.toStdString() + " on first use (SHA-256 " +
               presented.digest(QCryptographicHash::Sha256).toHex(':').toStdString() + ")");
        return Verdict::accept;
    }
    if (*pinned == presented) {
        return Verdict::accept;
    }
    log::e(changedPinMessage(host).toStdString());
    return Verdict::refuseChangedPin;
}

QString TlsTrust::changedPinMessage(const QString& host) {
    return QStringLiteral("The certificate of %1 is not the one trusted before; the connection is refused")
        .arg(host);
}

} // namespace quorvel
