#include "infrastructure/http_client/tls_trust.h"

#include "core/platform/log.h"

namespace quorvel {

namespace {

// The errors of a leaf that cannot be verified because nothing trusted vouches for it.
bool isUnvouchedLeaf(QSslError::SslError error) {
    switch (error) {
    case QSslError::SelfSignedCertificate:
    case QSslError::UnableToGetLocalIssuerCertificate:
    case QSslError::UnableToVerifyFirstCertificate:
        return true;
    default:
        return false;
    }
}

// True when every error is about the leaf itself and says that nothing trusted vouches for it, apart from a
// host name it may not carry: a self-signed server reached by its address often names no address. A pin is
// exact, so the name adds no trust; but a leaf that an authority vouches for and that names another host is
// not such a server. Any other fault (a bad signature, an expired date, a certificate of the chain) refuses.
bool failsOnlyForItsIssuer(const QSslCertificate& leaf, const QList<QSslError>& errors) {
    const QByteArray leafBytes = leaf.toDer();
    bool unvouched = false;
    for (const auto& error : errors) {
        if (!error.certificate().isNull() && error.certificate().toDer() != leafBytes) {
            return false;
        }
        if (isUnvouchedLeaf(error.error())) {
            unvouched = true;
        } else if (error.error() != QSslError::HostNameMismatch) {
            return false;
        }
    }
    return unvouched;
}

std::string describe(const QList<QSslError>& errors) {
    QStringList texts;
    for (const auto& error : errors) {
        texts << error.errorString();
    }
    return texts.join("; ").toStdString();
}

} // namespace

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

TlsTrust::Verdict TlsTrust::judge(const QString& host, const QSslCertificate& leaf,
                                  const QList<QSslError>& errors, bool allowBadCertificates) {
    if (!allowBadCertificates || leaf.isNull()) {
        return Verdict::refuse;
    }
    const QByteArray leafBytes = leaf.toDer();
    const auto pinned = _pins.find(host);
    if (pinned && *pinned != leafBytes) {
        log::e(changedPinMessage(host).toStdString());
        return Verdict::refuseChangedPin;
    }
    if (!failsOnlyForItsIssuer(leaf, errors)) {
        log::e("The certificate of " + host.toStdString() + " is refused: " + describe(errors));
        return Verdict::refuse;
    }
    if (!pinned) {
        _pins.pin(host, leaf);
        log::w("Trusting the unverified certificate of " + host.toStdString() + " on first use (SHA-256 " +
               leaf.digest(QCryptographicHash::Sha256).toHex(':').toStdString() + ")");
    }
    return Verdict::accept;
}

QString TlsTrust::changedPinMessage(const QString& host) {
    return QStringLiteral("The certificate of %1 is not the one trusted before; the connection is refused")
        .arg(host);
}

} // namespace quorvel
