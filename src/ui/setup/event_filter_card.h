#pragma once

#include <QDateTime>
#include <QFrame>
#include <QString>

class QHBoxLayout;
class QLabel;

namespace quorvel {

// What the filter cards share: a white rounded card whose row ends in a teal square holding a white icon.
namespace event_filter_card {

// Styles `card` (its objectName set first) and gives it its row; the caller adds its content before calling
// addSquare.
QHBoxLayout* setUp(QFrame& card);
// The teal square at the row's end; its objectName is `objectName`, its icon asset is kept in the property
// "iconAsset".
QLabel* addSquare(QHBoxLayout* row, QFrame& card, const QString& icon, const QString& objectName);
void setSquareIcon(QLabel* square, const QString& icon);

// "From <first> to <last>", each day in local time in the pattern of the message `date`.
QString periodText(const QObject* position, const QDateTime& first, const QDateTime& last);

} // namespace event_filter_card

} // namespace quorvel
