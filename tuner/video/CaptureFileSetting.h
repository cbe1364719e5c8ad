#pragma once

// The stored capture file name: the string value "Capture" under
// "SoftWare\QuelMar\VondraTuner\Video", read through a 255-byte buffer.

#include <QString>

#include <optional>

namespace capturefile {

// Capture.avi in the user's videos folder ($XDG_VIDEOS_DIR, else ~/Videos).
QString DefaultPath();

// The stored name, or nothing when it is missing or does not fit the 255-byte buffer.
std::optional<QString> Read();

// Stores `path` as REG_SZ with its terminating zero. Failures are silent.
void Write(const QString& path);

} // namespace capturefile
