#pragma once

// The flag lives in core, where the restore offer of the screens can read and clear it.
#include "core/application/persistence/prefs_restore_pending.h"
