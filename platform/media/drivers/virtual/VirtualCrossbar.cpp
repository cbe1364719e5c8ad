#include "platform/media/drivers/virtual/VirtualCrossbar.h"

#include "platform/media/drivers/virtual/VirtualCardTables.h"

VirtualCrossbar::VirtualCrossbar(std::shared_ptr<VirtualCard> card)
    : BaseFilter(u"Vondra Virtual Crossbar"), m_card(std::move(card)) {
    for (const auto& pin : kCrossbarInputs)
        AddPin(pin.name, PINDIR_INPUT, nullptr);
    for (const auto& pin : kCrossbarOutputs)
        AddPin(pin.name, PINDIR_OUTPUT, nullptr);
}

HRESULT VirtualCrossbar::get_PinCounts(LONG* OutputPinCount, LONG* InputPinCount) {
    if (!OutputPinCount || !InputPinCount)
        return E_POINTER;
    *OutputPinCount = kCrossbarOutputCount;
    *InputPinCount = kCrossbarInputCount;
    return S_OK;
}

HRESULT VirtualCrossbar::CanRoute(LONG out, LONG in) {
    if (out < 0 || out >= kCrossbarOutputCount || in < 0 || in >= kCrossbarInputCount)
        return E_INVALIDARG;
    const bool audioIn = kCrossbarInputs[in].type >= 0x1000;
    const bool audioOut = kCrossbarOutputs[out].type >= 0x1000;
    return audioIn == audioOut ? S_OK : S_FALSE;
}

HRESULT VirtualCrossbar::Route(LONG out, LONG in) {
    if (in == -1 && out >= 0 && out < kCrossbarOutputCount) {
        m_card->Route(out, -1);
        return S_OK;
    }
    if (CanRoute(out, in) != S_OK)
        return E_INVALIDARG;
    m_card->Route(out, in);
    return S_OK;
}

HRESULT VirtualCrossbar::get_IsRoutedTo(LONG out, LONG* in) {
    if (!in)
        return E_POINTER;
    if (out < 0 || out >= kCrossbarOutputCount)
        return E_INVALIDARG;
    *in = m_card->RoutedTo(out);
    return S_OK;
}

HRESULT VirtualCrossbar::get_CrossbarPinInfo(BOOL IsInputPin, LONG PinIndex, LONG* PinIndexRelated,
                                             LONG* PhysicalType) {
    if (!PinIndexRelated || !PhysicalType)
        return E_POINTER;
    const LONG count = IsInputPin ? kCrossbarInputCount : kCrossbarOutputCount;
    if (PinIndex < 0 || PinIndex >= count)
        return E_INVALIDARG;
    const auto& pin = IsInputPin ? kCrossbarInputs[PinIndex] : kCrossbarOutputs[PinIndex];
    *PinIndexRelated = pin.related;
    *PhysicalType = pin.type;
    return S_OK;
}

HRESULT VirtualCrossbar::PinFormat(const StreamPin& pin, AM_MEDIA_TYPE* mt) {
    *mt = AM_MEDIA_TYPE();
    const bool audio = &pin == OutputPin(1) || &pin == InputPin(3) || &pin == InputPin(4);
    mt->majortype = audio ? MEDIATYPE_AnalogAudio : MEDIATYPE_AnalogVideo;
    mt->formattype = FORMAT_None;
    return S_OK;
}
