/*
 * Finds a filter's pins by direction or category, looks an interface up across a filter graph, and
 * converts text between UTF-16 and UTF-8. SearchInterface asks the category pin (when a category
 * is given), then the filter, then walks breadth first downstream through connected output pins,
 * then upstream through input pins. Both walks share one set of visited filters, so no filter is
 * asked twice. PinsOf, FilterOf and PartnerOf keep every pin and filter they hand back in a
 * ComPtr.
 */
#include "platform/media/api/InterfaceSearch.h"

#include "platform/media/core/ComObject.h"

#include <deque>
#include <set>
#include <vector>

namespace {

// An empty list comes back for a null filter, a failed EnumPins or a null enumerator. Enumeration
// ends at the first Next that is not S_OK with exactly one pin fetched.
std::vector<ComPtr<IPin>> PinsOf(IBaseFilter* filter, PIN_DIRECTION dir) {
    std::vector<ComPtr<IPin>> pins;
    ComPtr<IEnumPins> pinEnum;
    if (!filter || filter->EnumPins(pinEnum.Put()) != S_OK || !pinEnum)
        return pins;
    ComPtr<IPin> pin;
    ULONG fetched = 0;
    while (pinEnum->Next(1, pin.Put(), &fetched) == S_OK && fetched == 1) {
        PIN_DIRECTION d;
        if (pin->QueryDirection(&d) == S_OK && d == dir)
            pins.push_back(pin);
    }
    return pins;
}

ComPtr<IBaseFilter> FilterOf(IPin* pin) {
    PIN_INFO info;
    if (pin->QueryPinInfo(&info) != S_OK)
        return nullptr;
    // PIN_INFO's pFilter already carries a reference, so Attach takes it over rather than adding
    // another.
    return ComPtr<IBaseFilter>::Attach(info.pFilter);
}

ComPtr<IPin> PartnerOf(IPin* pin) {
    ComPtr<IPin> other;
    if (pin->ConnectedTo(other.Put()) != S_OK)
        return nullptr;
    return other;
}

// Only S_OK counts as found; a null object is never found.
bool Ask(IUnknown* object, REFIID riid, void** ppv) {
    return object && object->QueryInterface(riid, ppv) == S_OK;
}

// Breadth first from `start` pins across connections, in direction `dir` (the direction of
// the pins whose partners are followed).
bool Walk(std::vector<ComPtr<IPin>> start, PIN_DIRECTION dir, REFIID riid, void** ppv,
          std::set<IBaseFilter*>& seen) {
    // The FIFO queue makes nearer connections answer before farther ones.
    std::deque<ComPtr<IPin>> queue(start.begin(), start.end());
    while (!queue.empty()) {
        ComPtr<IPin> pin = queue.front();
        queue.pop_front();
        ComPtr<IPin> other = PartnerOf(pin.Get());
        if (!other)
            continue;
        // The partner pin is asked before its filter, and that filter before any pin beyond it.
        if (Ask(other.Get(), riid, ppv))
            return true;
        ComPtr<IBaseFilter> next = FilterOf(other.Get());
        // insert reports false for a filter already visited; skipping it stops cycles and repeat
        // visits across both walks.
        if (!next || !seen.insert(next.Get()).second)
            continue;
        if (Ask(next.Get(), riid, ppv))
            return true;
        for (auto& p : PinsOf(next.Get(), dir))
            queue.push_back(p);
    }
    return false;
}

} // namespace

// A pin without IKsPropertySet, or whose category Get fails, is treated as not of the category.
bool PinHasCategory(IPin* pin, const GUID& category) {
    ComPtr<IKsPropertySet> props;
    if (!pin || pin->QueryInterface(IID_IKsPropertySet, props.PutVoid()) != S_OK)
        return false;
    GUID value;
    DWORD returned = 0;
    if (props->Get(AMPROPSETID_Pin, AMPROPERTY_PIN_CATEGORY, nullptr, 0, &value, sizeof(value),
                   &returned) != S_OK)
        return false;
    return value == category;
}

// Returns the first matching output pin in enumeration order; Detach passes its reference to the
// caller.
IPin* FindPinOfCategory(IBaseFilter* filter, const GUID& category) {
    for (auto& pin : PinsOf(filter, PINDIR_OUTPUT))
        if (PinHasCategory(pin.Get(), category))
            return pin.Detach();
    return nullptr;
}

HRESULT SearchInterface(const GUID* category, IBaseFilter* filter, REFIID riid, void** ppv) {
    if (!ppv)
        return E_POINTER;
    *ppv = nullptr;
    // Checked after clearing *ppv, so this failure also leaves it null.
    if (!filter)
        return E_POINTER;
    std::vector<ComPtr<IPin>> downstream;
    // With a category, only that pin seeds the downstream walk and its absence is E_FAIL; without
    // one, all output pins do.
    if (category) {
        ComPtr<IPin> pin = ComPtr<IPin>::Attach(FindPinOfCategory(filter, *category));
        if (!pin)
            return E_FAIL;
        if (Ask(pin.Get(), riid, ppv))
            return S_OK;
        downstream.push_back(pin);
    } else {
        downstream = PinsOf(filter, PINDIR_OUTPUT);
    }
    if (Ask(filter, riid, ppv))
        return S_OK;
    // Seeded with the start filter so neither walk asks it again or passes back through it.
    std::set<IBaseFilter*> seen{filter};
    if (Walk(downstream, PINDIR_OUTPUT, riid, ppv, seen))
        return S_OK;
    if (Walk(PinsOf(filter, PINDIR_INPUT), PINDIR_INPUT, riid, ppv, seen))
        return S_OK;
    return E_NOINTERFACE;
}

std::string Utf8(const std::u16string& text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        std::uint32_t c = text[i];
        // A high surrogate followed by a low one becomes one code point: D83D DE00 gives 0x10000 +
        // (0x3D << 10) + 0x200 = 0x1F600, written as four bytes. A lone surrogate is encoded by
        // itself as three bytes.
        if (c >= 0xD800 && c < 0xDC00 && i + 1 < text.size()) {
            const std::uint32_t low = text[i + 1];
            if (low >= 0xDC00 && low < 0xE000) {
                c = 0x10000 + ((c - 0xD800) << 10) + (low - 0xDC00);
                ++i;
            }
        }
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else if (c < 0x800) {
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            out += static_cast<char>(0xE0 | (c >> 12));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (c >> 18));
            out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return out;
}

std::string Utf8(LPCWSTR text) {
    return text ? Utf8(std::u16string(text)) : std::string();
}

std::u16string Utf16(const std::string& text) {
    std::u16string out;
    for (std::size_t i = 0; i < text.size();) {
        const auto b = static_cast<unsigned char>(text[i]);
        std::uint32_t c = b;
        int extra = 0;
        // The lead byte fixes the payload bits and how many bytes follow; a byte below 0xC0 stands
        // for itself. E2 82 AC: c = 0x2, then 0x82, then (0x82 << 6) | 0x2C = 0x20AC.
        if (b >= 0xF0) {
            c = b & 0x07;
            extra = 3;
        } else if (b >= 0xE0) {
            c = b & 0x0F;
            extra = 2;
        } else if (b >= 0xC0) {
            c = b & 0x1F;
            extra = 1;
        }
        ++i;
        // A sequence cut off by the end of the text keeps the bits read so far.
        for (int k = 0; k < extra && i < text.size(); ++k, ++i)
            c = (c << 6) | (static_cast<unsigned char>(text[i]) & 0x3F);
        if (c >= 0x10000) {
            c -= 0x10000;
            out += static_cast<char16_t>(0xD800 + (c >> 10));
            out += static_cast<char16_t>(0xDC00 + (c & 0x3FF));
        } else {
            out += static_cast<char16_t>(c);
        }
    }
    return out;
}

void CopyName(WCHAR* target, int size, const std::u16string& text) {
    if (!target || size <= 0)
        return;
    // At most size - 1 units are copied and a terminator always follows: 200 units into 128 slots
    // copy 127, and target[127] = 0.
    const int n = std::min<int>(size - 1, static_cast<int>(text.size()));
    for (int i = 0; i < n; ++i)
        target[i] = text[i];
    target[n] = 0;
}
