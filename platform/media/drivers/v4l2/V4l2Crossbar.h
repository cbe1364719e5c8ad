#pragma once

// A V4L2 device's input switch as a crossbar. Inputs: one video pin per analogue input, laid
// out as capture cards' crossbars are and as the engine's sources address them: the first
// S-video input, the first tuner, the first composite input, then the rest in the device's
// order; then one sound pin per audio input
// (VIDIOC_ENUMAUDIO; tuner sound when a tuner input carries it, else line). A video pin's
// related pin is the sound of its input's audio set; a sound pin's the first input it goes
// with. Outputs: the video decoder (feeding the capture filter) and, when the device has audio
// inputs, the audio decoder. Routing video switches VIDIOC_S_INPUT, routing sound
// VIDIOC_S_AUDIO.

#include "platform/media/graph/StreamFilter.h"
#include "platform/media/drivers/v4l2/V4l2Card.h"

class V4l2Crossbar : public BaseFilter<IAMCrossbar> {
public:
    explicit V4l2Crossbar(std::shared_ptr<V4l2Card> card);

    LONG VideoInputCount() const { return static_cast<LONG>(m_card->Inputs().size()); }
    LONG InputCount() const {
        return VideoInputCount() + static_cast<LONG>(m_card->Audios().size());
    }
    LONG OutputCount() const { return m_card->Audios().empty() ? 1 : 2; }
    StreamPin* InputPin(LONG index) const { return m_pins[index].Get(); }
    StreamPin* OutputPin(LONG index) const { return m_pins[InputCount() + index].Get(); }
    // The input pin of the first tuner input and of its sound; -1 when there is none.
    LONG TunerVideoInput() const;
    LONG TunerAudioInput() const;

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
    // The device's input behind video pin `index`.
    const V4l2Card::Input& VideoInput(LONG index) const { return m_card->Inputs()[m_order[index]]; }
    LONG InputType(LONG index) const;
    LONG RelatedOfInput(LONG index) const;
    // The sound pin of audio input `audio`, -1 when the device has no such input.
    LONG AudioPinOf(std::uint32_t audio) const;

    std::shared_ptr<V4l2Card> m_card;
    std::vector<std::size_t> m_order; // video pin -> index into the card's inputs
};
