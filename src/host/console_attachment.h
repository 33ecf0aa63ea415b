#pragma once

namespace quorvel {

// Where the program's standard streams go: the console of the process that started it, a console of its
// own when it runs under a debugger without one, else nowhere.
enum class ConsoleChoice { attachedToParent, ownConsole, none };

ConsoleChoice chooseConsole(bool attachedToParent, bool debuggerPresent);

// Applies the choice on Windows (the console of the parent, else a new one under a debugger, with the
// standard streams reopened on it); elsewhere the streams are already the terminal's and nothing is done.
void attachConsole();

} // namespace quorvel
