#include "platform/media/drivers/v4l2/V4l2Tuner.h"

#include "platform/media/drivers/card/ChannelPlan.h"

namespace {
constexpr LONG kCountryUsa = 1; // the plans are NTSC-M's
constexpr LONG kAntennaMin = 2, kAntennaMax = 69;
constexpr LONG kCableMin = 1, kCableMax = 125;
} // namespace

V4l2Tuner::V4l2Tuner(std::shared_ptr<V4l2Card> card)
    : BaseFilter(u"V4L2 TV Tuner"), m_card(std::move(card)) {
    AddPin(u"Analog Video", PINDIR_OUTPUT, nullptr);
    AddPin(u"Analog Audio", PINDIR_OUTPUT, nullptr);
}

HRESULT V4l2Tuner::put_Channel(LONG lChannel, LONG, LONG) {
    return m_card->Tune(lChannel);
}

HRESULT V4l2Tuner::get_Channel(LONG* plChannel, LONG* plVideoSubChannel, LONG* plAudioSubChannel) {
    if (!plChannel || !plVideoSubChannel || !plAudioSubChannel)
        return E_POINTER;
    *plChannel = m_card->Channel();
    *plVideoSubChannel = AMTUNER_SUBCHAN_DEFAULT;
    *plAudioSubChannel = AMTUNER_SUBCHAN_DEFAULT;
    return S_OK;
}

HRESULT V4l2Tuner::ChannelMinMax(LONG* lChannelMin, LONG* lChannelMax) {
    if (!lChannelMin || !lChannelMax)
        return E_POINTER;
    const bool cable = m_card->InputType() == TunerInputCable;
    *lChannelMin = cable ? kCableMin : kAntennaMin;
    *lChannelMax = cable ? kCableMax : kAntennaMax;
    return S_OK;
}

HRESULT V4l2Tuner::put_CountryCode(LONG lCountryCode) {
    return lCountryCode == kCountryUsa ? S_OK : E_INVALIDARG;
}

HRESULT V4l2Tuner::get_CountryCode(LONG* plCountryCode) {
    if (!plCountryCode)
        return E_POINTER;
    *plCountryCode = kCountryUsa;
    return S_OK;
}

HRESULT V4l2Tuner::SignalPresent(LONG* plSignalStrength) {
    if (!plSignalStrength)
        return E_POINTER;
    bool present = false;
    const HRESULT hr = m_card->Signal(&present);
    *plSignalStrength = present ? AMTUNER_SIGNALPRESENT : AMTUNER_NOSIGNAL;
    return hr;
}

HRESULT V4l2Tuner::AutoTune(LONG lChannel, LONG* plFoundSignal) {
    if (!plFoundSignal)
        return E_POINTER;
    *plFoundSignal = 0;
    HRESULT hr = m_card->Tune(lChannel);
    if (FAILED(hr))
        return hr;
    bool present = false;
    hr = m_card->WaitForSignal(&present);
    *plFoundSignal = present ? 1 : 0;
    return hr;
}

HRESULT V4l2Tuner::get_NumInputConnections(LONG* plNumInputConnections) {
    if (!plNumInputConnections)
        return E_POINTER;
    *plNumInputConnections = 1;
    return S_OK;
}

HRESULT V4l2Tuner::put_InputType(LONG lIndex, TunerInputType InputType) {
    if (lIndex != 0 || (InputType != TunerInputCable && InputType != TunerInputAntenna))
        return E_INVALIDARG;
    return m_card->SetInputType(InputType);
}

HRESULT V4l2Tuner::get_InputType(LONG lIndex, TunerInputType* pInputType) {
    if (!pInputType)
        return E_POINTER;
    if (lIndex != 0)
        return E_INVALIDARG;
    *pInputType = m_card->InputType();
    return S_OK;
}

HRESULT V4l2Tuner::put_ConnectInput(LONG lIndex) {
    return lIndex == 0 ? S_OK : E_INVALIDARG;
}

HRESULT V4l2Tuner::get_ConnectInput(LONG* plIndex) {
    if (!plIndex)
        return E_POINTER;
    *plIndex = 0;
    return S_OK;
}

HRESULT V4l2Tuner::get_VideoFrequency(LONG* lFreq) {
    if (!lFreq)
        return E_POINTER;
    *lFreq = m_card->TunedHz();
    return *lFreq ? S_OK : S_FALSE;
}

HRESULT V4l2Tuner::get_AudioFrequency(LONG* lFreq) {
    const HRESULT hr = get_VideoFrequency(lFreq);
    if (hr == S_OK)
        *lFreq += kSoundCarrierOffsetHz;
    return hr;
}

HRESULT V4l2Tuner::PinFormat(const StreamPin& pin, AM_MEDIA_TYPE* mt) {
    *mt = AM_MEDIA_TYPE();
    mt->majortype = &pin == AudioPin() ? MEDIATYPE_AnalogAudio : MEDIATYPE_AnalogVideo;
    mt->formattype = FORMAT_None;
    return S_OK;
}
