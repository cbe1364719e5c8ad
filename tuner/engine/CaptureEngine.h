#pragma once

// The capture engine: the one owner of the filter graph that drives the TV card. The video
// window creates one engine, reads its profile, starts it, hands it the picture rectangle,
// runs captures on it and deletes it at teardown.
//
// Thread: every operation runs on the user-interface thread, except the channel-scan worker,
// which holds references of its own and reports to its target window with a synchronous
// WM_TUNER_COMMAND / TC_CHANNEL_FOUND send through the host's sender.
//
// What the engine does to the video window (through the host given at construction,
// tuner/engine/EngineHost.h):
//  - the live picture is a child of it (IVideoWindow owner and message drain);
//  - during a time-limited capture, timer 1 ticks every 33 ms: the window receives WM_TIMER
//    with wParam 1;
//  - the engine's error boxes are owned by it.

#include "tuner/engine/CaptureGraph.h"

#include <atomic>
#include <map>
#include <memory>
#include <string>

class ScanWorker;

class CCaptureEngine : public CCaptureGraph {
public:
    // The engine of the video window `host` stands for (null: an engine without a window) on
    // the capture devices of `devices`: the program passes the machine's, tests the fake
    // driver's or the virtual card's.
    CCaptureEngine(std::unique_ptr<EngineHost> host, DeviceSet devices);
    ~CCaptureEngine() override;

    CCaptureEngine(const CCaptureEngine&) = delete;
    CCaptureEngine& operator=(const CCaptureEngine&) = delete;

    // win.ini section "vondra": "CaptureFile", "VideoDevice", "AudioDevice". A stored
    // "CaptureFile" too long for the field reads as empty and is left stored as it is: it is
    // written back only once a capture has set another file.
    void ReadProfile();
    void WriteProfile();

    // Builds the whole graph, starts the preview and selects the tuner route. Always true.
    bool Start();
    bool Restart();
    void SelectTunerInput();

    // Input 0 terrestrial TV, 1 cable TV, 2 composite, 3 S-video. The source goes to the card's
    // input of its physical type (tuner, composite, S-video), the first of several unless the
    // profile's "TunerInput", "CompositeInput" or "SVideoInput" names another. A source the card
    // lacks is refused: a box says so, the input stays as it was, false. Without a capture filter
    // or crossbar the source is taken and false returned.
    bool SetSource(int source);
    // Whether the card has the source's input: kSourcePresent, kSourceMissing, or
    // kSourceUnknown when the card shows no inputs to tell (common/TunerCommand.h).
    int SourceState(int source) const;
    // The source of the card's first input that carries one (its input order), -1 for none.
    int FirstSource() const;
    // Channel of the current band (0..255); true when a tuner was found and told. The band is
    // cable for input 1 and antenna for every other input (the windows only tune on 0 and 1).
    bool Tune(int channel);
    // Takes the stored region and input standard (common/TvOptions.h), as the channel page's OK
    // asks: the country code and the decoder's standard are put again on the card in use and
    // the channel tuned again on the new plan. A region of another line count (525, 625) gives
    // another picture size, so the graph is built again instead, keeping input, channel and
    // picture values. False without a graph.
    bool ApplyRegion();
    // Status 0 and a referenced tuner in *tuner when the card has one.
    HRESULT FindTuner(IAMTVTuner** tuner);

    // Scans band 0 (terrestrial) or 1 (cable) on a worker and reports each channel with a
    // signal to `target` as WM_TUNER_COMMAND TC_CHANNEL_FOUND. A second start while a scan
    // runs is refused: false, and the running scan goes on untouched.
    bool StartScan(HWND target, int band);
    // Asks the worker to stop before its next channel; does not wait.
    void StopScan();
    // True while a scan worker runs.
    bool Scanning() const;
    // The band (0 terrestrial, 1 cable) and target window of the running or last scan; 0
    // before the first.
    int ScanBand() const;
    HWND ScanTarget() const;

    // Picture adjustments 0..255 (the low 8 bits of the argument are used). Setters: true
    // when the device took the value. Getters: 0 when the value cannot be read.
    bool SetBrightness(int value);
    bool SetContrast(int value);
    bool SetHue(int value);
    bool SetSaturation(int value);
    int GetBrightness();
    int GetContrast();
    int GetHue();
    int GetSaturation();

    int Source() const { return m_source; }
    // The channel Tune was last given (0 before the first); a scan's tuning does not change it.
    int Channel() const { return m_channel; }

protected:
    // A picture lost because its card has gone: the folders of the device set are watched until
    // the card is back under its name at the chosen position, then the graph is built on it
    // again with the input, channel and picture values it had (CardReturn.cpp). A capture that
    // the loss ended stays ended.
    void PreviewLost(HRESULT status) override;

private:
    struct ScanJob;
    // Worker thread: scans the worker's band with the job's own references.
    static UINT ScanThreadProc(const ScanJob* job, ScanWorker& worker);

    // The route of the source's input, -1 when the card has none of its type.
    LONG RouteFor(int source) const;
    bool SetProcAmp(LONG property, int value);
    int GetProcAmp(LONG property);
    // CardReturn.cpp: the device at the chosen position answers to the lost card's name; a
    // watched folder changed; the graph on the card that came back.
    bool LostCardPresent();
    void LookForLostCard();
    void PickUpLostCard();
    void RestoreState();

    int m_source = 2;
    int m_channel = 0;
    bool m_tuned = false;                // Tune has been called
    std::map<LONG, int> m_pictureValues; // the picture values the device took, by property
    std::u16string m_lostCard;           // the name of the card that has gone and is watched for
    bool m_pickingUp = false;            // in PickUpLostCard
    UINT m_inputChoice[3] = {}; // tuner, composite, S-video: which of the type (0 the first)
    std::unique_ptr<ScanWorker> m_scan;
};
