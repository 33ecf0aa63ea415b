#pragma once

#include <QString>

namespace quorvel {

// The folder of the file that holds the application code: the data folder beside the program, where app.so
// and deployment.json ship. Empty when the platform cannot tell.
QString applicationDataFolder();

} // namespace quorvel
