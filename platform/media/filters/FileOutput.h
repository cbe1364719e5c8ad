#pragma once

// The file a recording goes into, written the way the file writer's sink element writes it:
// appends at the end, and rewrites in place where the multiplexer seeks back (its header and
// its indexes, when the recording ends). A full disk or a failing device costs the recording
// as little as possible:
//  - Full: an append that would leave less free space (statvfs of the file's file system) than
//    the end of the recording needs still goes in, and the output becomes full. The recording
//    must end now; what its end writes (the chunks on their way, the index at 16 bytes a chunk,
//    the header) fits in the space kept back, so the file is finalised.
//  - Failed: a write that fails anyway (no space after all, the device gone, no permission) is
//    taken back to the end of the last whole buffer. From then on appends are dropped; rewrites
//    inside the written part are still tried, so the header can still be completed, and the
//    chunks written before stay readable one by one.
// Each output reports one failure status, the first (TakeFailure).
//
// Thread: one thread at a time (the element's streaming thread); no locks.

#include "platform/media/core/MediaStatus.h"

#include <cstddef>
#include <cstdint>
#include <string>

class FileOutput {
public:
    FileOutput() = default;
    ~FileOutput();
    FileOutput(const FileOutput&) = delete;
    FileOutput& operator=(const FileOutput&) = delete;

    // Creates the file, or empties it. 0, or the system's error number.
    int Open(const std::string& path);
    void Close();

    // The next write goes to byte `position` of the file.
    void Seek(std::uint64_t position);
    void Write(const void* data, std::size_t size);

    // The status the recording has to end with, once: STATUS_DISK_FULL when the output became
    // full, else the failed write's status (StatusFromErrno). S_OK when there is none (or it
    // has been taken already).
    HRESULT TakeFailure();
    // What that failure was, in the system's words with the file ("No space left on device:
    // /media/x/capture.avi"); empty while there is none. Kept after TakeFailure.
    std::string FailureCause() const;
    // The system's error number of that failure (ENOSPC for a full output), 0 while none.
    int FailureErrno() const { return m_failureErrno; }

    bool Full() const { return m_state != State::Writing; }
    bool Failed() const { return m_state == State::Failed; }
    // Bytes in the file as written.
    std::uint64_t Size() const { return m_end; }

    // Free space kept back for the end of a recording that has appended `buffers` buffers, the
    // largest `largest` bytes.
    static std::uint64_t Reserve(std::uint64_t buffers, std::uint64_t largest);

private:
    enum class State { Writing, Full, Failed };

    // Whether appending `growth` bytes leaves less free space than Reserve.
    bool LeavesTooLittle(std::uint64_t growth) const;
    // Writes all of it at `position`; 0, or the error number of the write that failed.
    int WriteAt(std::uint64_t position, const void* data, std::size_t size);
    // `error`: the system's error number behind `status`.
    void Fail(HRESULT status, int error);

    int m_fd = -1;
    State m_state = State::Writing;
    std::uint64_t m_position = 0; // where the next write goes (beyond m_end once appends drop)
    std::uint64_t m_end = 0;      // the file's size as written
    std::uint64_t m_buffers = 0;  // appended buffers
    std::uint64_t m_largest = 0;  // largest buffer written
    HRESULT m_failure = S_OK;     // to report, until taken
    bool m_reported = false;      // the one failure has been taken
    int m_failureErrno = 0;       // of the one failure
    std::string m_path;           // the file, as opened
};
