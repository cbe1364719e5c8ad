#pragma once

// The implementation side of a reference-counted object: derive from ComObject<I1, I2, ...>
// to implement the interfaces I1, I2, ... and their bases. The object starts with one
// reference (owned by whoever created it) and deletes itself when the last one goes.
//
//   class Tuner : public ComObject<IAMTVTuner> { ... };
//   ComPtr<Tuner> tuner = ComPtr<Tuner>::Attach(new Tuner);
//
// An interface names its own id as `static constexpr const IID& iid` and, when it extends
// another interface than IUnknown, that one as `using Base = ...`.
//
// Exposes() lets an object offer fewer interfaces than it implements (the fake driver scripts
// which interfaces each object has).

#include "platform/media/core/Unknown.h"

#include <atomic>
#include <type_traits>

namespace media_detail {

template <class I, class = void> struct HasBase : std::false_type {};
template <class I> struct HasBase<I, std::void_t<typename I::Base>> : std::true_type {};

// `p` as the interface that `riid` names, when that is I or one of its bases (IUnknown
// excluded); null otherwise.
template <class I> void* CastTo(I* p, REFIID riid) {
    if (riid == I::iid)
        return p;
    if constexpr (HasBase<I>::value)
        return CastTo<typename I::Base>(p, riid);
    else
        return nullptr;
}

} // namespace media_detail

template <class First, class... Rest> class ComObject : public First, public Rest... {
public:
    ComObject() = default;
    ComObject(const ComObject&) = delete;
    ComObject& operator=(const ComObject&) = delete;

    HRESULT QueryInterface(REFIID riid, void** ppv) override {
        if (!ppv)
            return E_POINTER;
        *ppv = nullptr;
        if (!Exposes(riid))
            return E_NOINTERFACE;
        if (riid == IID_IUnknown) {
            *ppv = static_cast<IUnknown*>(static_cast<First*>(this));
        } else if (!(FindIn<First>(riid, ppv) || (FindIn<Rest>(riid, ppv) || ...))) {
            return E_NOINTERFACE;
        }
        AddRef();
        return S_OK;
    }
    ULONG AddRef() override { return ++m_refs; }
    ULONG Release() override {
        const ULONG left = --m_refs;
        if (left == 0)
            delete this;
        return left;
    }

    // The object as IUnknown (no reference added).
    IUnknown* Unknown() { return static_cast<IUnknown*>(static_cast<First*>(this)); }

protected:
    virtual ~ComObject() = default;
    // Whether the object answers for `riid` at all; IUnknown is always answered.
    virtual bool Exposes(REFIID) const { return true; }

private:
    template <class I> bool FindIn(REFIID riid, void** ppv) {
        *ppv = media_detail::CastTo<I>(static_cast<I*>(this), riid);
        return *ppv != nullptr;
    }

    std::atomic<ULONG> m_refs{1};
};
