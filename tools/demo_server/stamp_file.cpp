/*
 * Keeps the received stamps as one JSON object with a list per endpoint path, held in memory and
 * mirrored on disk. restoreInto has to run first: it creates the lists and loads the earlier
 * stamps into both the endpoints and the document. Each add then appends one stamp and rewrites
 * the whole file. Failures to read, check or write the file surface as StampFileError.
 */
#include "tools/demo_server/stamp_file.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace quorvel::demo {

namespace {

const char* const kStampFileEndpoints[] = {test::FakeStampEndpoints::stampPath,
                                           test::FakeStampEndpoints::rawPath};

// The stamps name the tickets and the devices: the file is the user's alone.
constexpr QFileDevice::Permissions kOwnerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;

} // namespace

int StampFile::restoreInto(test::FakeStampEndpoints& stamps) {
    _document = test::Json::object();
    for (const char* endpoint : kStampFileEndpoints) {
        _document[endpoint] = test::Json::array();
    }
    QFile file(_path);
    // exists() follows links, so a link to a missing file also gives false; it goes on to the
    // failing open below instead of counting as a first start.
    if (!file.exists() && !QFileInfo(_path).isSymLink()) {
        return 0;
    }
    if (QFileInfo(_path).isDir() || !file.open(QIODevice::ReadOnly)) {
        throw StampFileError(
            "cannot read the stamp file " + _path.toStdString() + ": " +
            (QFileInfo(_path).isDir() ? std::string("it is a folder") : file.errorString().toStdString()));
    }
    const QByteArray text = file.readAll();
    // A file an earlier version wrote readable by all goes private; a link and what it points at are left.
    if (!QFileInfo(_path).isSymLink() && !file.setPermissions(kOwnerOnly)) {
        throw StampFileError("cannot make the stamp file " + _path.toStdString() + " private");
    }
    test::Json read;
    try {
        read = test::Json::parse(text.toStdString());
    } catch (const std::exception& error) {
        throw StampFileError("the stamp file " + _path.toStdString() + " is not JSON: " + error.what());
    }
    if (!read.is_object()) {
        throw StampFileError("the stamp file " + _path.toStdString() + " is not a JSON object");
    }
    int restored = 0;
    for (const char* endpoint : kStampFileEndpoints) {
        // A missing list counts as empty. Keys other than the two endpoints are not copied into
        // the document, so the next add drops them from the file.
        const auto records = read.find(endpoint);
        if (records == read.end()) {
            continue;
        }
        if (!records->is_array()) {
            throw StampFileError("the stamp file " + _path.toStdString() + " holds no list under " +
                                 endpoint);
        }
        for (const test::Json& record : *records) {
            if (!record.is_object()) {
                throw StampFileError("the stamp file " + _path.toStdString() +
                                     " holds a stamp that is not an object");
            }
            // A stamp held twice in the file is kept once.
            if (stamps.restore(endpoint, record)) {
                // Only what the endpoints accepted is kept: a list of three stamps with one
                // repeated restores two, and the next write holds two.
                _document[endpoint].push_back(record);
                ++restored;
            }
        }
    }
    return restored;
}

// The stamp joins the document before the write and stays there if the write fails, so a later add
// saves it too.
void StampFile::add(const QString& endpoint, const test::Json& record) {
    _document[endpoint.toStdString()].push_back(record);
    QSaveFile file(_path);
    const QByteArray text = QByteArray::fromStdString(_document.dump(2)) + '\n';
    // The steps run in this order and stop at the first failure. The permissions are set while the
    // temporary file is still empty, so the stamps are not written under wider ones, and the old
    // file is replaced only by commit.
    if (!file.open(QIODevice::WriteOnly) || !file.setPermissions(kOwnerOnly) ||
        file.write(text) != text.size() || !file.commit()) {
        throw StampFileError("cannot write the stamp file " + _path.toStdString() + ": " +
                             file.errorString().toStdString());
    }
}

} // namespace quorvel::demo
