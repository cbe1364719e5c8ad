#include "platform/media/drivers/virtual/VirtualTuner.h"

VirtualTuner::VirtualTuner(std::shared_ptr<VirtualCard> card)
    : CardTuner(u"Vondra Virtual TV Tuner"), m_card(std::move(card)) {
    // A new tuner on a card already set to a region answers with that region.
    put_CountryCode(m_card->Region().countryCode);
}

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

HRESULT VirtualTuner::SetRegion(const TvRegion& region) {
    m_card->SetRegion(region);
    return S_OK;
}

LONG VirtualTuner::PictureHz() const {
    return m_card->PictureHz();
}
