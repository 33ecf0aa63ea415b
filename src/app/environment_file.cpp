/*
 * Reads key=value text into a map that is then asked by key. load refuses files it cannot use and
 * hands the bytes to parse, which walks the text line by line and passes over what is not a pair.
 */
#include "app/environment_file.h"

#include <QFile>
#include <QFileInfo>

namespace quorvel {

namespace {

std::string trimmedLine(std::string text) {
    while (!text.empty() && (text.back() == '\r' || text.back() == ' ' || text.back() == '\t'))
        text.pop_back();
    std::size_t start = 0;
    while (start < text.size() && (text[start] == ' ' || text[start] == '\t'))
        ++start;
    return text.substr(start);
}

} // namespace

EnvironmentFile EnvironmentFile::load(const QString& path) {
    QFile file(path);
    if (!QFileInfo::exists(path))
        throw EnvironmentFileError("the environment file is missing: " + path.toStdString());
    if (!file.open(QIODevice::ReadOnly))
        throw EnvironmentFileError("cannot read the environment file " + path.toStdString() + ": " +
                                   file.errorString().toStdString());
    const QByteArray bytes = file.readAll();
    // Whitespace alone counts as empty, but a file holding only comments passes and gives no
    // values.
    if (bytes.trimmed().isEmpty())
        throw EnvironmentFileError("the environment file is empty: " + path.toStdString());
    return parse(bytes.toStdString());
}

EnvironmentFile EnvironmentFile::parse(const std::string& text) {
    EnvironmentFile file;
    std::size_t start = 0;
    // The bound is inclusive and start moves one past each line feed: "A=1" ends with start at 4,
    // beyond size 3, which stops the loop.
    while (start <= text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        const std::string line = trimmedLine(text.substr(start, end - start));
        start = end + 1;
        if (line.empty() || line.front() == '#')
            continue;
        const auto equals = line.find('=');
        if (equals == std::string::npos)
            continue;
        // Only the first "=" splits, so "K=a=b" gives "a=b". A repeated key keeps its last value,
        // and "K=" stores an empty text, which value() returns as present.
        file._values[trimmedLine(line.substr(0, equals))] = trimmedLine(line.substr(equals + 1));
    }
    return file;
}

std::optional<std::string> EnvironmentFile::value(const std::string& key) const {
    const auto it = _values.find(key);
    if (it == _values.end())
        return std::nullopt;
    return it->second;
}

} // namespace quorvel
