#pragma once

// The capture engine's log category ("vondra.engine"): every box the engine shows with a cause
// is also written here, warning level, as "<the box's text> (<the cause>)", so the log has what
// the user was told and why. QT_LOGGING_RULES="vondra.*.debug=true" shows the debug lines of
// the program's areas.

#include <QLoggingCategory>

Q_DECLARE_LOGGING_CATEGORY(lcEngine)
