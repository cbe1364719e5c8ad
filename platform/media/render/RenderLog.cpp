/*
 * Defines the render log category, showing only warnings and above by default.
 */
#include "platform/media/render/RenderLog.h"

Q_LOGGING_CATEGORY(lcRender, "vondra.render", QtWarningMsg)
