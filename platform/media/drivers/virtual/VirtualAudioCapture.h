#pragma once

// The virtual card's audio capture device: one "Capture" pin (stream configuration, stream
// control) delivering 16-bit PCM of whatever the card's crossbar routes to its sound output:
// the station's tone on the tuner, silence on a channel without a station, a steady tone on
// the line input.

#include "platform/media/drivers/card/CardAudioCapture.h"
#include "platform/media/drivers/virtual/VirtualCard.h"

class VirtualAudioCapture : public CardAudioCapture {
public:
    // A new filter, referenced.
    static IBaseFilter* Create(std::shared_ptr<VirtualCard> card);

protected:
    std::vector<GstElement*> MakeSourceElements() override;
    // Attached to the card; with the sync pattern on, its sound becomes the pattern's beeps.
    void SourceAdded(GstElement* source) override;
    void SourceRemoved(GstElement* source) override;

private:
    explicit VirtualAudioCapture(std::shared_ptr<VirtualCard> card);

    std::shared_ptr<VirtualCard> m_card;
};
