#include "infrastructure/persistence/key_value/key_value_store.h"

#include "core/platform/log.h"
#include "infrastructure/persistence/app_folders.h"
#include "infrastructure/persistence/private_file.h"

#include <QCoreApplication>
#include <QEvent>
#include <QFile>
#include <QFileInfo>

#include <mutex>
#include <vector>

#include <qcoro/qcorosignal.h>

namespace quorvel {

namespace {
// The open stores, so that a restore can stop the one whose document it replaced.
std::mutex openStoresMutex;
std::vector<KeyValueStore*>& openStores() {
    static std::vector<KeyValueStore*> stores;
    return stores;
}

std::string prefixed(const std::string& key) {
    return KeyValueStore::keyPrefix + key;
}

QEvent::Type keyValueWriteEvent() {
    static const auto type = QEvent::Type(QEvent::registerEventType());
    return type;
}
} // namespace

QString KeyValueStore::defaultDocumentPath() {
    return AppFolders::appSupport() + QStringLiteral("/") + QString::fromLatin1(documentFileName);
}

std::optional<nlohmann::ordered_json> KeyValueStore::parseDocument(const QByteArray& content,
                                                                   std::string* error) {
    try {
        auto document =
            nlohmann::ordered_json::parse(content.constData(), content.constData() + content.size());
        if (document.is_object())
            return document;
        if (error)
            *error = std::string("a JSON ") + document.type_name() + ", not an object";
    } catch (const nlohmann::json::exception& parseError) {
        if (error)
            *error = parseError.what();
    }
    return std::nullopt;
}

KeyValueStore::KeyValueStore(QString documentPath) : _documentPath(std::move(documentPath)) {
    QFile file(_documentPath);
    if (file.exists()) {
        if (!file.open(QIODevice::ReadOnly))
            throw KeyValueStoreError("cannot open the key-value document: " +
                                     file.errorString().toStdString());
        auto document = parseDocument(file.readAll());
        if (!document)
            throw KeyValueStoreError("the key-value document is not a JSON object");
        _document = std::move(*document);
    }
    std::lock_guard lock(openStoresMutex);
    openStores().push_back(this);
}

KeyValueStore::~KeyValueStore() {
    {
        std::lock_guard lock(openStoresMutex);
        std::erase(openStores(), this);
    }
    if (isDiskBehind() && !_frozen)
        flush();
}

void KeyValueStore::freezeStoresOf(const QString& documentPath) {
    const QString target = QFileInfo(documentPath).absoluteFilePath();
    std::lock_guard lock(openStoresMutex);
    for (KeyValueStore* store : openStores()) {
        if (QFileInfo(store->documentPath()).absoluteFilePath() == target)
            store->freeze();
    }
}

std::optional<nlohmann::ordered_json> KeyValueStore::openDocumentOf(const QString& documentPath) {
    const QString target = QFileInfo(documentPath).absoluteFilePath();
    std::lock_guard lock(openStoresMutex);
    for (KeyValueStore* store : openStores()) {
        if (QFileInfo(store->documentPath()).absoluteFilePath() == target)
            return store->_document;
    }
    return std::nullopt;
}

std::optional<nlohmann::ordered_json> KeyValueStore::value(const std::string& key) const {
    const auto it = _document.find(prefixed(key));
    if (it == _document.end())
        return std::nullopt;
    return *it;
}

void KeyValueStore::setValue(const std::string& key, nlohmann::ordered_json value) {
    // A value set again as it stands leaves the file as it is: no rewrite and no sync for it (each scan
    // clears the manual barcode), unless the last write failed and the disk may not hold it.
    if (const auto it = _document.find(prefixed(key)); it != _document.end() && *it == value && _lastWriteOk)
        return;
    _document[prefixed(key)] = std::move(value);
    ++_changes;
    scheduleWrite();
}

void KeyValueStore::remove(const std::string& key) {
    _document.erase(prefixed(key));
    ++_changes;
    scheduleWrite();
}

void KeyValueStore::scheduleWrite() {
    if (_writeScheduled)
        return;
    _writeScheduled = true;
    // Changes made in one turn of the event loop share one rewrite. It comes after the repaints, which the
    // toolkit posts at low priority, even those asked for after this change (a scan counts its entry before
    // its decision is drawn): a screen shows its change before the disk is waited for.
    QCoreApplication::postEvent(this, new QEvent(keyValueWriteEvent()), Qt::LowEventPriority - 1);
}

bool KeyValueStore::event(QEvent* event) {
    if (event->type() == keyValueWriteEvent()) {
        _writeScheduled = false;
        flush();
        return true;
    }
    return QObject::event(event);
}

bool KeyValueStore::flush() {
    if (!isDiskBehind())
        return true;
    if (_frozen) {
        finishWrite(false);
        return false;
    }
    PrivateFile::makeFolder(QFileInfo(_documentPath).absolutePath());
    QString error;
    const std::string text = _document.dump();
    const bool ok = PrivateFile::writeAtomically(_documentPath, QByteArray::fromStdString(text), &error);
    if (!ok)
        log::w("Key-value document not written: " + error.toStdString());
    finishWrite(ok);
    return ok;
}

bool KeyValueStore::isDiskBehind() const {
    // A rewrite the disk refused leaves its changes waiting: the next flush writes them again, even when no
    // change came since.
    return _written < _changes || !_lastWriteOk;
}

void KeyValueStore::finishWrite(bool ok) {
    _written = _changes;
    _lastWriteOk = ok;
    emit documentWritten(_written, ok);
}

void KeyValueStore::freeze() {
    _frozen = true;
}

QCoro::Task<bool> KeyValueStore::written() {
    const quint64 target = _changes;
    while (_written < target)
        co_await qCoro(this, &KeyValueStore::documentWritten);
    co_return _lastWriteOk;
}

} // namespace quorvel
