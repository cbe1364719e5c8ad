#pragma once

// The log category of the video window: failures told while a box is already open ("vondra.video").
// Warnings and above are on; debug and info lines show with QT_LOGGING_RULES="vondra.*=true".

#include <QLoggingCategory>

Q_DECLARE_LOGGING_CATEGORY(lcVideo)
