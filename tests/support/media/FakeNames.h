#pragma once

// How the fake device set writes its record: names of identifiers, objects, pins and values.

#include "platform/media/api/FilterInterfaces.h"

#include <string>

namespace fake {

// "CAPTURE", "IAMCrossbar", "VideoInputDevice", "Avi", ... or the identifier in hexadecimal.
std::string GuidName(const GUID& guid);
std::string GuidName(const GUID* guid); // "null" for null
// The fake object's name, "null" for null, "?" for an object the fake did not make.
std::string ObjectName(IUnknown* object);
std::string PinName(IPin* pin);
std::string FilterName(IBaseFilter* filter);
std::string TimeName(const std::int64_t* time); // "null", "MAX" or the number
std::string Hex(std::uint64_t value);           // "0x1f"

// Suppresses recording on this thread while the fake works internally.
class Quiet {
public:
    Quiet();
    ~Quiet();
    Quiet(const Quiet&) = delete;
    Quiet& operator=(const Quiet&) = delete;
    static bool Active();
};

} // namespace fake
