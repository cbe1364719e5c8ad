#include "platform/media/drivers/virtual/VirtualTuner.h"

#include "platform/media/drivers/card/ChannelPlan.h"
#include "platform/media/drivers/virtual/VirtualCardTables.h"

namespace {
constexpr LONG kCountryUsa = 1; // the only channel plan the card has
}

VirtualTuner::VirtualTuner(std::shared_ptr<VirtualCard> card)
    : BaseFilter(u"Vondra Virtual TV Tuner"), m_card(std::move(card)) {
    AddPin(u"Analog Video", PINDIR_OUTPUT, nullptr);
    AddPin(u"Analog Audio", PINDIR_OUTPUT, nullptr);
}

HRESULT VirtualTuner::put_Channel(LONG lChannel, LONG, LONG) {
    // Any number is taken; one outside the band tunes to nothing (snow).
    m_card->Tune(lChannel);
    return S_OK;
}

HRESULT VirtualTuner::get_Channel(LONG* plChannel, LONG* plVideoSubChannel,
                                  LONG* plAudioSubChannel) {
    if (!plChannel || !plVideoSubChannel || !plAudioSubChannel)
        return E_POINTER;
    *plChannel = m_card->Channel();
    *plVideoSubChannel = AMTUNER_SUBCHAN_DEFAULT;
    *plAudioSubChannel = AMTUNER_SUBCHAN_DEFAULT;
    return S_OK;
}

HRESULT VirtualTuner::ChannelMinMax(LONG* lChannelMin, LONG* lChannelMax) {
    if (!lChannelMin || !lChannelMax)
        return E_POINTER;
    const bool cable = m_card->InputType() == TunerInputCable;
    *lChannelMin = cable ? kCableMin : kAntennaMin;
    *lChannelMax = cable ? kCableMax : kAntennaMax;
    return S_OK;
}

HRESULT VirtualTuner::put_CountryCode(LONG lCountryCode) {
    return lCountryCode == kCountryUsa ? S_OK : E_INVALIDARG;
}

HRESULT VirtualTuner::get_CountryCode(LONG* plCountryCode) {
    if (!plCountryCode)
        return E_POINTER;
    *plCountryCode = kCountryUsa;
    return S_OK;
}

HRESULT VirtualTuner::SignalPresent(LONG* plSignalStrength) {
    if (!plSignalStrength)
        return E_POINTER;
    *plSignalStrength = m_card->SignalPresent() ? AMTUNER_SIGNALPRESENT : AMTUNER_NOSIGNAL;
    return S_OK;
}

HRESULT VirtualTuner::AutoTune(LONG lChannel, LONG* plFoundSignal) {
    if (!plFoundSignal)
        return E_POINTER;
    m_card->Tune(lChannel);
    *plFoundSignal = m_card->SignalPresent() ? 1 : 0;
    return S_OK;
}

HRESULT VirtualTuner::get_NumInputConnections(LONG* plNumInputConnections) {
    if (!plNumInputConnections)
        return E_POINTER;
    *plNumInputConnections = 1;
    return S_OK;
}

HRESULT VirtualTuner::put_InputType(LONG lIndex, TunerInputType InputType) {
    if (lIndex != 0 || (InputType != TunerInputCable && InputType != TunerInputAntenna))
        return E_INVALIDARG;
    m_card->SetInputType(InputType);
    return S_OK;
}

HRESULT VirtualTuner::get_InputType(LONG lIndex, TunerInputType* pInputType) {
    if (!pInputType)
        return E_POINTER;
    if (lIndex != 0)
        return E_INVALIDARG;
    *pInputType = m_card->InputType();
    return S_OK;
}

HRESULT VirtualTuner::put_ConnectInput(LONG lIndex) {
    return lIndex == 0 ? S_OK : E_INVALIDARG;
}

HRESULT VirtualTuner::get_ConnectInput(LONG* plIndex) {
    if (!plIndex)
        return E_POINTER;
    *plIndex = 0;
    return S_OK;
}

HRESULT VirtualTuner::get_VideoFrequency(LONG* lFreq) {
    if (!lFreq)
        return E_POINTER;
    const LONG ch = m_card->Channel();
    *lFreq = m_card->InputType() == TunerInputCable ? CablePictureHz(ch) : BroadcastPictureHz(ch);
    return *lFreq ? S_OK : S_FALSE;
}

HRESULT VirtualTuner::get_AudioFrequency(LONG* lFreq) {
    const HRESULT hr = get_VideoFrequency(lFreq);
    if (hr == S_OK)
        *lFreq += kSoundCarrierOffsetHz;
    return hr;
}

HRESULT VirtualTuner::PinFormat(const StreamPin& pin, AM_MEDIA_TYPE* mt) {
    *mt = AM_MEDIA_TYPE();
    mt->majortype = &pin == AudioPin() ? MEDIATYPE_AnalogAudio : MEDIATYPE_AnalogVideo;
    mt->formattype = FORMAT_None;
    return S_OK;
}
