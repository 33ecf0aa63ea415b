#pragma once

#include "tests/support/fake_server/fake_stamp_endpoints.h"

#include <QString>

#include <stdexcept>

namespace quorvel::demo {

// A stamp file that cannot be read or written; the message names the file.
class StampFileError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The stamps the demo server received, kept in a JSON file so that a restart loses none:
// {"/api/scan/barcode_audits": [records...], "/api/scan/barcode_audit_raws": [records...]}.
class StampFile {
public:
    explicit StampFile(QString path) : _path(std::move(path)) {}

    const QString& path() const { return _path; }

    // Puts the file's records back on the endpoints; a missing file holds none. Throws StampFileError for a
    // file that cannot be read or is not such a document. Gives how many records were restored.
    int restoreInto(test::FakeStampEndpoints& stamps);
    // Adds a record and writes the whole file again (atomically). Throws StampFileError.
    void add(const QString& endpoint, const test::Json& record);

private:
    QString _path;
    test::Json _document = test::Json::object();
};

} // namespace quorvel::demo
