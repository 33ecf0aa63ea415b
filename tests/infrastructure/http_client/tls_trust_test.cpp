/*
 * Checks how TlsTrust judges a certificate that failed verification and what the verdict leaves
 * stored. Each test hands judge a host, a leaf read from a PEM file, a hand-built list of
 * QSslError and the flag that allows bad certificates, so no TLS connection is opened. Pins live
 * in a key-value store in a temporary folder, which the tests also read and write directly. Call
 * order matters: an accepted leaf is pinned, and later verdicts for that host are measured against
 * it.
 */
#include "infrastructure/http_client/tls_trust.h"
#include "infrastructure/persistence/key_value/key_value_storage.h"
#include "infrastructure/persistence/key_value/key_value_store.h"
#include "tests/support/temp_dir.h"

#include <QFile>

#include <stdexcept>

namespace quorvel::test {
namespace {

using Verdict = TlsTrust::Verdict;

// Throws when the file cannot be opened, but a file that opens and holds no PEM certificate gives
// a null QSslCertificate without an exception.
QSslCertificate certificate(const char* name) {
    QFile file(QStringLiteral(QUORVEL_TEST_DATA_DIR "/tls/") + QLatin1String(name));
    if (!file.open(QIODevice::ReadOnly)) {
        throw std::runtime_error(std::string("cannot read ") + name);
    }
    return QSslCertificate(file.readAll(), QSsl::Pem);
}

// The last test spells this same address as a JSON key in a stored document, so the two must
// change together.
const QString host = "127.0.0.1";

// The judgement of a certificate that failed verification, with bad certificates allowed.
class TlsTrustTest : public TempDirTest {
protected:
    void SetUp() override {
        TempDirTest::SetUp();
        keyValues =
            std::make_shared<KeyValueStorage>(std::make_shared<KeyValueStore>(tempFile("prefs.json")));
        // Shares its storage with the tests, which can therefore remove or replace the pins behind
        // its back.
        trust = std::make_unique<TlsTrust>(keyValues);
    }

    // Builds a new CertificatePins on each call, so the answer comes from the storage and not from
    // state held by trust.
    bool isPinned() const { return CertificatePins(keyValues).find(host).has_value(); }

    const QSslCertificate selfSigned = certificate("self_signed.pem");
    const QSslCertificate unknownIssuer = certificate("other_server.pem"); // its CA is not sent, nor trusted
    const QSslCertificate otherName = certificate("wrong_host.pem");       // a trusted CA's, for another host
    // Names selfSigned as its issuer, but is signed by another key.
    const QSslCertificate impostor = certificate("attacker.pem");
    std::shared_ptr<KeyValueStorage> keyValues;
    std::unique_ptr<TlsTrust> trust;
};

TEST_F(TlsTrustTest, OnFirstUseOnlyALeafThatNothingTrustedVouchesForIsPinned) {
    struct Case {
        const char* what;
        QSslCertificate leaf;
        QList<QSslError> errors;
        Verdict expected;
    };
    // A host name mismatch is tolerated beside a self-signed error but refused alone, while expiry
    // spoils an otherwise acceptable leaf. The error's subject counts too: SelfSignedCertificate
    // about selfSigned accepts selfSigned, yet refuses impostor.
    const Case cases[] = {
        {"self-signed",
         selfSigned,
         {QSslError(QSslError::SelfSignedCertificate, selfSigned)},
         Verdict::accept},
        {"unknown issuer",
         unknownIssuer,
         {QSslError(QSslError::UnableToGetLocalIssuerCertificate, unknownIssuer),
          QSslError(QSslError::UnableToVerifyFirstCertificate, unknownIssuer)},
         Verdict::accept},
        {"self-signed, reached by a name it does not carry",
         selfSigned,
         {QSslError(QSslError::SelfSignedCertificate, selfSigned),
          QSslError(QSslError::HostNameMismatch, selfSigned)},
         Verdict::accept},
        {"vouched for, but for another host",
         otherName,
         {QSslError(QSslError::HostNameMismatch, otherName)},
         Verdict::refuse},
        {"a forged leaf before the certificate it names as issuer",
         impostor,
         {QSslError(QSslError::SelfSignedCertificateInChain, selfSigned),
          QSslError(QSslError::CertificateSignatureFailed, impostor)},
         Verdict::refuse},
        {"an error about another certificate than the leaf",
         impostor,
         {QSslError(QSslError::SelfSignedCertificate, selfSigned)},
         Verdict::refuse},
        {"self-signed and expired",
         selfSigned,
         {QSslError(QSslError::SelfSignedCertificate, selfSigned),
          QSslError(QSslError::CertificateExpired, selfSigned)},
         Verdict::refuse},
        {"no error at all", selfSigned, {}, Verdict::refuse},
        {"no peer certificate",
         QSslCertificate(),
         {QSslError(QSslError::SelfSignedCertificate, selfSigned)},
         Verdict::refuse},
    };
    for (const auto& c : cases) {
        // Each case must be a first use. Without this, the pin from the first row would still
        // stand when the second row presents unknownIssuer, and the verdict would be
        // refuseChangedPin.
        keyValues->remove(CertificatePins::storageKey);
        EXPECT_EQ(trust->judge(host, c.leaf, c.errors, true), c.expected) << c.what;
        // A refusal must leave no pin, or a later visit would be compared with a leaf that was
        // never accepted.
        EXPECT_EQ(isPinned(), c.expected == Verdict::accept) << c.what;
    }
}

TEST_F(TlsTrustTest, WithoutAllowingBadCertificatesEverythingIsRefusedAndNothingPinned) {
    // The same leaf and error are accepted in the table above, so the false flag alone decides
    // here.
    EXPECT_EQ(
        trust->judge(host, selfSigned, {QSslError(QSslError::SelfSignedCertificate, selfSigned)}, false),
        Verdict::refuse);
    EXPECT_FALSE(isPinned());
}

TEST_F(TlsTrustTest, OncePinnedOnlyThatLeafByteForByteWithNoOtherFaultIsAccepted) {
    const QList<QSslError> selfSignedErrors{QSslError(QSslError::SelfSignedCertificate, selfSigned)};
    // Sets the pin the remaining checks rely on, hence the ASSERT.
    ASSERT_EQ(trust->judge(host, selfSigned, selfSignedErrors, true), Verdict::accept);

    EXPECT_EQ(trust->judge(host, selfSigned, selfSignedErrors, true), Verdict::accept);
    // The pinned certificate appears in the errors as the supposed issuer, but it is the leaf that
    // must match the pin.
    EXPECT_EQ(trust->judge(host, impostor,
                           {QSslError(QSslError::SelfSignedCertificateInChain, selfSigned),
                            QSslError(QSslError::CertificateSignatureFailed, impostor)},
                           true),
              Verdict::refuseChangedPin);
    // On a host without a pin this leaf and error are accepted, as the final check shows; here the
    // existing pin turns them down.
    EXPECT_EQ(trust->judge(host, unknownIssuer,
                           {QSslError(QSslError::UnableToGetLocalIssuerCertificate, unknownIssuer)}, true),
              Verdict::refuseChangedPin);
    // The leaf matches its pin, so the expiry gives a plain refuse and not refuseChangedPin.
    EXPECT_EQ(trust->judge(host, selfSigned,
                           {QSslError(QSslError::SelfSignedCertificate, selfSigned),
                            QSslError(QSslError::CertificateExpired, selfSigned)},
                           true),
              Verdict::refuse);
    // Pins are per host.
    EXPECT_EQ(trust->judge("10.0.0.2", unknownIssuer,
                           {QSslError(QSslError::UnableToGetLocalIssuerCertificate, unknownIssuer)}, true),
              Verdict::accept);
}

TEST_F(TlsTrustTest, UnreadablePinsRefuseAndAreNotOverwritten) {
    // Three depths of damage: text that is not JSON, JSON that is not an object, and an object
    // whose entry for this host does not decode.
    for (const char* stored : {"not json", R"(["a list"])", R"({"127.0.0.1": "%%% not base64"})"}) {
        keyValues->setString(CertificatePins::storageKey, stored);
        EXPECT_EQ(
            trust->judge(host, selfSigned, {QSslError(QSslError::SelfSignedCertificate, selfSigned)}, true),
            Verdict::refuseChangedPin)
            << stored;
        // Treating the damage as a first use would pin selfSigned and replace this text.
        EXPECT_EQ(keyValues->getString(CertificatePins::storageKey, ""), stored);
    }
}

} // namespace
} // namespace quorvel::test
