#pragma once

namespace quorvel {

// Tells the agent that the program already runs on this user account, in the language of the system: one
// line on standard output, then a message box, before any window of the program. Returns once the box is
// closed. Nothing of the home is touched: the text goes to no log file.
void tellHomeInUse();

} // namespace quorvel
