#pragma once

#include <QString>

#include <cstdint>
#include <functional>

class QWidget;

namespace quorvel {

class Navigator;
class S;

// The refusal of a move that needs every stamp uploaded first (the log-out, a change of zone).
namespace upload_refusal {

// `firstLine`, a line break, then what the upload left: the count phrase (stamps the server did not accept
// while the window's connection is up, else stamps found while offline), or for -1 (an upload of the same
// element under way, or a failed upload: no count is known) the message saying so. In the language and from
// the window of `shownFrom`.
QString text(const QWidget* shownFrom, const QString& firstLine, std::int64_t stampsLeft);

// Opens the refusal over the navigator's window; an outside tap does not close it. "Visualize" closes it
// then calls `onVisualize` (the page of unsent stamps); "Ok" closes it.
void open(Navigator& navigator, const S& s, const QString& title, QWidget* content,
          std::function<void()> onVisualize);

} // namespace upload_refusal

} // namespace quorvel
