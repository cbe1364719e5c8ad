#pragma once

// The virtual card's TV tuner: antenna band 2..69 and cable band 1..125 on one input
// connection; its picture and sound outputs feed the crossbar's tuner inputs.

#include "platform/media/graph/StreamFilter.h"
#include "platform/media/drivers/virtual/VirtualCard.h"

class VirtualTuner : public BaseFilter<IAMTVTuner> {
public:
    explicit VirtualTuner(std::shared_ptr<VirtualCard> card);

    StreamPin* VideoPin() const { return m_pins[0].Get(); }
    StreamPin* AudioPin() const { return m_pins[1].Get(); }

    HRESULT put_Channel(LONG lChannel, LONG lVideoSubChannel, LONG lAudioSubChannel) override;
    HRESULT get_Channel(LONG* plChannel, LONG* plVideoSubChannel, LONG* plAudioSubChannel) override;
    HRESULT ChannelMinMax(LONG* lChannelMin, LONG* lChannelMax) override;
    HRESULT put_CountryCode(LONG lCountryCode) override;
    HRESULT get_CountryCode(LONG* plCountryCode) override;
    HRESULT SignalPresent(LONG* plSignalStrength) override;
    HRESULT AutoTune(LONG lChannel, LONG* plFoundSignal) override;
    HRESULT StoreAutoTune() override { return S_OK; }
    HRESULT get_NumInputConnections(LONG* plNumInputConnections) override;
    HRESULT put_InputType(LONG lIndex, TunerInputType InputType) override;
    HRESULT get_InputType(LONG lIndex, TunerInputType* pInputType) override;
    HRESULT put_ConnectInput(LONG lIndex) override;
    HRESULT get_ConnectInput(LONG* plIndex) override;
    HRESULT get_VideoFrequency(LONG* lFreq) override;
    HRESULT get_AudioFrequency(LONG* lFreq) override;

    HRESULT PinFormat(const StreamPin& pin, AM_MEDIA_TYPE* mt) override;
    HRESULT AddElements(GstBin*) override { return S_OK; }
    GstPad* PadOf(StreamPin*) override { return nullptr; }
    void RemoveElements() override {}

private:
    std::shared_ptr<VirtualCard> m_card;
};
