/*
 * Seals a clear text into a marked base64 text and opens it again. protect seals the bytes and
 * puts the marker in front; unprotect checks the marker, decodes the rest and opens it. Outside
 * Windows both work with the key file, which protect creates when no usable key is there and
 * unprotect only reads. A failing step gives nullopt without a reason, and the object keeps
 * nothing between calls but the path of the key file.
 */
#include "infrastructure/persistence/key_value/token_protection.h"

#include "infrastructure/persistence/app_folders.h"
#include "infrastructure/persistence/private_file.h"

#include <QByteArray>
#include <QFile>
#include <QFileInfo>

#include <cstring>
#include <memory>

#ifdef Q_OS_WIN
// dpapi.h leans on the declarations of windows.h.
#include <windows.h>

#include <dpapi.h>
#else
#include <openssl/evp.h>
#include <openssl/rand.h>
#endif

namespace quorvel {

namespace {

// These sizes follow the cipher: AES-256 takes a 32-byte key, and 12 bytes is GCM's default nonce
// length, so no call has to set another.
constexpr int keySize = 32;
constexpr int nonceSize = 12;
constexpr int tagSize = 16;
// Binds a protected value to its use, so it cannot be moved to another purpose.
constexpr char associatedData[] = "quorvel.current_token";

#ifndef Q_OS_WIN

// A file of any size but 32 bytes counts as no key: the cipher reads 32 bytes whatever the array
// holds.
std::optional<QByteArray> readKey(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    QByteArray key = file.readAll();
    if (key.size() != keySize)
        return std::nullopt;
    return key;
}

// A key already there is reused, as values sealed with it open with no other. A new key is
// returned only once it is on disk; otherwise a value could be sealed with a key that is gone at
// exit.
std::optional<QByteArray> readOrCreateKey(const QString& path) {
    if (auto key = readKey(path))
        return key;
    QByteArray key(keySize, '\0');
    if (RAND_bytes(reinterpret_cast<unsigned char*>(key.data()), keySize) != 1)
        return std::nullopt;
    PrivateFile::makeFolder(QFileInfo(path).absolutePath());
    if (!PrivateFile::writeAtomically(path, key))
        return std::nullopt;
    return key;
}

using CipherContext = std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)>;

// Returns nonce, cipher text and tag in one array, the layout that decrypt cuts apart. GCM adds no
// padding, so 100 clear bytes give 12 + 100 + 16 = 128.
std::optional<QByteArray> encrypt(const QByteArray& key, const QByteArray& clear) {
    // Drawn anew for each call: a nonce repeated under the same key would break GCM's secrecy and
    // its tag.
    QByteArray nonce(nonceSize, '\0');
    if (RAND_bytes(reinterpret_cast<unsigned char*>(nonce.data()), nonceSize) != 1)
        return std::nullopt;
    CipherContext context(EVP_CIPHER_CTX_new(), EVP_CIPHER_CTX_free);
    auto* keyBytes = reinterpret_cast<const unsigned char*>(key.constData());
    auto* nonceBytes = reinterpret_cast<const unsigned char*>(nonce.constData());
    QByteArray cipher(clear.size(), '\0');
    QByteArray tag(tagSize, '\0');
    int length = 0;
    // The order is fixed: key and nonce, then the associated data (the update with a null output),
    // then the text. The tag can be read only after the final step.
    if (!context ||
        EVP_EncryptInit_ex(context.get(), EVP_aes_256_gcm(), nullptr, keyBytes, nonceBytes) != 1 ||
        EVP_EncryptUpdate(context.get(), nullptr, &length,
                          reinterpret_cast<const unsigned char*>(associatedData),
                          int(std::strlen(associatedData))) != 1 ||
        EVP_EncryptUpdate(context.get(), reinterpret_cast<unsigned char*>(cipher.data()), &length,
                          reinterpret_cast<const unsigned char*>(clear.constData()),
                          int(clear.size())) != 1 ||
        EVP_EncryptFinal_ex(context.get(), reinterpret_cast<unsigned char*>(cipher.data()) + length,
                            &length) != 1 ||
        EVP_CIPHER_CTX_ctrl(context.get(), EVP_CTRL_GCM_GET_TAG, tagSize, tag.data()) != 1)
        return std::nullopt;
    return nonce + cipher + tag;
}

std::optional<QByteArray> decrypt(const QByteArray& key, const QByteArray& sealed) {
    // Fewer than 28 bytes cannot hold a nonce and a tag. Exactly 28 is a sealed empty text.
    if (sealed.size() < nonceSize + tagSize)
        return std::nullopt;
    const QByteArray nonce = sealed.left(nonceSize);
    const QByteArray cipher = sealed.mid(nonceSize, sealed.size() - nonceSize - tagSize);
    QByteArray tag = sealed.right(tagSize);
    CipherContext context(EVP_CIPHER_CTX_new(), EVP_CIPHER_CTX_free);
    // Holds unverified bytes until the final call has passed, so it is not returned before that.
    QByteArray clear(cipher.size(), '\0');
    int length = 0;
    if (!context ||
        EVP_DecryptInit_ex(context.get(), EVP_aes_256_gcm(), nullptr,
                           reinterpret_cast<const unsigned char*>(key.constData()),
                           reinterpret_cast<const unsigned char*>(nonce.constData())) != 1 ||
        EVP_DecryptUpdate(context.get(), nullptr, &length,
                          reinterpret_cast<const unsigned char*>(associatedData),
                          int(std::strlen(associatedData))) != 1 ||
        EVP_DecryptUpdate(context.get(), reinterpret_cast<unsigned char*>(clear.data()), &length,
                          reinterpret_cast<const unsigned char*>(cipher.constData()),
                          int(cipher.size())) != 1 ||
        EVP_CIPHER_CTX_ctrl(context.get(), EVP_CTRL_GCM_SET_TAG, tagSize, tag.data()) != 1)
        return std::nullopt;
    // The tag check: a value sealed with another key or altered fails here.
    if (EVP_DecryptFinal_ex(context.get(), reinterpret_cast<unsigned char*>(clear.data()) + length,
                            &length) != 1)
        return std::nullopt;
    return clear;
}

#else

// Both directions share this function, `protect` choosing between them, so the same entropy goes
// into each; with other entropy the system could not unprotect the value.
// CRYPTPROTECT_UI_FORBIDDEN makes a call that would need a prompt fail instead.
std::optional<QByteArray> windowsProtect(const QByteArray& clear, bool protect) {
    DATA_BLOB input{DWORD(clear.size()), reinterpret_cast<BYTE*>(const_cast<char*>(clear.constData()))};
    DATA_BLOB entropy{DWORD(sizeof(associatedData) - 1),
                      reinterpret_cast<BYTE*>(const_cast<char*>(associatedData))};
    DATA_BLOB output{0, nullptr};
    const BOOL ok = protect ? CryptProtectData(&input, nullptr, &entropy, nullptr, nullptr,
                                               CRYPTPROTECT_UI_FORBIDDEN, &output)
                            : CryptUnprotectData(&input, nullptr, &entropy, nullptr, nullptr,
                                                 CRYPTPROTECT_UI_FORBIDDEN, &output);
    if (!ok)
        return std::nullopt;
    // The system allocates the output buffer, so its bytes are copied before LocalFree releases
    // it.
    QByteArray result(reinterpret_cast<const char*>(output.pbData), int(output.cbData));
    LocalFree(output.pbData);
    return result;
}

#endif

} // namespace

QString TokenProtection::defaultKeyFilePath() {
    return AppFolders::appSupport() + QStringLiteral("/") + QString::fromLatin1(keyFileName);
}

TokenProtection::TokenProtection(QString keyFilePath) : _keyFilePath(std::move(keyFilePath)) {}

bool TokenProtection::isProtected(const std::string& stored) {
    return stored.starts_with(marker);
}

std::optional<std::string> TokenProtection::protect(const std::string& clear) const {
    const QByteArray input = QByteArray::fromStdString(clear);
#ifdef Q_OS_WIN
    const auto sealed = windowsProtect(input, true);
#else
    const auto key = readOrCreateKey(_keyFilePath);
    if (!key)
        return std::nullopt;
    const auto sealed = encrypt(*key, input);
#endif
    if (!sealed)
        return std::nullopt;
    return marker + sealed->toBase64().toStdString();
}

std::optional<std::string> TokenProtection::unprotect(const std::string& stored) const {
    if (!isProtected(stored))
        return std::nullopt;
    // Decoding starts after the five characters of the marker. Without the abort option,
    // characters outside the base64 alphabet would be skipped and a damaged value would decode to
    // other bytes.
    const auto decoded =
        QByteArray::fromBase64Encoding(QByteArray::fromStdString(stored.substr(std::strlen(marker))),
                                       QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        return std::nullopt;
#ifdef Q_OS_WIN
    const auto clear = windowsProtect(*decoded, false);
#else
    // No key is created here: a new one could not open a value sealed earlier.
    const auto key = readKey(_keyFilePath);
    if (!key)
        return std::nullopt;
    const auto clear = decrypt(*key, *decoded);
#endif
    if (!clear)
        return std::nullopt;
    return clear->toStdString();
}

} // namespace quorvel
