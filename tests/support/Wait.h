#pragma once

// The tests' one way to wait for a condition: poll it until it holds or a generous deadline
// passes (the deadline only ends a wait that failed). ProcessUntil also runs the calling
// thread's Qt events between looks, for conditions that the event loop brings about (a
// window shown, a message delivered, a timer fired); WaitUntil is the same wait where no
// event loop is involved (another process, another thread).

#include <chrono>
#include <functional>

namespace testsupport {

// Polls `predicate` until it is true or `timeout` passes; returns its last value.
bool WaitUntil(const std::function<bool()>& predicate, std::chrono::milliseconds timeout);

// As WaitUntil, running the calling thread's pending Qt events before each look.
bool ProcessUntil(const std::function<bool()>& predicate,
                  std::chrono::milliseconds timeout = std::chrono::seconds(30));

} // namespace testsupport
