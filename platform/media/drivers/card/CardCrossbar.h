#pragma once

// A card's crossbar: its connector inputs first (video, then sound, whose physical types start
// at PhysConn_Audio_Tuner), then its outputs: the video decoder, which feeds the capture
// filter, and, on a card with sound inputs, the audio decoder. A video input routes only to the
// video decoder, a sound input only to the audio decoder; the two decoders are each other's
// related pin. The driver names the inputs, their types and related pins, and routes the card.

#include "platform/media/graph/StreamFilter.h"

class CardCrossbar : public BaseFilter<IAMCrossbar> {
public:
    StreamPin* InputPin(LONG index) const { return m_pins[index].Get(); }
    StreamPin* OutputPin(LONG index) const { return m_pins[InputCount() + index].Get(); }

    HRESULT get_PinCounts(LONG* OutputPinCount, LONG* InputPinCount) override;
    HRESULT CanRoute(LONG OutputPinIndex, LONG InputPinIndex) override;
    // Routing no input (-1) to an output is the driver's to answer.
    HRESULT Route(LONG OutputPinIndex, LONG InputPinIndex) override;
    HRESULT get_IsRoutedTo(LONG OutputPinIndex, LONG* InputPinIndex) override;
    HRESULT get_CrossbarPinInfo(BOOL IsInputPin, LONG PinIndex, LONG* PinIndexRelated,
                                LONG* PhysicalType) override;

    HRESULT PinFormat(const StreamPin& pin, AM_MEDIA_TYPE* mt) override;
    HRESULT AddElements(GstBin*) override { return S_OK; }
    GstPad* PadOf(StreamPin*) override { return nullptr; }
    void RemoveElements() override {}

protected:
    // The driver adds the input pins, then the outputs (AddOutputs).
    explicit CardCrossbar(std::u16string name);
    void AddOutputs(bool audio);

    virtual LONG InputCount() const = 0;
    // 2 with an audio decoder, else 1.
    virtual LONG OutputCount() const = 0;
    // Input `index`'s physical connector type and its related pin (-1 for none); `index` is
    // within InputCount().
    virtual LONG InputType(LONG index) const = 0;
    virtual LONG RelatedOfInput(LONG index) const = 0;

    // The card's calls, with the indexes checked: route input `in` (-1: none) to output `out`;
    // which input feeds output `out` (-1: none).
    virtual HRESULT RouteCard(LONG out, LONG in) = 0;
    virtual HRESULT CardRoutedTo(LONG out, LONG* in) = 0;
};
