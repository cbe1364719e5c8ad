#pragma once

// Free disk space where a capture file would be written: statvfs on the nearest existing
// folder of the path (the path itself when it is a folder, else its parents upwards), as
// f_bavail x f_frsize, in 64 bits. A query that fails counts as 0 bytes.

#include <QString>

#include <cstdint>

struct statvfs;

namespace freespace {

std::uint64_t FreeBytes(const QString& path);

// The nearest existing folder of `path` ("." for a bare relative file name).
QString NearestFolder(const QString& path);

// The file-system query behind FreeBytes; tests replace it to give any figure. Returns the
// previous one. Null restores the real statvfs.
using StatvfsFunction = int (*)(const char* path, struct statvfs* result);
StatvfsFunction SetStatvfsFunction(StatvfsFunction f);

} // namespace freespace
