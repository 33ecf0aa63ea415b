#include "ui/maintenance/log_view_state.h"

#include <algorithm>

namespace quorvel {

namespace {

const QString kErrorTag = QStringLiteral("⛔ [ERROR]");
const QString kWarningTag = QStringLiteral("⚠️ [WARNING]");
const QString kInfoTag = QStringLiteral("💡 [INFO]");
const QString kDebugTag = QStringLiteral("🐛 [DEBUG]");

} // namespace

void LogViewState::setLines(const std::vector<std::string>& lines) {
    _lines.clear();
    _lines.reserve(qsizetype(lines.size()));
    for (const std::string& line : lines)
        _lines.append(QString::fromUtf8(line.data(), qsizetype(line.size())));
    filter();
    if (!_lines.isEmpty())
        _page = totalPages();
    keepPageInRange();
}

void LogViewState::setSearchText(const QString& text) {
    _search = text;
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
    return std::max(1, int((_filtered.size() + pageSize - 1) / pageSize));
}

void LogViewState::keepPageInRange() {
    _page = std::clamp(_page, 1, totalPages());
}

QStringList LogViewState::filteredLines() const {
    QStringList kept;
    kept.reserve(_filtered.size());
    for (int at : _filtered)
        kept.append(_lines[at]);
    return kept;
}

QStringList LogViewState::pageLines() const {
    QStringList shown;
    const int start = (_page - 1) * pageSize;
    const int end = std::min(_page * pageSize, int(_filtered.size()));
    for (int i = start; i < end; ++i)
        shown.append(_lines[_filtered[i]]);
    return shown;
}

void LogViewState::filter() {
    _filtered.clear();
    const QString tag = levelTag(_level);
    for (int i = 0; i < _lines.size(); ++i) {
        const QString& line = _lines[i];
        if (!_search.isEmpty() && !line.contains(_search, Qt::CaseInsensitive))
            continue;
        if (!tag.isEmpty() && !line.contains(tag))
            continue;
        _filtered.append(i);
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
