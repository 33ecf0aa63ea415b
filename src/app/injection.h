#pragma once

#include <qcoro/qcorotask.h>

namespace quorvel {

// Fills the service locator with every service the application looks up.
QCoro::Task<> configureDependencies();

} // namespace quorvel
