#pragma once

// The log category of the settings sheet ("vondra.settings"). Warnings and above are on; debug and
// info lines show with QT_LOGGING_RULES="vondra.*=true".

#include <QLoggingCategory>

Q_DECLARE_LOGGING_CATEGORY(lcSettings)
