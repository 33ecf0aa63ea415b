#pragma once

#include <QString>

namespace quorvel {

// One step of the tutorial: its title and what the agent does in it.
struct StepData {
    QString title;
    QString description;
};

} // namespace quorvel
