#pragma once

// The channel page (dialog 129): which channels of each band the panel's channel keys stop on.
// One band is shown at a time, as two lists: unregistered on the left, registered on the right.
// The page edits in-memory copies of the two registration strings ('1' registered, '0' not, one
// character per channel number from 0) and stores them on OK.
//
// Window messages the page takes:
//  - WM_TUNER_COMMAND, whatever its code: a found channel of a scan (its argument) becomes
//    registered in the band shown; an argument that is no channel of that band is ignored;
//  - WM_SCAN_PROGRESS and WM_SCAN_ENDED of the scan it started (common/TunerCommand.h).
//
// The scan: button 1011 asks the video window for a scan of the band shown with this page as
// the report target (TC_SCAN_TV / TC_SCAN_CATV); the reports register what the tuner finds,
// progress bar 1012 shows the channel tried. The band's registrations stay until the first
// find, which replaces them: a scan that finds nothing leaves the band as it was, and the
// progress line says how many registrations the finds replace. The scan stops when the button
// is pressed again, when the band is switched, on 복원, and when the sheet closes; a stop
// returns once the worker has ended (its last report handled), so no report of a stopped scan
// lands after it. WM_SCAN_ENDED comes when the worker has finished, so the button can start the
// next scan at once. When the scan ends, the page tunes the video window's current channel
// again. Only the tuner inputs (antenna and cable) can scan; the page asks the video window
// which input it shows (TC_GET_TUNING), since the panel goes on working while the sheet is open.
//
// The band shown follows the radio buttons' state however it changes: a click, the arrow keys
// in the group, or an assistive tool's toggle action.
//
// The region (drop-down 1013, beside the band choice): the lists show the channels of the
// chosen region's plan for the band, each as its number, or "number (name)" where the plan
// names the channel ("5 (E5)"); static 1014 tells the region's standards and plan sizes. A
// change of region re-fills the lists and, like every edit of the page, takes effect on OK:
// the page stores Region (tvoptions::WriteRegion) when the choice differs from the stored one,
// and the engine applies it. On OK the registrations of numbers inside the chosen region's
// plans that the plans have no channel for are cleared: no station of the region answers to
// them, and the panel's channel keys would stop there. The scan runs on the region the
// engine uses, the stored one, so while the drop-down shows another one the scan button waits
// for OK.
//
// User-interface thread only; the scan's reports come to it by blocking send from the worker.

#include "common/TunerCommand.h"
#include "platform/media/tv/TvRegions.h"
#include "tuner/settings/PropertyPage.h"

#include <QPointer>

class QComboBox;
class QLabel;
class QListWidget;
class QPushButton;
class QProgressBar;

class CChannelSetup : public CPropertyPage {
public:
    static constexpr UINT IDD = 129;
    static constexpr int IDC_UNREGISTERED = 1001;
    static constexpr int IDC_REGISTERED = 1002;
    static constexpr int IDC_TV = 1003;
    static constexpr int IDC_CATV = 1004;
    static constexpr int IDC_REGISTER = 1006;
    static constexpr int IDC_UNREGISTER = 1007;
    static constexpr int IDC_REGISTER_ALL = 1008;
    static constexpr int IDC_UNREGISTER_ALL = 1009;
    static constexpr int IDC_RESTORE = 1010;
    static constexpr int IDC_SCAN = 1011;
    static constexpr int IDC_SCAN_PROGRESS = 1012;
    static constexpr int IDC_REGION = 1013;
    static constexpr int IDC_REGION_INFO = 1014;

    // `videoWnd` carries out the scan commands (null: no scan).
    explicit CChannelSetup(QWidget* videoWnd);
    ~CChannelSetup() override;

    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;

    void LoadRegistrations();
    void SaveRegistrations();
    void FillLists();
    void RegisterSelected();
    void UnregisterSelected();
    void RegisterAll();
    void UnregisterAll();
    void RestoreInitial();
    void OnBand(int id);
    void OnTunerCommand(WPARAM code, LPARAM argument);
    // The drop-down's choice: the region at `index` of TvRegions().
    void OnRegion(int index);
    const TvRegion& Region() const { return *m_region; }
    // A channel as the lists show it: "21", or "5 (E5)" for a named channel.
    static QString ChannelText(const TvChannel& channel);

    // The scan button: starts a scan of the band shown, or stops the running one.
    void OnScan();
    bool Scanning() const { return m_scan != ScanState::Idle; }
    // Stops the page's scan and returns when it has ended; nothing when none runs.
    void StopScan();

    QListWidget* m_registeredList;
    QListWidget* m_unregisteredList;
    int m_cableMode = 0;
    char m_tvRegistered[71] = {};
    char m_catvRegistered[127] = {};
    char m_tvInitial[71] = {};
    char m_catvInitial[127] = {};
    const TvRegion* m_region;       // the drop-down's choice
    const TvRegion* m_storedRegion; // the engine's, read when the page opened

protected:
    LRESULT OnMessage(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    enum class ScanState { Idle, Running, Stopping };

    // The string, plan and channel range of the band shown.
    char* BandString();
    const TvPlan& BandPlan() const;
    int FirstChannel() const;
    int LastChannel() const;
    // Whether `channel` is a channel of the shown band's plan.
    bool InBand(LPARAM channel) const;
    void ShowRegion();
    // Clears the registrations of numbers inside the range of `plan` that it has no channel
    // for, in the band string `band` of `length` characters.
    static void ClearOutsidePlan(char* band, int length, const TvPlan& plan);
    int RegisteredCount();
    void MarkSelected(QListWidget* list, char mark);

    // The video window's input and channel; not known without the window or its engine.
    Tuning CurrentTuning() const;
    bool StartScan();
    void OnScanProgress(int channel, int lowest, int highest);
    void OnScanEnded();
    void ShowScanState();
    void TuneCurrentChannel();
    // The log's line at the end of a scan: the band, the region and what the registered list
    // shows.
    void LogRegistered();

    QPointer<QWidget> m_videoWnd;
    QPushButton* m_scanButton;
    QComboBox* m_regionList;
    QLabel* m_regionInfo;
    QProgressBar* m_scanProgress;
    QString m_scanText;                 // the scan button's text while no scan runs
    ScanState m_scan = ScanState::Idle; // the page's own scan
    int m_scanFound = 0;                // channels its reports registered
    int m_scanReplaces = 0;             // the band's registrations its finds replace
    int m_reportDepth = 0;              // scan reports being handled (the worker waits)
};
