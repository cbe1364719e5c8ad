/*
 * Defines the lcVideo category, enabled from warnings up.
 */
#include "tuner/video/VideoLog.h"

Q_LOGGING_CATEGORY(lcVideo, "vondra.video", QtWarningMsg)
