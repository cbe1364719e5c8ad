#pragma once

// A V4L2 device's analogue TV tuner: channel numbers of the NTSC-M broadcast (2..69) and cable
// (1..125) plans on one input connection, tuned in the tuner's own units. Its picture and
// sound outputs feed the crossbar's tuner inputs.
//
// AutoTune tunes, then polls the tuner until it reports a signal or the card's lock time has
// passed: a tuner locks some time after the frequency changes.

#include "platform/media/graph/StreamFilter.h"
#include "platform/media/drivers/v4l2/V4l2Card.h"

class V4l2Tuner : public BaseFilter<IAMTVTuner> {
public:
    explicit V4l2Tuner(std::shared_ptr<V4l2Card> card);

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
    std::shared_ptr<V4l2Card> m_card;
};
