/*
 * Measures the free bytes a capture could use at a path by calling statvfs on the path's nearest
 * existing folder, through a query function that can be replaced.
 */
#include "tuner/video/FreeSpace.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sys/statvfs.h>

namespace freespace {

namespace {

StatvfsFunction g_statvfs = nullptr;

} // namespace

StatvfsFunction SetStatvfsFunction(StatvfsFunction f) {
    StatvfsFunction old = g_statvfs;
    g_statvfs = f;
    return old;
}

// Walks up by parent paths: for /data/cap/new.avi with no /data/cap folder, it returns /data; it
// gives up at the root or after 4096 steps and returns ".".
QString NearestFolder(const QString& path) {
    QString candidate = path.isEmpty() ? QStringLiteral(".") : path;
    for (int guard = 0; guard < 4096; ++guard) {
        const QFileInfo info(candidate);
        if (info.isDir())
            return candidate;
        const QString parent = info.path(); // "." for a bare name, "/" at the top
        if (parent == candidate)
            break;
        candidate = parent;
    }
    return QStringLiteral(".");
}

std::uint64_t FreeBytes(const QString& path) {
    struct statvfs st {};
    const QByteArray folder = QFile::encodeName(NearestFolder(path));
    const int rc =
        g_statvfs ? g_statvfs(folder.constData(), &st) : ::statvfs(folder.constData(), &st);
    if (rc != 0)
        return 0;
    // Blocks available times fragment size, for example 250 × 4096 = 1,024,000 bytes.
    return static_cast<std::uint64_t>(st.f_bavail) * static_cast<std::uint64_t>(st.f_frsize);
}

} // namespace freespace
