/*
 * Presents a V4L2 card's analogue inputs and audio inputs as crossbar pins. Video pins come first,
 * each mapped through m_order to one of the card's inputs; one pin per entry of the card's
 * Audios() follows, so an audio pin's index is VideoInputCount() plus its position there. Related
 * pins come from each input's audio bitmask. Routing and querying turn pin indices into the card's
 * own input and audio indices, with output 0 as the video decoder and any other output as sound.
 */
#include "platform/media/drivers/v4l2/V4l2Crossbar.h"

namespace {

std::u16string Wide(const std::string& text) {
    return std::u16string(text.begin(), text.end());
}

} // namespace

V4l2Crossbar::V4l2Crossbar(std::shared_ptr<V4l2Card> card)
    : CardCrossbar(u"V4L2 Crossbar"), m_card(std::move(card)) {
    // The video pins in the card's input order: the engine finds each by its connector type.
    const auto& inputs = m_card->Inputs();
    for (std::size_t i = 0; i < inputs.size(); ++i)
        m_order.push_back(i);
    for (const std::size_t i : m_order)
        AddPin(Wide(inputs[i].name) + u" In", PINDIR_INPUT, nullptr);
    for (const auto& a : m_card->Audios())
        AddPin(u"Audio " + Wide(a.name) + u" In", PINDIR_INPUT, nullptr);
    AddOutputs(!m_card->Audios().empty());
}

// Pins are scanned in order, so the lowest tuner pin is returned even when the card has several
// tuner inputs.
LONG V4l2Crossbar::TunerVideoInput() const {
    for (LONG i = 0; i < VideoInputCount(); ++i)
        if (VideoInput(i).type == PhysConn_Video_Tuner)
            return i;
    return -1;
}

LONG V4l2Crossbar::TunerAudioInput() const {
    const LONG video = TunerVideoInput();
    // The tuner's sound is whichever audio pin RelatedOfInput picks for the tuner's video pin, so
    // no tuner means no sound pin either.
    return video < 0 ? -1 : RelatedOfInput(video);
}

// An index past the video pins selects an audio input by its offset: with 3 video inputs, pin 4
// reads Audios()[1].
LONG V4l2Crossbar::InputType(LONG index) const {
    if (index < VideoInputCount())
        return VideoInput(index).type;
    return m_card->Audios()[index - VideoInputCount()].type;
}

LONG V4l2Crossbar::AudioPinOf(std::uint32_t audio) const {
    const auto& audios = m_card->Audios();
    for (std::size_t k = 0; k < audios.size(); ++k)
        if (audios[k].index == audio)
            return VideoInputCount() + static_cast<LONG>(k);
    return -1;
}

LONG V4l2Crossbar::RelatedOfInput(LONG index) const {
    if (index < VideoInputCount()) {
        // The audio set is a bitmask of the card's audio indices; bits are tried from 0 upward,
        // and the first one the card actually lists wins. With a mask of 0b110 and audios indexed
        // 1 and 2, bit 1's pin is returned.
        const std::uint32_t set = VideoInput(index).audios;
        for (std::uint32_t bit = 0; bit < 32; ++bit)
            if (set & (1u << bit))
                if (const LONG pin = AudioPinOf(bit); pin >= 0)
                    return pin;
        return -1;
    }
    // A sound pin's related pin is the lowest video pin whose audio mask holds this audio's index,
    // or -1 when no input carries it.
    const std::uint32_t audio = m_card->Audios()[index - VideoInputCount()].index;
    for (LONG i = 0; i < VideoInputCount(); ++i)
        if (VideoInput(i).audios & (1u << audio))
            return i;
    return -1;
}

HRESULT V4l2Crossbar::RouteCard(LONG out, LONG in) {
    if (in == -1)
        return S_OK;
    if (out == 0)
        return m_card->SelectInput(VideoInput(in).index);
    return m_card->SelectAudio(m_card->Audios()[in - VideoInputCount()].index);
}

HRESULT V4l2Crossbar::CardRoutedTo(LONG out, LONG* in) {
    *in = -1;
    std::uint32_t current = 0;
    if (out == 0) {
        const HRESULT hr = m_card->CurrentInput(&current);
        if (hr == STATUS_DEVICE_GONE)
            return hr;
        // Only a vanished device is reported as an error; any other failure leaves *in at -1 with
        // S_OK. If several pins share the current index, the last match is kept.
        if (hr == S_OK)
            for (LONG i = 0; i < VideoInputCount(); ++i)
                if (VideoInput(i).index == current)
                    *in = i;
        return S_OK;
    }
    // An input without sound answers G_AUDIO with EINVAL: nothing is routed then.
    const HRESULT hr = m_card->CurrentAudio(&current);
    if (hr == STATUS_DEVICE_GONE)
        return hr;
    if (hr == S_OK)
        *in = AudioPinOf(current);
    return S_OK;
}
