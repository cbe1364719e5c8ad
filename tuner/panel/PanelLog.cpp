/*
 * Defines lcPanel, with messages below warning level off by default.
 */
#include "tuner/panel/PanelLog.h"

Q_LOGGING_CATEGORY(lcPanel, "vondra.panel", QtWarningMsg)
