/*
 * Turns a system error number from a file operation into the Win32-style status the media layer
 * reports.
 */
#include "platform/media/core/MediaStatus.h"

#include <cerrno>

HRESULT StatusFromErrno(int error) {
    switch (error) {
    case ENOSPC:
    case EDQUOT:
        return STATUS_DISK_FULL;
    case EACCES:
    case EPERM:
        return E_ACCESSDENIED;
    case ENOENT:
    case ENOTDIR:
        return STATUS_PATH_NOT_FOUND;
    case EROFS:
        return STATUS_WRITE_PROTECT;
    case EIO:
        return STATUS_DEVICE_FAILED;
    case ENODEV:
    case ENXIO:
        return STATUS_DEVICE_GONE;
    case EFBIG:
        return STATUS_FILE_TOO_LARGE;
    // Any number not listed, including 0, gives the generic failure, never a success.
    default:
        return E_FAIL;
    }
}
