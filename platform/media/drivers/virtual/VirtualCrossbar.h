#pragma once

// The virtual card's crossbar: five connector inputs (S-video, tuner, composite, tuner sound,
// line sound) and two outputs (video and sound decoder). Output 0 feeds the capture filter's
// analogue video input; routing changes what the card shows and sounds.

#include "platform/media/graph/StreamFilter.h"
#include "platform/media/drivers/virtual/VirtualCard.h"

class VirtualCrossbar : public BaseFilter<IAMCrossbar> {
public:
    explicit VirtualCrossbar(std::shared_ptr<VirtualCard> card);

    StreamPin* InputPin(LONG index) const { return m_pins[index].Get(); }
    StreamPin* OutputPin(LONG index) const { return m_pins[5 + index].Get(); }

    HRESULT get_PinCounts(LONG* OutputPinCount, LONG* InputPinCount) override;
    HRESULT CanRoute(LONG OutputPinIndex, LONG InputPinIndex) override;
    HRESULT Route(LONG OutputPinIndex, LONG InputPinIndex) override;
    HRESULT get_IsRoutedTo(LONG OutputPinIndex, LONG* InputPinIndex) override;
    HRESULT get_CrossbarPinInfo(BOOL IsInputPin, LONG PinIndex, LONG* PinIndexRelated,
                                LONG* PhysicalType) override;

    HRESULT PinFormat(const StreamPin& pin, AM_MEDIA_TYPE* mt) override;
    HRESULT AddElements(GstBin*) override { return S_OK; }
    GstPad* PadOf(StreamPin*) override { return nullptr; }
    void RemoveElements() override {}

private:
    std::shared_ptr<VirtualCard> m_card;
};
