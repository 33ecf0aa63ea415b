#pragma once

#include <QIcon>

namespace quorvel {

// The program's own icon for its windows: on Windows icon group 101 of the program's resources, which the
// toolkit would not pick by itself; elsewhere none, the desktop choosing.
QIcon programIcon();

} // namespace quorvel
