#pragma once

// The log category of the control panel ("vondra.panel"). Warnings and above are on; debug and info
// lines show with QT_LOGGING_RULES="vondra.*=true".

#include <QLoggingCategory>

Q_DECLARE_LOGGING_CATEGORY(lcPanel)
