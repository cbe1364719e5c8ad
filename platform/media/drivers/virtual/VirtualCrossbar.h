#pragma once

// The virtual card's crossbar: five connector inputs (S-video, tuner, composite, tuner sound,
// line sound) and two outputs (video and sound decoder). Output 0 feeds the capture filter's
// analogue video input; routing changes what the card shows and sounds.

#include "platform/media/drivers/card/CardCrossbar.h"
#include "platform/media/drivers/virtual/VirtualCard.h"

class VirtualCrossbar : public CardCrossbar {
public:
    explicit VirtualCrossbar(std::shared_ptr<VirtualCard> card);

protected:
    LONG InputCount() const override;
    LONG OutputCount() const override;
    LONG InputType(LONG index) const override;
    LONG RelatedOfInput(LONG index) const override;
    HRESULT RouteCard(LONG out, LONG in) override;
    HRESULT CardRoutedTo(LONG out, LONG* in) override;

private:
    std::shared_ptr<VirtualCard> m_card;
};
