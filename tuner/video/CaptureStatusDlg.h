#pragma once

// The capture progress dialog, shown while a capture without time limit runs: it counts the
// elapsed seconds once a second and closes itself when fewer than 1,000,000 bytes are free
// where the capture file is written. Every way of closing it ends the capture. The program's
// exit key (Alt with keypad plus, also the remote's power key) closes it too and is kept as
// ExitRequested, since the dialog holds the keys the panel would otherwise get.
//
// Thread: user-interface thread; shown modally with exec().

#include "platform/base/Win32Types.h"

#include <QDialog>
#include <QString>

#include <cstdint>

class QLabel;
class QPushButton;
class WindowTimers;

class CCaptureStatusDlg : public QDialog {
    Q_OBJECT
public:
    static constexpr int IDC_STATE = 1010;
    static constexpr int IDC_ELAPSED = 1012;
    static constexpr UINT kTimerId = 1;
    // A capture stops when less than this is free where its file is written.
    static constexpr std::uint64_t kMinimumFreeBytes = 1000000;

    // The free-space test of a running capture into `file`, with or without time limit.
    static bool DiskNearlyFull(const QString& file);

    explicit CCaptureStatusDlg(QWidget* parent);
    ~CCaptureStatusDlg() override;

    // Opening (also run by exec()): timer 1 at 1000 ms and the stored capture file name.
    void OnInitDialog();
    // One tick of timer 1: the free-space check, then one more second.
    void OnTimer(UINT id);
    // The stop button: timer 1 ends and the dialog closes with OK.
    void OnStop();

    // "HH:MM:SS" of a count of seconds; the hours wrap after 59.
    static QString ElapsedText(DWORD seconds);

    QLabel* ElapsedLabel() const { return m_elapsed; }
    bool TimerRunning() const;
    // The dialog was closed by the exit key: the program is to end once the capture has.
    bool ExitRequested() const { return m_exitRequested; }

    DWORD m_seconds = 0;
    QString m_elapsedText = QStringLiteral("0:00:00");
    QString m_fileName;

public slots:
    int exec() override;
    void reject() override;

protected:
    void keyPressEvent(QKeyEvent* e) override;

private:
    bool m_exitRequested = false;
    QLabel* m_elapsed;
    QPushButton* m_stop;
    WindowTimers* m_timers;
};
