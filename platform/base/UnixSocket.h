#pragma once

#include <string>

namespace unixsocket {

// Connects a new stream socket (close-on-exec) to the local socket at `path`, retrying a connect
// a signal interrupts. Returns the descriptor, or -1 with errno set (ENAMETOOLONG when the path
// does not fit a socket address).
int Connect(const std::string& path);

// Whether something accepts connections at `path` now; the trial connection is closed at once.
bool Accepts(const std::string& path);

} // namespace unixsocket
