#pragma once

// A card's analogue TV tuner: the channel numbers of its region's antenna and cable plans on
// one input connection. The region comes with the country code (put_CountryCode, Win32's
// CTRY_ values); before any, it is Korea's. Its picture and sound outputs feed the crossbar's
// tuner inputs. The driver tunes the card.
//
// Threads: any; the region may change while a scan tunes.

#include "platform/media/graph/StreamFilter.h"
#include "platform/media/tv/TvRegions.h"

#include <atomic>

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

    // The region in use and its plan of a band.
    const TvRegion& Region() const { return *m_region.load(); }
    const TvPlan& PlanOf(TunerInputType band) const {
        return band == TunerInputCable ? Region().cable : Region().antenna;
    }

protected:
    explicit CardTuner(std::u16string name);

    // The card takes a region: its plans for the tuned channels and its tuner standard. Called
    // by put_CountryCode before the tuner answers with the region; a failure keeps the old one.
    // A driver that has not learned regions keeps Korea's plans and standard and refuses every
    // other region (E_NOTIMPL).
    virtual HRESULT SetRegion(const TvRegion& region);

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

private:
    std::atomic<const TvRegion*> m_region;
};
