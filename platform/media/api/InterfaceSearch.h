#pragma once

// The capture graph builder's search for an interface around a filter, shared by the real
// builder and the fake one so both find the same object for the same topology.
//
// Order: the filter's output pin of `category` (when a category is given; none such: E_FAIL),
// the filter itself, everything downstream of that pin (or of all output pins without a
// category) breadth first, then everything upstream of the filter's input pins, nearest first.
// Pins and filters are both asked.

#include "platform/media/api/FilterInterfaces.h"

#include <string>

HRESULT SearchInterface(const GUID* category, IBaseFilter* filter, REFIID riid, void** ppv);

// The filter's first output pin whose property set names `category`, referenced; null if none.
IPin* FindPinOfCategory(IBaseFilter* filter, const GUID& category);

// Whether the pin's property set answers `category`.
bool PinHasCategory(IPin* pin, const GUID& category);

// UTF-16 <-> UTF-8 for pin, filter and file names.
std::string Utf8(const std::u16string& text);
std::string Utf8(LPCWSTR text);
std::u16string Utf16(const std::string& text);
// Copies `text` into a fixed WCHAR array of `size` (truncated, zero-terminated).
void CopyName(WCHAR* target, int size, const std::u16string& text);
