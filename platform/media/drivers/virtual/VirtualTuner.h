#pragma once

// The virtual card's TV tuner: the region's antenna and cable plans on one input connection;
// its picture and sound outputs feed the crossbar's tuner inputs. Any channel number is taken;
// one the band's plan does not have tunes to nothing (snow).

#include "platform/media/drivers/card/CardTuner.h"
#include "platform/media/drivers/virtual/VirtualCard.h"

class VirtualTuner : public CardTuner {
public:
    explicit VirtualTuner(std::shared_ptr<VirtualCard> card);

protected:
    HRESULT SetRegion(const TvRegion& region) override;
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
