#pragma once

#include <QObject>

namespace quorvel {

// The desktop's keyboard rule for every control of the program, kept in one place instead of by each screen:
// Enter works a focused button as Space does, and a control the keyboard brings the focus to shows the focus
// mark even when its own look shows none (text fields mark themselves with their teal border). A mouse click
// draws no mark, so a tap looks as it always did.
class KeyboardRule : public QObject {
    Q_OBJECT
public:
    // The rule for the whole application, from now on; applying it again changes nothing. The program applies
    // it once as it starts, before a window reads its keyboard (WindowKeyboardReader): of the application's
    // filters the one installed last sees a key first, and the reader takes a scanner's run, its Enter
    // included, before this rule could press the focused button with that Enter.
    static void apply();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    using QObject::QObject;
};

} // namespace quorvel
