/*
 * Holds 16-byte identifiers as four fields compared field by field, with aliases for interface,
 * class and reference forms and a default null id.
 */
#pragma once

// 16-byte identifiers of interfaces, object classes, categories and formats.

#include "platform/base/Win32Types.h"

#include <cstring>

struct GUID {
    std::uint32_t Data1 = 0;
    std::uint16_t Data2 = 0;
    std::uint16_t Data3 = 0;
    std::uint8_t Data4[8] = {};

    // Every field and all eight Data4 bytes must match; being constexpr, ids can be compared in
    // constant expressions as well as at run time.
    friend constexpr bool operator==(const GUID& a, const GUID& b) {
        if (a.Data1 != b.Data1 || a.Data2 != b.Data2 || a.Data3 != b.Data3)
            return false;
        for (int i = 0; i < 8; ++i)
            if (a.Data4[i] != b.Data4[i])
                return false;
        return true;
    }
};

using IID = GUID;
using CLSID = GUID;
using REFGUID = const GUID&;
using REFIID = const IID&;
using REFCLSID = const CLSID&;

inline constexpr GUID GUID_NULL{};

inline bool IsEqualGUID(REFGUID a, REFGUID b) {
    return a == b;
}
