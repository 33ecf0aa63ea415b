/*
 * Keeps the loaded lines and derives from them the filtered positions and the current page. Each
 * change of lines, search or level runs filter() first and keepPageInRange() last, because the
 * page range depends on the filtered count. Filtering stores indexes, not copies, so the texts are
 * built when a page or the whole filtered list is asked for.
 */
#include "ui/maintenance/log_view_state.h"

#include <QLatin1StringView>

#include <algorithm>

namespace quorvel {

namespace {

const QString kErrorTag = QStringLiteral("⛔ [ERROR]");
const QString kWarningTag = QStringLiteral("⚠️ [WARNING]");
const QString kInfoTag = QStringLiteral("💡 [INFO]");
const QString kDebugTag = QStringLiteral("🐛 [DEBUG]");

QString logLineText(const std::string& line) {
    return QString::fromUtf8(line.data(), qsizetype(line.size()));
}

} // namespace

// totalPages() counts filtered lines, so filter() comes before the jump to the last page. An empty
// load leaves one page, and the clamp brings _page to 1.
void LogViewState::setLines(std::vector<std::string> lines) {
    _lines = std::move(lines);
    filter();
    if (!_lines.empty())
        _page = totalPages();
    keepPageInRange();
}

// The page stays where it was if the new result still reaches it: on page 5, a search that leaves
// 250 lines ends on page 3.
void LogViewState::setSearchText(const QString& text) {
    _search = text;
    _searchUtf8 = text.toStdString();
    _searchIsAscii = std::all_of(_searchUtf8.begin(), _searchUtf8.end(),
                                 [](char c) { return static_cast<unsigned char>(c) < 0x80; });
    filter();
    keepPageInRange();
}

void LogViewState::setLevel(LogLevel level) {
    _level = level;
    filter();
    keepPageInRange();
}

void LogViewState::setPage(int page) {
    _page = page;
    keepPageInRange();
}

int LogViewState::totalPages() const {
    // Rounds up: 250 lines give (250 + 99) / 100 = 3. No lines give 0, raised to 1 so that the
    // clamp has a valid range.
    return std::max(1, int((_filtered.size() + pageSize - 1) / pageSize));
}

void LogViewState::keepPageInRange() {
    _page = std::clamp(_page, 1, totalPages());
}

QStringList LogViewState::filteredLines() const {
    QStringList kept;
    kept.reserve(_filtered.size());
    for (int at : _filtered)
        kept.append(logLineText(_lines[std::size_t(at)]));
    return kept;
}

QStringList LogViewState::pageLines() const {
    QStringList shown;
    const int start = (_page - 1) * pageSize;
    // The last page may be short: with 250 lines, page 3 covers positions 200 to 249.
    const int end = std::min(_page * pageSize, int(_filtered.size()));
    for (int i = start; i < end; ++i)
        shown.append(logLineText(_lines[std::size_t(_filtered[i])]));
    return shown;
}

void LogViewState::filter() {
    _filtered.clear();
    const std::string tag = levelTag(_level).toStdString();
    // An ASCII search runs on the line's bytes, read as Latin-1 without decoding: folding the case of bytes
    // above 0x7F never makes them equal to an ASCII letter. Any other search compares the decoded line.
    const QLatin1StringView asciiSearch(_searchUtf8.data(), qsizetype(_searchUtf8.size()));
    for (std::size_t i = 0; i < _lines.size(); ++i) {
        const std::string& line = _lines[i];
        if (!tag.empty() && line.find(tag) == std::string::npos)
            continue;
        if (!_searchUtf8.empty()) {
            const bool found = _searchIsAscii ? QLatin1StringView(line.data(), qsizetype(line.size()))
                                                    .contains(asciiSearch, Qt::CaseInsensitive)
                                              : logLineText(line).contains(_search, Qt::CaseInsensitive);
            if (!found)
                continue;
        }
        _filtered.append(int(i));
    }
}

QString LogViewState::levelTag(LogLevel level) {
    switch (level) {
    case LogLevel::debug:
        return kDebugTag;
    case LogLevel::info:
        return kInfoTag;
    case LogLevel::warning:
        return kWarningTag;
    case LogLevel::error:
        return kErrorTag;
    default:
        return {};
    }
}

// A line with several tags takes the first match, so the info filter can keep a line that has the
// error colour.
QColor LogViewState::getLogColor(const QString& line) {
    if (line.contains(kErrorTag))
        return QColor(0xFF, 0xCD, 0xD2);
    if (line.contains(kWarningTag))
        return QColor(0xFF, 0xE0, 0xB2);
    if (line.contains(kInfoTag))
        return QColor(0xBB, 0xDE, 0xFB);
    if (line.contains(kDebugTag))
        return QColor(0xEE, 0xEE, 0xEE);
    return Qt::white;
}

} // namespace quorvel
