#pragma once

// The three action buttons, for callers that use several; each has its own header.
#include "ui/common/main_action_button_widget.h"
#include "ui/common/secondary_action_button_widget.h"
#include "ui/common/warning_action_button_widget.h"
