#pragma once

// A V4L2 device's analogue TV tuner: channel numbers of the region's antenna and cable plans on
// one input connection, tuned in the tuner's own units; the region's tuner standard goes on the
// card's tuner input. Its picture and sound outputs feed the crossbar's tuner inputs.
//
// AutoTune tunes, then polls the tuner until it reports a signal or the card's lock time has
// passed: a tuner locks some time after the frequency changes.

#include "platform/media/drivers/card/CardTuner.h"
#include "platform/media/drivers/v4l2/V4l2Card.h"

class V4l2Tuner : public CardTuner {
public:
    explicit V4l2Tuner(std::shared_ptr<V4l2Card> card);

protected:
    HRESULT SetRegion(const TvRegion& region) override { return m_card->SetRegion(region); }
    HRESULT TuneTo(LONG channel) override { return m_card->Tune(channel); }
    LONG TunedChannel() const override { return m_card->Channel(); }
    HRESULT SetBand(TunerInputType type) override { return m_card->SetInputType(type); }
    TunerInputType Band() const override { return m_card->InputType(); }
    HRESULT HasSignal(bool* present) override { return m_card->Signal(present); }
    HRESULT AwaitSignal(bool* present) override { return m_card->WaitForSignal(present); }
    LONG PictureHz() const override { return m_card->TunedHz(); }

private:
    std::shared_ptr<V4l2Card> m_card;
};
