#pragma once

#include "platform/base/Win32Types.h"

// Milliseconds of the monotonic clock as an unsigned 32-bit number. It wraps after about
// 49.7 days; callers compare with unsigned subtraction.
DWORD timeGetTime();
