#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>

#include <nlohmann/json.hpp>
#include <qcoro/qcorotask.h>

namespace quorvel {

class KeyValueStoreError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The per-user key-value document: one JSON object in the application-support folder, read whole when
// opened and answered from memory. Every change is visible at once; the document is then rewritten on the
// event loop, in the order of the changes, atomically and readable by the user only. Keys carry a prefix
// of the store's own in the document, which callers never see.
class KeyValueStore : public QObject {
    Q_OBJECT
public:
    static constexpr const char* documentFileName = "quorvel_prefs.json";
    static constexpr const char* keyPrefix = "quorvel.";

    // The document's path in the application-support folder.
    static QString defaultDocumentPath();

    // The one rule for a document the store can open, which the corruption check of the backups applies
    // too: a JSON object. The document, or none with the reason in `error`.
    static std::optional<nlohmann::ordered_json> parseDocument(const QByteArray& content,
                                                               std::string* error = nullptr);

    // Reads the document (an absent one is an empty store). Throws KeyValueStoreError when the file cannot be
    // read or is not a JSON object.
    explicit KeyValueStore(QString documentPath = defaultDocumentPath());
    // Writes what is still pending (a failed rewrite's changes included), unless frozen.
    ~KeyValueStore() override;

    const QString& documentPath() const { return _documentPath; }

    // The value under `key`, or none when absent.
    std::optional<nlohmann::ordered_json> value(const std::string& key) const;
    void setValue(const std::string& key, nlohmann::ordered_json value);
    void remove(const std::string& key);

    // Completes once every change made before the call is on disk: true when the rewrite succeeded.
    QCoro::Task<bool> written();

    // Writes the pending changes now, and those of a rewrite that failed. True when the document on disk
    // matches memory.
    bool flush();

    // From now on the document is never written again by this process (after a restore replaced it on disk).
    void freeze();
    bool isFrozen() const { return _frozen; }
    // Freezes every open store of the document at `documentPath`.
    static void freezeStoresOf(const QString& documentPath);
    // The whole document, stored keys as written, of an open store of `documentPath`; none when none is open.
    static std::optional<nlohmann::ordered_json> openDocumentOf(const QString& documentPath);

signals:
    void documentWritten(quint64 generation, bool ok);

protected:
    bool event(QEvent* event) override;

private:
    void scheduleWrite();
    bool isDiskBehind() const;
    void finishWrite(bool ok);

    QString _documentPath;
    nlohmann::ordered_json _document = nlohmann::ordered_json::object();
    quint64 _changes = 0;
    quint64 _written = 0;
    bool _lastWriteOk = true;
    bool _writeScheduled = false;
    bool _frozen = false;
};

} // namespace quorvel
