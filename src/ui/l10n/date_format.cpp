/*
 * Wraps an ICU date formatter that is built once for a pattern and locale, then reused by each
 * format call. Construction throws if ICU reports a failure.
 */
#include "ui/l10n/date_format.h"

#include "ui/l10n/localization.h"

#include <unicode/smpdtfmt.h>
#include <unicode/timezone.h>

#include <stdexcept>

namespace quorvel {

struct DateFormat::Formatter {
    std::unique_ptr<icu::SimpleDateFormat> icu;
};

namespace {

icu::UnicodeString toIcu(QStringView text) {
    // Both sides hold UTF-16, so no conversion is needed; the length is passed because a view need
    // not end in a null.
    return icu::UnicodeString(reinterpret_cast<const char16_t*>(text.utf16()),
                              static_cast<int32_t>(text.size()));
}

} // namespace

// The locale is read now: a later language change does not reach an existing object.
DateFormat::DateFormat(QStringView pattern) : DateFormat(pattern, messages::currentLocale()) {}

DateFormat::DateFormat(QStringView pattern, const QString& localeName) : _formatter(new Formatter) {
    UErrorCode status = U_ZERO_ERROR;
    _formatter->icu = std::make_unique<icu::SimpleDateFormat>(
        toIcu(pattern), icu::Locale(localeName.toUtf8().constData()), status);
    if (U_FAILURE(status)) {
        throw std::invalid_argument("Bad date pattern: " + pattern.toString().toStdString());
    }
    // Fed with the local wall-clock fields as if they were UTC, so ICU's idea of the time zone never
    // disagrees with Qt's.
    _formatter->icu->adoptTimeZone(icu::TimeZone::getGMT()->clone());
}

DateFormat::~DateFormat() = default;
// A moved-from object has no formatter and must be assigned again before format is called.
DateFormat::DateFormat(DateFormat&&) noexcept = default;
DateFormat& DateFormat::operator=(DateFormat&&) noexcept = default;

QString DateFormat::format(const QDateTime& dateTime) const {
    const QDateTime local = dateTime.toLocalTime();
    // 14:30 local time in a UTC+2 zone is relabelled 14:30 UTC, and the formatter, set to GMT,
    // prints 14:30.
    const QDateTime wallClock(local.date(), local.time(), Qt::UTC);
    icu::UnicodeString text;
    _formatter->icu->format(static_cast<UDate>(wallClock.toMSecsSinceEpoch()), text);
    return QString::fromUtf16(reinterpret_cast<const char16_t*>(text.getBuffer()), text.length());
}

} // namespace quorvel
