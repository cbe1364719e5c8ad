#pragma once

// Reference-counted objects with interface lookup, and ComPtr, the owning pointer to one.
//
// Contract (as the engine relies on it):
//  - An object lives while it holds references. Every interface pointer handed out by a
//    lookup (QueryInterface, FindInterface, BindToObject, Next, ConnectedTo, QueryPinInfo's
//    filter, ...) carries one reference that the receiver gives back with Release().
//  - QueryInterface answers S_OK with a referenced pointer, or E_NOINTERFACE with *ppv null;
//    a null ppv gives E_POINTER.
//  - Reference counts are atomic: an object may be released on any thread.

#include "platform/media/core/Guid.h"
#include "platform/media/core/MediaStatus.h"

#include <cstddef>
#include <utility>

using ULONG = std::uint32_t;
using WCHAR = char16_t;
using LPCWSTR = const WCHAR*;
using LPWSTR = WCHAR*;
using LPCOLESTR = const WCHAR*;
using LPOLESTR = WCHAR*;
using LONG_PTR = std::intptr_t;

inline constexpr IID IID_IUnknown{0x00000000, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};

struct IUnknown {
    static constexpr const IID& iid = IID_IUnknown;

    virtual HRESULT QueryInterface(REFIID riid, void** ppv) = 0;
    virtual ULONG AddRef() = 0;
    virtual ULONG Release() = 0;

protected:
    ~IUnknown() = default;
};

// Owns one reference of a T. Out-parameters go through Put()/PutVoid(), which release what
// the pointer held before.
//   ComPtr<IPin> other;
//   if (pin->ConnectedTo(other.Put()) == S_OK) ...
template <class T> class ComPtr {
public:
    ComPtr() = default;
    ComPtr(std::nullptr_t) {}
    // Takes a reference of its own on p (p keeps the caller's reference).
    ComPtr(T* p) : m_p(p) {
        if (m_p)
            m_p->AddRef();
    }
    ComPtr(const ComPtr& other) : ComPtr(other.m_p) {}
    ComPtr(ComPtr&& other) noexcept : m_p(std::exchange(other.m_p, nullptr)) {}
    ~ComPtr() { Reset(); }

    ComPtr& operator=(const ComPtr& other) {
        ComPtr(other).Swap(*this);
        return *this;
    }
    ComPtr& operator=(ComPtr&& other) noexcept {
        ComPtr(std::move(other)).Swap(*this);
        return *this;
    }

    // Adopts a reference the caller already owns (no AddRef).
    static ComPtr Attach(T* p) {
        ComPtr r;
        r.m_p = p;
        return r;
    }
    // Hands the reference to the caller (who must Release it).
    T* Detach() { return std::exchange(m_p, nullptr); }

    void Reset() {
        if (T* p = std::exchange(m_p, nullptr))
            p->Release();
    }
    void Swap(ComPtr& other) noexcept { std::swap(m_p, other.m_p); }

    T* Get() const { return m_p; }
    T* operator->() const { return m_p; }
    explicit operator bool() const { return m_p != nullptr; }

    T** Put() {
        Reset();
        return &m_p;
    }
    void** PutVoid() { return reinterpret_cast<void**>(Put()); }

    // Looks up interface U on the object.
    template <class U> HRESULT As(ComPtr<U>& out) const {
        if (!m_p)
            return E_POINTER;
        return m_p->QueryInterface(U::iid, out.PutVoid());
    }

    friend bool operator==(const ComPtr& a, const ComPtr& b) { return a.m_p == b.m_p; }

private:
    T* m_p = nullptr;
};
