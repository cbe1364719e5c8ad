#pragma once

// The log category of the message boxes and window messages: each box shown, with its details, at
// debug level ("vondra.ui"). Warnings and above are on; debug and info lines show with
// QT_LOGGING_RULES="vondra.*=true".

#include <QLoggingCategory>

Q_DECLARE_LOGGING_CATEGORY(lcUi)
