#pragma once

// The one enumerator of the media layer: IEnumPins, IEnumFilters and IEnumMoniker over a
// snapshot of items, each handed out referenced.
//
//   Enumerator<IEnumPins, IPin, ComPtr<StreamPin>> pins(snapshot);
//
// Next gives up to `count` items and S_OK when it gave all it was asked for, S_FALSE when
// fewer remained; Skip moves past up to `count` items, S_OK when it skipped them all, S_FALSE
// when the end came first; Reset goes back to the first item. `Holder` is how the snapshot
// keeps an item: a ComPtr (it holds a reference) or a plain pointer (the items' owner keeps
// them alive for the enumerator's life).

#include "platform/media/core/ComObject.h"
#include "platform/media/core/Unknown.h"

#include <cstddef>
#include <utility>
#include <vector>

template <class Enum, class Item, class Holder = ComPtr<Item>>
class Enumerator : public ComObject<Enum> {
public:
    explicit Enumerator(std::vector<Holder> items) : m_items(std::move(items)) {}

    HRESULT Next(ULONG count, Item** out, ULONG* fetched) override {
        if (!out)
            return E_POINTER;
        ULONG n = 0;
        while (n < count && m_next < m_items.size())
            out[n++] = ComPtr<Item>(RawOf(m_items[m_next++])).Detach();
        if (fetched)
            *fetched = n;
        return n == count ? S_OK : S_FALSE;
    }
    HRESULT Skip(ULONG count) override {
        const std::size_t left = m_items.size() - m_next;
        if (count > left) {
            m_next = m_items.size();
            return S_FALSE;
        }
        m_next += count;
        return S_OK;
    }
    HRESULT Reset() override {
        m_next = 0;
        return S_OK;
    }

private:
    template <class T> static T* RawOf(const ComPtr<T>& item) { return item.Get(); }
    template <class T> static T* RawOf(T* item) { return item; }

    std::vector<Holder> m_items;
    std::size_t m_next = 0;
};
