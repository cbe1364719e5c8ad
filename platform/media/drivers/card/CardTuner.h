#pragma once

// A card's analogue TV tuner: channel numbers of the NTSC-M broadcast (2..69) and cable
// (1..125) plans on one input connection, the country code of the USA only. Its picture and
// sound outputs feed the crossbar's tuner inputs. The driver tunes the card.

#include "platform/media/graph/StreamFilter.h"

class CardTuner : public BaseFilter<IAMTVTuner> {
public:
    StreamPin* VideoPin() const { return m_pins[0].Get(); }
    StreamPin* AudioPin() const { return m_pins[1].Get(); }

    HRESULT put_Channel(LONG lChannel, LONG lVideoSubChannel, LONG lAudioSubChannel) override;
    HRESULT get_Channel(LONG* plChannel, LONG* plVideoSubChannel, LONG* plAudioSubChannel) override;
    HRESULT ChannelMinMax(LONG* lChannelMin, LONG* lChannelMax) override;
    HRESULT put_CountryCode(LONG lCountryCode) override;
    HRESULT get_CountryCode(LONG* plCountryCode) override;
    HRESULT SignalPresent(LONG* plSignalStrength) override;
    // Tunes, then waits for the card's answer on the signal (AwaitSignal).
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

protected:
    explicit CardTuner(std::u16string name);

    // The card under the tuner.
    virtual HRESULT TuneTo(LONG channel) = 0;
    virtual LONG TunedChannel() const = 0;
    virtual HRESULT SetBand(TunerInputType type) = 0; // cable or antenna
    virtual TunerInputType Band() const = 0;
    virtual HRESULT HasSignal(bool* present) = 0;
    // After a tune: whether the tuner finds a signal, waiting as long as the card needs.
    virtual HRESULT AwaitSignal(bool* present) = 0;
    // The picture carrier tuned, in Hz; 0 for none.
    virtual LONG PictureHz() const = 0;
};
