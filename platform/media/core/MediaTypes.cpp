/*
 * Implements task memory on the C heap and the ownership rules for media types: a record's format
 * block and its pUnk reference travel with each copy and are freed or released together.
 */
#include "platform/media/core/MediaTypes.h"

#include <cstdlib>
#include <cstring>
#include <new>

void* CoTaskMemAlloc(std::size_t bytes) {
    // Zero bytes still asks for one, so null from here only ever means the allocation failed.
    return std::malloc(bytes ? bytes : 1);
}

void CoTaskMemFree(void* p) {
    std::free(p);
}

void FreeMediaType(AM_MEDIA_TYPE& mt) {
    // Frees when either field is set, then clears both, so a second call does nothing.
    if (mt.cbFormat != 0 || mt.pbFormat) {
        CoTaskMemFree(mt.pbFormat);
        mt.cbFormat = 0;
        mt.pbFormat = nullptr;
    }
    if (mt.pUnk) {
        mt.pUnk->Release();
        mt.pUnk = nullptr;
    }
}

void DeleteMediaType(AM_MEDIA_TYPE* pmt) {
    if (!pmt)
        return;
    FreeMediaType(*pmt);
    CoTaskMemFree(pmt);
}

HRESULT CopyMediaType(AM_MEDIA_TYPE* target, const AM_MEDIA_TYPE* source) {
    if (!target || !source)
        return E_POINTER;
    *target = *source;
    // The struct copy shared the source's block; clearing it here means target ends with its own
    // copy or none.
    target->pbFormat = nullptr;
    target->cbFormat = 0;
    if (source->cbFormat && source->pbFormat) {
        target->pbFormat = static_cast<BYTE*>(CoTaskMemAlloc(source->cbFormat));
        if (!target->pbFormat) {
            // Drops pUnk without releasing it, since no reference was taken for target yet.
            target->pUnk = nullptr;
            return E_OUTOFMEMORY;
        }
        std::memcpy(target->pbFormat, source->pbFormat, source->cbFormat);
        target->cbFormat = source->cbFormat;
    }
    if (target->pUnk)
        target->pUnk->AddRef();
    return S_OK;
}

AM_MEDIA_TYPE* CreateMediaType(const AM_MEDIA_TYPE* source) {
    auto* mt = static_cast<AM_MEDIA_TYPE*>(CoTaskMemAlloc(sizeof(AM_MEDIA_TYPE)));
    if (!mt)
        return nullptr;
    // Builds an empty record so a null source yields an empty type and CopyMediaType finds nothing
    // to overwrite.
    new (mt) AM_MEDIA_TYPE();
    if (source && CopyMediaType(mt, source) != S_OK) {
        CoTaskMemFree(mt);
        return nullptr;
    }
    return mt;
}
