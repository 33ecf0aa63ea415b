#pragma once

#include "core/domain/repository/repository_interfaces.h"

#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>
#include <string>

namespace quorvel {

// Whether a user is stored, as the frame and the side bar ask once after their first frame; none when the
// stored user could not be read (logged as a warning naming `who`).
QCoro::Task<std::optional<bool>> readIsUserStored(std::shared_ptr<UserRepositoryInterface> users,
                                                  std::string who);

} // namespace quorvel
