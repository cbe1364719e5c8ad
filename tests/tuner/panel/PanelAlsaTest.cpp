// The panel on a real mixer through ALSA: a private PulseAudio server with a null sink (no
// sound hardware needed), reached through ALSA's pulse control plugin as the "default"
// control device. The test starts and stops the server itself.

#include "PanelFixture.h"

#include "platform/base/VirtualKeys.h"
#include "tests/support/Subprocess.h"
#include "tuner/panel/PanelLayout.h"
#include "tuner/resources/TunerResources.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <unistd.h>

using namespace paneltest;
using namespace std::chrono_literals;

namespace {

constexpr const char* kPulse = "/usr/bin/pulseaudio";
constexpr const char* kAmixer = "/usr/bin/amixer";

struct MasterState {
    long minimum = 0, maximum = 0, left = -1, right = -1;
    bool on = false;
};

// Runs amixer with `args` and returns its output ("" when it failed).
std::string Amixer(std::vector<std::string> args) {
    args.insert(args.begin(), kAmixer);
    testsupport::Subprocess amixer(args);
    const auto code = amixer.Wait(10s);
    return code == 0 ? amixer.Stdout() : std::string();
}

// The number after `label` in amixer's output, and whether that line says [on].
bool NumberAfter(const std::string& out, const std::string& label, long* value,
                 bool* on = nullptr) {
    const size_t at = out.find(label);
    if (at == std::string::npos)
        return false;
    const size_t end = out.find('\n', at);
    const std::string line = out.substr(at + label.size(), end - at - label.size());
    if (std::sscanf(line.c_str(), "%ld", value) != 1)
        return false;
    if (on != nullptr)
        *on = line.find("[on]") != std::string::npos;
    return true;
}

std::optional<MasterState> ReadMaster() {
    const std::string out = Amixer({"get", "Master"});
    MasterState s;
    if (!NumberAfter(out, "Limits: Playback ", &s.minimum) ||
        !NumberAfter(out, std::to_string(s.minimum) + " - ", &s.maximum) ||
        !NumberAfter(out, "Front Left: Playback ", &s.left, &s.on))
        return std::nullopt;
    NumberAfter(out, "Front Right: Playback ", &s.right);
    return s;
}

// A private sound server and an ALSA configuration that points "default" at it.
class PulseServer {
public:
    PulseServer() {
        char pattern[] = "/tmp/vondra-pulse-XXXXXX";
        m_root = mkdtemp(pattern);
        std::filesystem::create_directories(m_root + "/home");
        std::filesystem::create_directories(m_root + "/run");
        std::filesystem::permissions(m_root + "/run", std::filesystem::perms::owner_all);
        const std::string socket = m_root + "/native";
        std::ofstream(m_root + "/asound.conf")
            << "pcm.!default { type pulse server \"unix:" << socket << "\" }\n"
            << "ctl.!default { type pulse server \"unix:" << socket << "\" }\n";
        setenv("HOME", (m_root + "/home").c_str(), 1);
        setenv("XDG_RUNTIME_DIR", (m_root + "/run").c_str(), 1);
        setenv("ALSA_CONFIG_PATH", (m_root + "/asound.conf").c_str(), 1);
        setenv("PULSE_SERVER", ("unix:" + socket).c_str(), 1);
        m_server = std::make_unique<testsupport::Subprocess>(std::vector<std::string>{
            kPulse, "--system=false", "--exit-idle-time=-1", "-n", "--daemonize=false",
            "--disable-shm=true", "--use-pid-file=false", "--log-target=stderr", "-L",
            "module-null-sink sink_name=vondra_null", "-L",
            "module-native-protocol-unix auth-anonymous=1 socket=" + socket});
        m_ready = testsupport::WaitUntil([] { return ReadMaster().has_value(); }, 15s);
    }
    ~PulseServer() {
        m_server->Signal(SIGTERM);
        if (!m_server->Wait(5s))
            m_server->Signal(SIGKILL);
        m_server->Wait(5s);
        std::filesystem::remove_all(m_root);
    }
    bool Ready() const { return m_ready; }
    std::string Log() const { return m_server->Stderr(); }

private:
    std::string m_root;
    std::unique_ptr<testsupport::Subprocess> m_server;
    bool m_ready = false;
};

} // namespace

TEST_F(PanelTest, VolumeKeysDriveTheSoundServersMasterAndItsChangesReachTheDisplay) {
    if (access(kPulse, X_OK) != 0 || access(kAmixer, X_OK) != 0)
        GTEST_SKIP() << "pulseaudio or amixer is not installed";
    PulseServer server;
    ASSERT_TRUE(server.Ready()) << server.Log();
    ASSERT_FALSE(Amixer({"set", "Master", "50%", "unmute"}).empty());

    // The program's own device list: ALSA's default control device, now the server.
    const auto devices = MixerSystem::MachineDevices();
    ASSERT_EQ(devices.size(), 1u);
    m_panel = std::make_unique<CPanelWnd>(devices);
    ASSERT_TRUE(m_panel->Create(QStringLiteral("판넬 윈도"), RECT{}));
    m_panel->SetVideoWnd(HwndOf(&m_video));
    EXPECT_EQ(m_panel->Volume(), 10);

    // The panel's volume key sets the master that amixer reports, on both channels.
    Key(VK_RIGHT);
    auto master = ReadMaster();
    ASSERT_TRUE(master);
    const long expected = MixerSystem::ToElementValue(
        static_cast<DWORD>(CMixer::MulDiv(11, 65535, 20)), master->minimum, master->maximum);
    EXPECT_EQ(master->left, expected);
    EXPECT_EQ(master->right, expected);
    Key(VK_DELETE);
    master = ReadMaster();
    ASSERT_TRUE(master);
    EXPECT_FALSE(master->on);

    // A change made with amixer reaches the panel and its display: level 20 is the full bar.
    ASSERT_FALSE(Amixer({"set", "Master", "100%", "unmute"}).empty());
    ASSERT_TRUE(ProcessUntil([&] { return m_panel->Volume() == 20 && !m_panel->Muted(); }))
        << "volume " << m_panel->Volume() << " muted " << m_panel->Muted();
    const QImage grab = m_panel->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QImage glyphs =
        tunerres::LoadBitmap(panel::kGlyphBitmap).convertToFormat(QImage::Format_RGB32);
    EXPECT_EQ(grab.copy(353, 84, 60, 7), glyphs.copy(0, 105, 60, 7));
    EXPECT_EQ(grab.copy(320, 79, 24, 11), glyphs.copy(0, 113, 24, 11));
    m_panel.reset();
}
