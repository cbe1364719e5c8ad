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

#include "platform/media/drivers/card/CardCrossbar.h"
#include "platform/media/drivers/v4l2/V4l2Card.h"

class V4l2Crossbar : public CardCrossbar {
public:
    explicit V4l2Crossbar(std::shared_ptr<V4l2Card> card);

    LONG VideoInputCount() const { return static_cast<LONG>(m_card->Inputs().size()); }
    LONG InputCount() const override {
        return VideoInputCount() + static_cast<LONG>(m_card->Audios().size());
    }
    LONG OutputCount() const override { return m_card->Audios().empty() ? 1 : 2; }
    // The input pin of the first tuner input and of its sound; -1 when there is none.
    LONG TunerVideoInput() const;
    LONG TunerAudioInput() const;

protected:
    LONG InputType(LONG index) const override;
    LONG RelatedOfInput(LONG index) const override;
    // The device always decodes one of its inputs: routing none leaves it as it is.
    HRESULT RouteCard(LONG out, LONG in) override;
    HRESULT CardRoutedTo(LONG out, LONG* in) override;

private:
    // The device's input behind video pin `index`.
    const V4l2Card::Input& VideoInput(LONG index) const { return m_card->Inputs()[m_order[index]]; }
    // The sound pin of audio input `audio`, -1 when the device has no such input.
    LONG AudioPinOf(std::uint32_t audio) const;

    std::shared_ptr<V4l2Card> m_card;
    std::vector<std::size_t> m_order; // video pin -> index into the card's inputs
};
