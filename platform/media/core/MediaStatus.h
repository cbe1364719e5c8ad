#pragma once

// Statuses of the media layer: 32-bit values with the numbers users can look up, so a message
// that prints a status in hexadecimal ("%x") shows the same number Win32 would.
// Negative values are failures; 0 and positive values are successes.

#include "platform/base/Win32Types.h"

constexpr HRESULT S_OK = 0;
constexpr HRESULT S_FALSE = 1;

constexpr HRESULT MakeStatus(std::uint32_t bits) {
    return static_cast<HRESULT>(bits);
}

constexpr HRESULT E_NOTIMPL = MakeStatus(0x80004001u);
constexpr HRESULT E_NOINTERFACE = MakeStatus(0x80004002u);
constexpr HRESULT E_POINTER = MakeStatus(0x80004003u);
constexpr HRESULT E_ABORT = MakeStatus(0x80004004u);
constexpr HRESULT E_FAIL = MakeStatus(0x80004005u);
constexpr HRESULT E_UNEXPECTED = MakeStatus(0x8000FFFFu);
constexpr HRESULT E_ACCESSDENIED = MakeStatus(0x80070005u);
constexpr HRESULT E_OUTOFMEMORY = MakeStatus(0x8007000Eu);
constexpr HRESULT E_INVALIDARG = MakeStatus(0x80070057u);
constexpr HRESULT REGDB_E_CLASSNOTREG = MakeStatus(0x80040154u);
constexpr HRESULT CLASS_E_NOAGGREGATION = MakeStatus(0x80040110u);

// Win32 errors in status form (0x8007xxxx), as the file writer reports them.
constexpr HRESULT STATUS_PATH_NOT_FOUND = MakeStatus(0x80070003u); // folder missing
constexpr HRESULT STATUS_WRITE_PROTECT = MakeStatus(0x80070013u);  // read-only file system
constexpr HRESULT STATUS_DISK_FULL = MakeStatus(0x80070070u);      // no space left
constexpr HRESULT STATUS_DEVICE_FAILED = MakeStatus(0x8007001Fu);  // the device does not work
constexpr HRESULT STATUS_DEVICE_GONE = MakeStatus(0x80070037u);    // the device is gone
constexpr HRESULT STATUS_FILE_TOO_LARGE = MakeStatus(0x800700DFu); // past the file size limit
constexpr HRESULT E_PROP_ID_UNSUPPORTED = MakeStatus(0x80070490u); // property not supported
constexpr HRESULT E_PROP_SET_UNSUPPORTED = MakeStatus(0x80070492u);

// Streaming statuses.
constexpr HRESULT VFW_S_NOPREVIEWPIN = MakeStatus(0x0004027Eu); // preview made from capture pin
constexpr HRESULT VFW_E_INVALIDMEDIATYPE = MakeStatus(0x80040200u);
constexpr HRESULT VFW_E_ALREADY_CONNECTED = MakeStatus(0x80040204u);
constexpr HRESULT VFW_E_NOT_CONNECTED = MakeStatus(0x80040209u);
constexpr HRESULT VFW_E_RUNTIME_ERROR = MakeStatus(0x8004020Bu); // the stream itself failed
constexpr HRESULT VFW_E_NOT_FOUND = MakeStatus(0x80040216u);
constexpr HRESULT VFW_E_CANNOT_CONNECT = MakeStatus(0x80040217u);
constexpr HRESULT VFW_E_CANNOT_RENDER = MakeStatus(0x80040218u);
constexpr HRESULT VFW_E_NOT_STOPPED = MakeStatus(0x80040224u);
constexpr HRESULT VFW_E_WRONG_STATE = MakeStatus(0x80040227u);
constexpr HRESULT VFW_E_NOT_IN_GRAPH = MakeStatus(0x8004025Fu);
constexpr HRESULT VFW_E_NO_CAPTURE_HARDWARE = MakeStatus(0x8004027Bu);

constexpr bool SUCCEEDED(HRESULT hr) {
    return hr >= 0;
}
constexpr bool FAILED(HRESULT hr) {
    return hr < 0;
}

// The status for a system error number of a file operation (ENOSPC/EDQUOT -> STATUS_DISK_FULL,
// EACCES/EPERM -> E_ACCESSDENIED, ENOENT/ENOTDIR -> STATUS_PATH_NOT_FOUND, EROFS ->
// STATUS_WRITE_PROTECT, EIO -> STATUS_DEVICE_FAILED, ENODEV/ENXIO -> STATUS_DEVICE_GONE,
// EFBIG -> STATUS_FILE_TOO_LARGE, anything else -> E_FAIL).
HRESULT StatusFromErrno(int error);
