/*
 * Starts Weston through a shell in a private runtime folder with a generated configuration and
 * waits for its socket. The old values of the three display variables are kept so the destructor
 * can put them back after ending the compositor. Capture runs the screenshooter in a fresh
 * numbered subfolder and returns the one file it leaves there.
 */
#include "tests/support/WestonServer.h"

#include "platform/base/UnixSocket.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fstream>
#include <unistd.h>

namespace testsupport {

namespace {

using namespace std::chrono_literals;

constexpr const char* kSocketName = "wayland-vondra";
constexpr const char* kVariables[3] = {"WAYLAND_DISPLAY", "XDG_RUNTIME_DIR", "DISPLAY"};

// The single file in `dir`, or empty.
std::string OnlyFile(const std::string& dir) {
    // Names starting with a dot, . and .. included, are skipped; with several files the last one
    // listed wins, so the result is only meaningful for a folder holding one file.
    std::string found;
    if (DIR* d = opendir(dir.c_str())) {
        while (const dirent* entry = readdir(d))
            if (entry->d_name[0] != '.')
                found = dir + "/" + entry->d_name;
        closedir(d);
    }
    return found;
}

} // namespace

WestonServer::WestonServer(int width, int height) {
    char pattern[] = "/tmp/vondra-weston-XXXXXX"; // made with mode 0700, as Weston wants it
    if (!mkdtemp(pattern)) {
        m_error = std::string("mkdtemp: ") + std::strerror(errno);
        return;
    }
    m_dir = pattern;
    char colour[16];
    // kBackground 0x123457 becomes 0xff123457: an opaque alpha byte in front of the six hex digits
    // of the colour.
    std::snprintf(colour, sizeof colour, "0xff%06x", kBackground);
    std::ofstream(m_dir + "/weston.ini") << "[core]\nidle-time=0\n\n[shell]\npanel-position=none\n"
                                         << "background-color=" << colour << "\n";
    for (int i = 0; i < 3; ++i)
        if (const char* value = std::getenv(kVariables[i])) {
            m_had[i] = true;
            m_saved[i] = value;
        }
    setenv("XDG_RUNTIME_DIR", m_dir.c_str(), 1);
    unsetenv("WAYLAND_DISPLAY");
    unsetenv("DISPLAY");
    // exec makes the shell replace itself with Weston, so the pid held by Subprocess is Weston's
    // and the destructor's SIGTERM reaches the compositor.
    const std::string command = "exec weston --backend=headless-backend.so --use-pixman --debug "
                                "--socket=" +
                                std::string(kSocketName) + " --width=" + std::to_string(width) +
                                " --height=" + std::to_string(height) + " --config=" + m_dir +
                                "/weston.ini --log=" + m_dir + "/weston.log";
    m_weston = std::make_unique<Subprocess>(std::vector<std::string>{"/bin/sh", "-c", command});
    const std::string socket = m_dir + "/" + kSocketName;
    // The wait also ends when Weston exits, so a failed start is reported at once instead of after
    // 60 s.
    const bool up =
        WaitUntil([&] { return unixsocket::Accepts(socket) || !m_weston->Running(); }, 60s);
    if (!up || !m_weston->Running()) {
        std::ifstream log(m_dir + "/weston.log");
        const std::string text((std::istreambuf_iterator<char>(log)), {});
        // A zero wait only reads the cached exit; nullopt means Weston still runs but its socket
        // never answered.
        const auto code = m_weston->Wait(0ms);
        m_error = (code ? "weston ended with code " + std::to_string(*code)
                        : std::string("weston's socket took no connection within 60 s")) +
                  "\n" + m_weston->Stderr() + text;
        return;
    }
    // WAYLAND_DISPLAY is set only on success, so after a failed start it stays unset.
    setenv("WAYLAND_DISPLAY", kSocketName, 1);
}

WestonServer::~WestonServer() {
    if (m_weston) {
        m_weston->Signal(SIGTERM);
        // Allows up to 10 s for a clean exit; the Subprocess destructor then sends SIGKILL if
        // Weston still runs.
        m_weston->Wait(10s);
        m_weston.reset();
    }
    for (int i = 0; i < 3; ++i)
        m_had[i] ? setenv(kVariables[i], m_saved[i].c_str(), 1) : unsetenv(kVariables[i]);
    if (!m_dir.empty())
        std::system(("rm -rf '" + m_dir + "'").c_str());
}

std::string WestonServer::Capture(std::string* error) {
    // The screenshooter names its file after the second it was taken, in its current folder:
    // each capture gets a folder of its own.
    const std::string folder = m_dir + "/capture-" + std::to_string(++m_captures);
    Subprocess shooter(
        {"/bin/sh", "-c",
         "mkdir '" + folder + "' && cd '" + folder + "' && exec weston-screenshooter"});
    const auto code = shooter.Wait(60s);
    const std::string file = OnlyFile(folder);
    // code == 0 holds only for an exit code of zero, never for nullopt.
    if (code == 0 && !file.empty())
        return file;
    if (error)
        *error = "weston-screenshooter ended with " +
                 (code ? std::to_string(*code) : std::string("no exit within 60 s")) + ": " +
                 shooter.Stdout() + shooter.Stderr();
    return {};
}

} // namespace testsupport
