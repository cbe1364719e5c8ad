#pragma once

// Carries a channel scan's reports to another program.
//
// The scan worker reports through window messages, which reach only this process's windows.
// When the report window named by TC_SCAN_TV or TC_SCAN_CATV belongs to another program (or
// the scan was asked for through the tuner's local socket), the video window hands the engine
// this relay as the report window instead. The relay sends each TC_CHANNEL_FOUND on, in order,
// to its target: over X, the client message the video window itself accepts (type atom
// "WM_TUNER_COMMAND", format 32, data.l[0] the code, data.l[1] the argument); over the socket,
// the line that carries the same message. Before each channel is tried and before each report
// it checks that the target still exists; once it is gone the relay asks the video window to
// stop the scan (queued: the worker waits on the report being handled). The relay deletes
// itself when the scan has ended (or could not start), or with the video window; then it sends
// the target TC_SCAN_STOP (56) in the same way, so the other program knows that no report
// follows.
//
// Thread: user-interface thread. Without an X connection (offscreen, Wayland) nothing is sent
// to an X window and the scan is stopped as for a vanished target.

#include "platform/base/Win32Types.h"

#include <QWidget>

#include <cstdint>
#include <memory>

// Where the reports go.
class ScanReportTarget {
public:
    virtual ~ScanReportTarget() = default;
    // The target is still there to take reports.
    virtual bool Exists() const = 0;
    // Sends one report to a target known to exist.
    virtual void Send(std::uint32_t code, std::uint32_t argument) = 0;
};

class ScanRelay : public QWidget {
public:
    // `videoWindow` receives the stop request; `target` is the other program's X window.
    ScanRelay(QWidget* videoWindow, HWND target);
    // Reports to `target`.
    ScanRelay(QWidget* videoWindow, std::unique_ptr<ScanReportTarget> target);
    ~ScanRelay() override;

    // The report window to give the engine (this relay's own native window).
    HWND Handle();

protected:
    bool event(QEvent* e) override;

private:
    void Forward(std::uint32_t code, std::uint32_t argument);
    void StopScan();

    QWidget* m_videoWindow;
    std::unique_ptr<ScanReportTarget> m_target;
    bool m_stopping = false;
};
