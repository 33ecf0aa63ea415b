#include "host/console_attachment.h"

#include <QtGlobal>

#ifdef Q_OS_WIN
#include <windows.h>

#include <cstdio>
#include <io.h>
#include <iostream>
#endif

namespace quorvel {

ConsoleChoice chooseConsole(bool attachedToParent, bool debuggerPresent) {
    if (attachedToParent)
        return ConsoleChoice::attachedToParent;
    return debuggerPresent ? ConsoleChoice::ownConsole : ConsoleChoice::none;
}

#ifdef Q_OS_WIN
namespace {

// The streams of a new console; a stream that cannot be reopened falls back to a copy of standard output.
void reopenStandardStreamsOnConsole() {
    FILE* reopened = nullptr;
    if (freopen_s(&reopened, "CONOUT$", "w", stdout) != 0)
        _dup2(_fileno(stdout), 1);
    if (freopen_s(&reopened, "CONOUT$", "w", stderr) != 0)
        _dup2(_fileno(stdout), 2);
    std::ios::sync_with_stdio();
}

} // namespace

void attachConsole() {
    const bool attached = AttachConsole(ATTACH_PARENT_PROCESS) != 0;
    const ConsoleChoice choice = chooseConsole(attached, !attached && IsDebuggerPresent() != 0);
    if (choice == ConsoleChoice::ownConsole && AllocConsole())
        reopenStandardStreamsOnConsole();
}
#else
void attachConsole() {}
#endif

} // namespace quorvel
