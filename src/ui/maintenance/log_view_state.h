#pragma once

#include "core/platform/log.h"

#include <QColor>
#include <QList>
#include <QString>
#include <QStringList>

#include <string>
#include <vector>

namespace quorvel {

// What the logs viewer shows of the loaded lines: those that pass the search text (ignoring case) and the
// level (its tag in the line), a hundred to a page. The page always stays within 1 to totalPages().
// The lines stay as the buffer gave them (UTF-8): a full buffer holds megabytes, and only the lines shown
// or copied become text for the screen.
class LogViewState {
public:
    static constexpr int pageSize = 100;

    // The lines of a load, oldest first; a load that found lines opens on its last page.
    void setLines(std::vector<std::string> lines);
    void setSearchText(const QString& text);
    void setLevel(LogLevel level);
    void setPage(int page);

    const std::vector<std::string>& lines() const { return _lines; }
    const QString& searchText() const { return _search; }
    LogLevel level() const { return _level; }
    int page() const { return _page; }

    int filteredCount() const { return int(_filtered.size()); }
    // max(1, ceil(filtered / 100)).
    int totalPages() const;
    // Every filtered line, of all pages, in buffer order.
    QStringList filteredLines() const;
    // The filtered lines of the current page and the number shown beside the first of them.
    QStringList pageLines() const;
    int firstNumberOfPage() const { return (_page - 1) * pageSize + 1; }

    // The tag a level keeps; empty for `all`.
    static QString levelTag(LogLevel level);
    // The row colour of a line: error, warning, info, debug (tested in that order), else white.
    static QColor getLogColor(const QString& line);

private:
    void filter();
    void keepPageInRange();

    std::vector<std::string> _lines;
    std::string _searchUtf8;
    bool _searchIsAscii = true;
    QString _search;
    LogLevel _level = LogLevel::all;
    int _page = 1;
    QList<int> _filtered; // positions in _lines
};

} // namespace quorvel
