#pragma once

// The stored capture file name: the Video key's capture path (common/SettingsLayout.h), read
// through its buffer by the common reading rule (settings::SettingsKey).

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
