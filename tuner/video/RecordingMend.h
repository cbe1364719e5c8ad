#pragma once

// The start's look for a recording that the last run left unfinished (it ended while it
// recorded: a crash, kill -9, a power cut). The store names the file while a recording runs
// (common/RecordingOptions.h); when it still names one at start, the file is mended
// (platform/media/filters/RecordingRepair.h: an AVI in place, a Matroska file beside it, an MP4
// needs nothing), one box says what became of it and where it is, and the mark is cleared.
// Nothing is deleted.
//
// Thread: user-interface thread, before the windows are made.

#include <QString>

namespace recordingmend {

// Mends what is to mend and shows the box; false when nothing was unfinished.
bool MendUnfinished();

// The box's text for the file's outcome (for tests): the opening line, then the file's line.
QString Line(unsigned textNumber, const QStringList& values);

} // namespace recordingmend
