/*
 * Carries out request lines from the user's local socket on the tuner's windows. The constructor
 * ties the server's Request signal to OnRequest, which parses each line and dispatches on its word
 * and count of numbers. A line that does not parse, or has the wrong count, gets no reply. Only
 * stop-capture and scan write back on the asking socket.
 */
#include "tuner/app/TunerChannel.h"

#include "common/TunerCommand.h"
#include "platform/ui/KeyEvents.h"
#include "platform/ui/UserChannel.h"
#include "platform/ui/WindowMessage.h"
#include "tuner/app/TunerApp.h"
#include "tuner/panel/PanelWnd.h"
#include "tuner/video/ScanRelay.h"
#include "tuner/video/VideoWnd.h"

#include <QApplication>
#include <QLocalSocket>
#include <QPointer>

#include <cstdint>
#include <memory>
#include <string>

namespace {

// Each reply is one newline-ended line, flushed so it is written without waiting for the event
// loop.
void WriteLine(QLocalSocket* client, const std::string& line) {
    client->write(QByteArray::fromStdString(line + '\n'));
    client->flush();
}

// The connection that asked for a scan: each report goes back on it as a command line.
class ConnectionTarget : public ScanReportTarget {
public:
    explicit ConnectionTarget(QLocalSocket* client) : m_client(client) {}

    // False once the socket is deleted (the guarded pointer is null) or no longer connected.
    bool Exists() const override {
        return m_client && m_client->state() == QLocalSocket::ConnectedState;
    }

    void Send(std::uint32_t code, std::uint32_t argument) override {
        // The argument is carried as signed 32 bits, so 0xFFFFFFFF goes out as -1.
        WriteLine(m_client.data(), TunerRequestLine(kTunerCommandRequest, code,
                                                    static_cast<std::int32_t>(argument)));
    }

private:
    QPointer<QLocalSocket> m_client;
};

// Whether a modal window keeps key presses from `window`, as the toolkit keeps them from a
// window it blocks: one modal to the whole program, or to `window` itself.
bool HeldByModal(QWidget* window) {
    const QWidget* modal = QApplication::activeModalWidget();
    // No modal window blocks nothing, and neither does a modal window that is `window` itself.
    if (modal == nullptr || modal == window)
        return false;
    return modal->windowModality() == Qt::ApplicationModal ||
           (modal->parentWidget() != nullptr && modal->parentWidget()->window() == window);
}

} // namespace

TunerChannel::TunerChannel(UserChannelServer& server, CTunerApp& app,
                           std::function<void()> exitRequest)
    : m_app(app), m_exitRequest(std::move(exitRequest)) {
    connect(&server, &UserChannelServer::Request, this,
            [this](const QByteArray& line, QLocalSocket* client) { OnRequest(line, client); });
}

void TunerChannel::OnRequest(const QByteArray& line, QLocalSocket* client) {
    const auto request = ParseTunerRequest(line.toStdString());
    if (!request)
        return;
    const std::string& word = request->word;
    CVideoWnd* video = m_app.m_pVideoWnd;
    // The count of numbers must match exactly, so quit with one number is ignored.
    if (word == kTunerQuitRequest && request->numbers == 0) {
        if (m_exitRequest)
            m_exitRequest();
    } else if (word == kTunerCommandRequest && request->numbers == 2) {
        // The numbers as the client message's 32-bit data carry them.
        if (video != nullptr)
            video->CommandFromOutside(
                static_cast<WPARAM>(static_cast<std::uint32_t>(request->first)),
                static_cast<LPARAM>(static_cast<std::int32_t>(request->second)));
    } else if (word == kTunerKeyRequest && request->numbers == 2) {
        // The second number matters only as zero or nonzero.
        const auto key =
            KeyDownMessageOfKeysym(static_cast<quint32>(request->first), request->second != 0);
        QPointer<QWidget> panel = m_app.m_pPanelWnd;
        // A keysym with no key message, or a panel already gone, drops the request.
        if (!key || !panel)
            return;
        // From the event loop, as a key event comes: a key may open a dialog.
        QMetaObject::invokeMethod(
            panel.data(),
            [panel, key] {
                // Checked again when the queued call runs, for the panel may have been deleted, or
                // a modal window opened, in between.
                if (panel && !HeldByModal(panel->window()))
                    SendMessage(panel.data(), key->message, key->virtualKey, key->lParam);
            },
            Qt::QueuedConnection);
    } else if (word == kTunerStopCaptureRequest && request->numbers == 0) {
        // The reply is "1" when CloseCaptureStatus returned true, and "0" otherwise, also when no
        // video window exists.
        WriteLine(client, video != nullptr && video->CloseCaptureStatus() ? "1" : "0");
    } else if (word == kTunerScanRequest && request->numbers == 1) {
        const auto code = static_cast<WPARAM>(request->first);
        // TC_SCAN_TV scans with 0 and TC_SCAN_CATV with 1. Any other code, or no video window,
        // gets a single TC_SCAN_STOP line back at once.
        if (video != nullptr && (code == TC_SCAN_TV || code == TC_SCAN_CATV))
            video->ScanFromOutside(std::make_unique<ConnectionTarget>(client),
                                   code == TC_SCAN_TV ? 0 : 1);
        else
            WriteLine(client, TunerRequestLine(kTunerCommandRequest, TC_SCAN_STOP, 0));
    }
}
