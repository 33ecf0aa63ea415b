#pragma once

// The contract between the program and the application library it loads from its data folder.
// The program owns the application object and the main window; the library fills the view it is given.

class QWidget;

#define QUORVEL_APP_ENTRY_SYMBOL "quorvel_app_main"

extern "C" {
// Builds the application's user interface inside `view`. `argv` holds the program's arguments without the
// program path, as UTF-8. Returns 0 on success.
using QuorvelAppEntry = int (*)(QWidget* view, int argc, const char* const* argv);
}
