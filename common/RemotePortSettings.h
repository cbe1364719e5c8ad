#pragma once

// Sigwake's stored serial port: the index under the older registry family (the default value
// of the "RmPort" sub-key, decimal text), and which device stands behind COM1 and COM2.

#include <string>

namespace settings {

// The stored port index by the C library's decimal conversion: 0 means COM1, every other
// number COM2. 0 when it cannot be read.
int ReadPortIndex();
// Stores the index as decimal text ("0" or "1").
bool WritePortIndex(int index);
// The device path of COM1 (index 0) or COM2 (any other index): the REG_SZ value "COM1" or
// "COM2" of the Ports key, else /dev/ttyS0 or /dev/ttyS1.
std::string PortDevice(int index);

} // namespace settings
