#include "app/injection.h"

namespace quorvel {

QCoro::Task<> configureDependencies() {
    co_return;
}

} // namespace quorvel
