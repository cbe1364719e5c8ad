/*
 * Declares the settings log category; warnings and above show by default.
 */
#include "tuner/settings/SettingsLog.h"

Q_LOGGING_CATEGORY(lcSettings, "vondra.settings", QtWarningMsg)
