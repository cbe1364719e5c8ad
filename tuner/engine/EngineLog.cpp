/*
 * Defines the engine's log category that EngineLog.h declares.
 */
#include "tuner/engine/EngineLog.h"

Q_LOGGING_CATEGORY(lcEngine, "vondra.engine")
