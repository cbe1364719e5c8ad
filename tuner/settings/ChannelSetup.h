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
// User-interface thread only; the scan's reports come to it by blocking send from the worker.

#include "common/TunerCommand.h"
#include "tuner/settings/PropertyPage.h"

#include <QPointer>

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

protected:
    LRESULT OnMessage(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    enum class ScanState { Idle, Running, Stopping };

    // The string and channel range of the band shown.
    char* BandString();
    int FirstChannel() const;
    int LastChannel() const;
    int RegisteredCount();
    void MarkSelected(QListWidget* list, char mark);

    // The video window's input and channel; not known without the window or its engine.
    Tuning CurrentTuning() const;
    bool StartScan();
    void OnScanProgress(int channel, int lowest, int highest);
    void OnScanEnded();
    void ShowScanState();
    void TuneCurrentChannel();

    QPointer<QWidget> m_videoWnd;
    QPushButton* m_scanButton;
    QProgressBar* m_scanProgress;
    QString m_scanText;                 // the scan button's text while no scan runs
    ScanState m_scan = ScanState::Idle; // the page's own scan
    int m_scanFound = 0;                // channels its reports registered
    int m_scanReplaces = 0;             // the band's registrations its finds replace
    int m_reportDepth = 0;              // scan reports being handled (the worker waits)
};
