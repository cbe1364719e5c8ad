#include "platform/media/drivers/virtual/VirtualTuner.h"

#include "platform/media/drivers/card/ChannelPlan.h"

VirtualTuner::VirtualTuner(std::shared_ptr<VirtualCard> card)
    : CardTuner(u"Vondra Virtual TV Tuner"), m_card(std::move(card)) {}

HRESULT VirtualTuner::TuneTo(LONG channel) {
    m_card->Tune(channel);
    return S_OK;
}

HRESULT VirtualTuner::SetBand(TunerInputType type) {
    m_card->SetInputType(type);
    return S_OK;
}

HRESULT VirtualTuner::HasSignal(bool* present) {
    *present = m_card->SignalPresent();
    return S_OK;
}

LONG VirtualTuner::PictureHz() const {
    const LONG ch = m_card->Channel();
    return m_card->InputType() == TunerInputCable ? CablePictureHz(ch) : BroadcastPictureHz(ch);
}
