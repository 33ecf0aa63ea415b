#pragma once

#include <QString>

#include <exception>

class QWidget;

namespace quorvel {

// The set-up screens' error: an information dialog with the text and one "Ok" that closes it; a tap outside
// closes it too when `closeOnOutsideTap`. Does nothing when `from` is in no window with a navigator.
void showChoiceErrorDialog(QWidget* from, const QString& title, const QString& text, bool closeOnOutsideTap);

// A list's load that failed: logs "Request Error: " with the error and shows "WARNING" with the server
// connection message.
void showChoiceLoadError(QWidget* from, const std::exception_ptr& failure, bool closeOnOutsideTap);

} // namespace quorvel
