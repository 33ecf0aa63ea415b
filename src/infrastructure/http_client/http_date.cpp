/*
 * Tries each date pattern in turn with the C locale, whose English day and month names do not
 * depend on the user's language.
 */
#include "infrastructure/http_client/http_date.h"

#include <QDateTime>
#include <QLocale>
#include <QString>

namespace quorvel {

std::optional<DateTime> parseHttpDate(std::string_view text) {
    // asctime pads the day with a blank ("Nov  6"); one blank everywhere keeps the patterns simple.
    const QString normalized = QString::fromUtf8(text.data(), qsizetype(text.size())).simplified();
    const QLocale c = QLocale::c();
    struct Form {
        QStringView pattern;
        bool twoDigitYear;
    };
    const Form forms[] = {
        {u"ddd, dd MMM yyyy HH:mm:ss 'GMT'", false},
        {u"dddd, dd-MMM-yy HH:mm:ss 'GMT'", true},
        {u"ddd MMM d HH:mm:ss yyyy", false},
    };
    for (const auto& form : forms) {
        QDateTime parsed = c.toDateTime(normalized, form.pattern.toString());
        if (!parsed.isValid()) {
            continue;
        }
        QDate date = parsed.date();
        // Qt reads a two-digit year as 19yy, so 94 stays 1994 while 37 becomes 1937 and then 2037.
        if (form.twoDigitYear && date.year() < 1970) {
            date = date.addYears(100);
        }
        // 'GMT' is matched as literal text only, so the parsed fields are relabelled as UTC
        // without conversion: 08:49:37 stays 08:49:37.
        const QDateTime utc(date, parsed.time(), Qt::UTC);
        return DateTime::fromMillis(utc.toMSecsSinceEpoch(), true);
    }
    return std::nullopt;
}

} // namespace quorvel
