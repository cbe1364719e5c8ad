#pragma once

// Carries a channel scan's reports to a window of another program.
//
// The scan worker reports through window messages, which reach only this process's windows.
// When the report window named by TC_SCAN_TV or TC_SCAN_CATV belongs to another program, the
// video window hands the engine this relay as the report window instead. The relay sends each
// TC_CHANNEL_FOUND on, in order, as the X client message the video window itself accepts (type
// atom "WM_TUNER_COMMAND", format 32, data.l[0] the code, data.l[1] the argument). Before each
// channel is tried and before each report it checks that the target window still exists; once
// it is gone the relay asks the video window to stop the scan (queued: the worker waits on the
// report being handled). The relay deletes itself when the scan has ended (or could not start),
// or with the video window; then it sends the target TC_SCAN_STOP (56) in the same way, so the
// other program knows that no report follows.
//
// Thread: user-interface thread. Without an X connection (offscreen) nothing is sent and the
// scan is stopped as for a vanished target.

#include "platform/base/Win32Types.h"

#include <QWidget>

#include <cstdint>

class ScanRelay : public QWidget {
public:
    // `videoWindow` receives the stop request; `target` is the other program's X window.
    ScanRelay(QWidget* videoWindow, HWND target);
    ~ScanRelay() override;

    // The report window to give the engine (this relay's own native window).
    HWND Handle();

protected:
    bool event(QEvent* e) override;

private:
    void Forward(std::uint32_t code, std::uint32_t argument);
    // The client message itself, to a target known to exist.
    void Send(std::uint32_t code, std::uint32_t argument);
    bool TargetExists() const;
    void StopScan();

    QWidget* m_videoWindow;
    std::uint32_t m_target;
    std::uint32_t m_atom = 0;
    bool m_stopping = false;
};
