#include "platform/media/filters/FileOutput.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace {

// An index entry of the multiplexer per chunk; a chunk takes one buffer or more.
constexpr std::uint64_t kIndexBytesPerBuffer = 16;
// Chunks still on their way to the file when the recording is told to end: one per input in
// the multiplexer, one in each encoder, and the one being written.
constexpr std::uint64_t kBuffersInFlight = 4;
// The header and the index's own headers, with room for the file system's block rounding.
constexpr std::uint64_t kFixedReserve = 64 * 1024;

} // namespace

FileOutput::~FileOutput() {
    Close();
}

int FileOutput::Open(const std::string& path) {
    Close();
    m_fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (m_fd < 0)
        return errno;
    m_state = State::Writing;
    m_position = m_end = m_buffers = m_largest = 0;
    m_failure = S_OK;
    m_reported = false;
    m_failureErrno = 0;
    m_path = path;
    return 0;
}

void FileOutput::Close() {
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
}

void FileOutput::Seek(std::uint64_t position) {
    m_position = position;
}

std::uint64_t FileOutput::Reserve(std::uint64_t buffers, std::uint64_t largest) {
    return kIndexBytesPerBuffer * (buffers + kBuffersInFlight) + kBuffersInFlight * largest +
           kFixedReserve;
}

bool FileOutput::LeavesTooLittle(std::uint64_t growth) const {
    struct statvfs st {};
    if (::fstatvfs(m_fd, &st) != 0)
        return false; // nothing known about the space: only a failed write can tell
    const std::uint64_t available = static_cast<std::uint64_t>(st.f_bavail) * st.f_frsize;
    return available < growth + Reserve(m_buffers + 1, std::max<std::uint64_t>(m_largest, growth));
}

int FileOutput::WriteAt(std::uint64_t position, const void* data, std::size_t size) {
    const auto* bytes = static_cast<const char*>(data);
    while (size > 0) {
        const ssize_t n = ::pwrite(m_fd, bytes, size, static_cast<off_t>(position));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return errno;
        if (n == 0)
            return ENOSPC; // a device that takes nothing more
        bytes += n;
        size -= static_cast<std::size_t>(n);
        position += static_cast<std::uint64_t>(n);
        m_end = std::max(m_end, position);
    }
    return 0;
}

void FileOutput::Write(const void* data, std::size_t size) {
    if (m_fd < 0 || size == 0)
        return;
    const std::uint64_t start = m_position;
    m_position += size;
    const bool appends = m_position > m_end;
    if (appends && m_state == State::Failed)
        return; // the file stops where the failure left it
    if (appends && m_state == State::Writing && LeavesTooLittle(m_position - m_end))
        Fail(STATUS_DISK_FULL, ENOSPC);
    if (appends) {
        ++m_buffers;
        m_largest = std::max<std::uint64_t>(m_largest, size);
    }
    const std::uint64_t endBefore = m_end;
    if (const int error = WriteAt(start, data, size)) {
        // An append cut short is taken off again: the file ends with whole buffers.
        if (start >= endBefore && m_end > endBefore && ::ftruncate(m_fd, endBefore) == 0)
            m_end = endBefore;
        Fail(StatusFromErrno(error), error);
        m_state = State::Failed;
    }
}

void FileOutput::Fail(HRESULT status, int error) {
    if (m_state == State::Writing && !m_reported && m_failure == S_OK) {
        m_failure = status;
        m_failureErrno = error;
    }
    if (m_state == State::Writing)
        m_state = State::Full;
}

HRESULT FileOutput::TakeFailure() {
    const HRESULT failure = m_failure;
    if (failure != S_OK)
        m_reported = true;
    m_failure = S_OK;
    return failure;
}

std::string FileOutput::FailureCause() const {
    if (m_failureErrno == 0)
        return {};
    return std::string(std::strerror(m_failureErrno)) + ": " + m_path;
}
