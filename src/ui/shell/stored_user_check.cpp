/*
 * Reduces a user lookup to yes, no or unknown: a std::exception from the call or from its await
 * ends as nullopt. `users` must not be null; taking it by value keeps the repository alive while
 * the coroutine is suspended.
 */
#include "ui/shell/stored_user_check.h"

#include "core/platform/log.h"

namespace quorvel {

QCoro::Task<std::optional<bool>> readIsUserStored(std::shared_ptr<UserRepositoryInterface> users,
                                                  std::string who) {
    try {
        auto read = users->findOne(std::string());
        const std::optional<User> user = co_await read;
        co_return user.has_value();
    } catch (const std::exception& error) {
        log::w(who + " - the stored user could not be read", error.what());
    }
    co_return std::nullopt;
}

} // namespace quorvel
