#pragma once

#include <QDateTime>
#include <QString>
#include <QStringView>

#include <memory>

namespace quorvel {

// Patterns that do not follow the language (hours "kk" run from 1 to 24).
namespace date_patterns {
inline constexpr QStringView kClockMinutes = u"kk:mm";
inline constexpr QStringView kClockSeconds = u"kk:mm:ss";
inline constexpr QStringView kDayAndTime = u"dd/MM/yyyy HH:mm";
inline constexpr QStringView kDayAtTime = u"dd/MM/yyyy à HH:mm";
inline constexpr QStringView kDayAtTimeWithSeconds = u"dd/MM/yyyy à HH:mm:ss";
} // namespace date_patterns

// Formats dates by a pattern of date field symbols ("dd", "MM", "yy", "HH", "kk", "mm", "ss", quoted
// literals) in a locale, by default the current messages locale.
class DateFormat {
public:
    explicit DateFormat(QStringView pattern);
    DateFormat(QStringView pattern, const QString& localeName);
    ~DateFormat();
    DateFormat(DateFormat&&) noexcept;
    DateFormat& operator=(DateFormat&&) noexcept;

    // The date and time in local time (a UTC value is converted first).
    QString format(const QDateTime& dateTime) const;

private:
    struct Formatter;
    std::unique_ptr<Formatter> _formatter;
};

} // namespace quorvel
