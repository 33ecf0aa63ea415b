#pragma once

// The contract between the program and the application library it loads from its data folder.
// The program owns the application object and the main window; the library fills the view it is given.

class QWidget;

#define QUORVEL_APP_ENTRY_SYMBOL "quorvel_app_main"
#define QUORVEL_APP_RELEASE_SYMBOL "quorvel_app_release"

extern "C" {
// Builds the application's user interface inside `view`. `argv` holds the program's arguments without the
// program path, as UTF-8. Returns 0 when the start goes on, non-zero when it failed at once.
// Part of the start runs later on the program's event loop (the services are set up asynchronously), so the
// view may stay empty for a moment. A start that cannot go on, at once or later, writes its reason as one
// line on stderr; a later failure ends the event loop with QCoreApplication::exit(1), so the program exits 1.
using QuorvelAppEntry = int (*)(QWidget* view, int argc, const char* const* argv);

// Called once when the window closes, while the event loop still runs and before the program deletes
// `view`: the application disposes what it built in `view` and writes to disk what it still holds in
// memory. Nothing of the application runs afterwards.
using QuorvelAppRelease = void (*)(QWidget* view);
}
