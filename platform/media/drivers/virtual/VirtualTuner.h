#pragma once

// The virtual card's TV tuner: antenna band 2..69 and cable band 1..125 on one input
// connection; its picture and sound outputs feed the crossbar's tuner inputs. Any channel
// number is taken; one outside the band tunes to nothing (snow).

#include "platform/media/drivers/card/CardTuner.h"
#include "platform/media/drivers/virtual/VirtualCard.h"

class VirtualTuner : public CardTuner {
public:
    explicit VirtualTuner(std::shared_ptr<VirtualCard> card);

protected:
    HRESULT TuneTo(LONG channel) override;
    LONG TunedChannel() const override { return m_card->Channel(); }
    HRESULT SetBand(TunerInputType type) override;
    TunerInputType Band() const override { return m_card->InputType(); }
    HRESULT HasSignal(bool* present) override;
    HRESULT AwaitSignal(bool* present) override { return HasSignal(present); }
    LONG PictureHz() const override;

private:
    std::shared_ptr<VirtualCard> m_card;
};
