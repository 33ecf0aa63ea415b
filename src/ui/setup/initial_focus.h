#pragma once

class QWidget;

namespace quorvel {

// Gives a screen's first control the keyboard focus as the screen is shown. The screen stack hands the
// focus to an incoming screen itself when the outgoing one held it, after the screen's content was
// shown: the control takes it back then, unless the agent or a dialog has moved it elsewhere meanwhile.
void giveInitialFocus(QWidget* control);

} // namespace quorvel
