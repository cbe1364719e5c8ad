/*
 * Defines category vondra.app; messages below warnings are off unless logging rules enable them.
 */
#include "tuner/app/AppLog.h"

Q_LOGGING_CATEGORY(lcApp, "vondra.app", QtWarningMsg)
