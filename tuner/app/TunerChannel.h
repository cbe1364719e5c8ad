#pragma once

// The tuner's end of its local socket (the requests in common/TunerCommand.h): what other
// programs of this user ask there is carried out as the same thing asked over the X display
// is. A command goes to the video window as its client message does (through the panel for a
// channel or an input), a key to the panel as one sent to the panel window (not while a modal
// window holds the panel), a scan reports back on the asking connection, "quit" runs the
// program's exit request and "stop-capture" closes the capture progress dialog.
//
// Thread: the user-interface thread.

#include <QObject>

#include <functional>

class CTunerApp;
class QLocalSocket;
class UserChannelServer;

class TunerChannel : public QObject {
public:
    // Takes the requests of `server` for the windows of `app`; `exitRequest` ends the program
    // as its exit key does.
    TunerChannel(UserChannelServer& server, CTunerApp& app, std::function<void()> exitRequest);

    // One request line from `client`.
    void OnRequest(const QByteArray& line, QLocalSocket* client);

private:
    CTunerApp& m_app;
    std::function<void()> m_exitRequest;
};
