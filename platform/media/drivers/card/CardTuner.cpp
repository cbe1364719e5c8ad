/*
 * Answers IAMTVTuner over the driver's tune, band and signal calls. The region sits in an atomic
 * pointer, so each reader gets either the old region or the new one whole, even while a scan
 * tunes. The channel range comes from the region's plan for the current band. Frequencies come
 * from the driver's picture carrier. There is one input connection, index 0, of cable or antenna
 * type. Sub-channels are ignored on put and reported as the default.
 */
#include "platform/media/drivers/card/CardTuner.h"

CardTuner::CardTuner(std::u16string name)
    : BaseFilter(std::move(name)), m_region(&RegionByCode("")) {
    // The order matters: VideoPin and AudioPin read m_pins[0] and m_pins[1].
    AddPin(u"Analog Video", PINDIR_OUTPUT, nullptr);
    AddPin(u"Analog Audio", PINDIR_OUTPUT, nullptr);
}

HRESULT CardTuner::put_Channel(LONG lChannel, LONG, LONG) {
    return TuneTo(lChannel);
}

HRESULT CardTuner::get_Channel(LONG* plChannel, LONG* plVideoSubChannel, LONG* plAudioSubChannel) {
    if (!plChannel || !plVideoSubChannel || !plAudioSubChannel)
        return E_POINTER;
    *plChannel = TunedChannel();
    *plVideoSubChannel = AMTUNER_SUBCHAN_DEFAULT;
    *plAudioSubChannel = AMTUNER_SUBCHAN_DEFAULT;
    return S_OK;
}

HRESULT CardTuner::ChannelMinMax(LONG* lChannelMin, LONG* lChannelMax) {
    if (!lChannelMin || !lChannelMax)
        return E_POINTER;
    const TvPlan& plan = PlanOf(Band());
    *lChannelMin = plan.first;
    *lChannelMax = plan.last;
    return S_OK;
}

HRESULT CardTuner::put_CountryCode(LONG lCountryCode) {
    const TvRegion* region = RegionByCountry(lCountryCode);
    if (!region)
        return E_INVALIDARG;
    // The driver takes the region first, and m_region changes only on success, so a refused
    // country leaves Region() as it was.
    const HRESULT hr = SetRegion(*region);
    if (SUCCEEDED(hr))
        m_region.store(region);
    return hr;
}

HRESULT CardTuner::SetRegion(const TvRegion& region) {
    // This compares addresses, not contents: only the same region object the constructor stored is
    // accepted.
    return &region == &RegionByCode("") ? S_OK : E_NOTIMPL;
}

HRESULT CardTuner::get_CountryCode(LONG* plCountryCode) {
    if (!plCountryCode)
        return E_POINTER;
    *plCountryCode = Region().countryCode;
    return S_OK;
}

HRESULT CardTuner::SignalPresent(LONG* plSignalStrength) {
    if (!plSignalStrength)
        return E_POINTER;
    bool present = false;
    const HRESULT hr = HasSignal(&present);
    *plSignalStrength = present ? AMTUNER_SIGNALPRESENT : AMTUNER_NOSIGNAL;
    return hr;
}

HRESULT CardTuner::AutoTune(LONG lChannel, LONG* plFoundSignal) {
    if (!plFoundSignal)
        return E_POINTER;
    *plFoundSignal = 0;
    HRESULT hr = TuneTo(lChannel);
    if (FAILED(hr))
        return hr;
    bool present = false;
    hr = AwaitSignal(&present);
    *plFoundSignal = present ? 1 : 0;
    return hr;
}

HRESULT CardTuner::get_NumInputConnections(LONG* plNumInputConnections) {
    if (!plNumInputConnections)
        return E_POINTER;
    *plNumInputConnections = 1;
    return S_OK;
}

HRESULT CardTuner::put_InputType(LONG lIndex, TunerInputType InputType) {
    if (lIndex != 0 || (InputType != TunerInputCable && InputType != TunerInputAntenna))
        return E_INVALIDARG;
    return SetBand(InputType);
}

HRESULT CardTuner::get_InputType(LONG lIndex, TunerInputType* pInputType) {
    if (!pInputType)
        return E_POINTER;
    if (lIndex != 0)
        return E_INVALIDARG;
    *pInputType = Band();
    return S_OK;
}

HRESULT CardTuner::put_ConnectInput(LONG lIndex) {
    return lIndex == 0 ? S_OK : E_INVALIDARG;
}

HRESULT CardTuner::get_ConnectInput(LONG* plIndex) {
    if (!plIndex)
        return E_POINTER;
    *plIndex = 0;
    return S_OK;
}

HRESULT CardTuner::get_VideoFrequency(LONG* lFreq) {
    if (!lFreq)
        return E_POINTER;
    *lFreq = PictureHz();
    // With nothing tuned it gives 0 and S_FALSE, and get_AudioFrequency then skips adding the
    // sound offset.
    return *lFreq ? S_OK : S_FALSE;
}

HRESULT CardTuner::get_AudioFrequency(LONG* lFreq) {
    const HRESULT hr = get_VideoFrequency(lFreq);
    // The sound carrier is the picture carrier plus the offset of the region's tuner standard. For
    // example, 100,000,000 Hz plus an offset of 5,000,000 gives 105,000,000.
    if (hr == S_OK)
        *lFreq += SoundOffsetHzOf(Region().tunerStandard);
    return hr;
}

HRESULT CardTuner::PinFormat(const StreamPin& pin, AM_MEDIA_TYPE* mt) {
    *mt = AM_MEDIA_TYPE();
    mt->majortype = &pin == AudioPin() ? MEDIATYPE_AnalogAudio : MEDIATYPE_AnalogVideo;
    mt->formattype = FORMAT_None;
    return S_OK;
}
