// vondra-command: tells the running VondraTV what to do, from a shell or a script.
//   vondra-command channel 7 | channel up | input composite | volume up | mute | ...
// Exit status 0 when the command was delivered, 1 when no tuner of this user runs (or there
// is no recording to stop, or a scan did not end), 2 when the words are no command.

#include "common/LanguageModule.h"
#include "common/TextNumbers.h"
#include "tools/vondra-command/CommandTexts.h"
#include "tools/vondra-command/CommandWords.h"
#include "tools/vondra-command/TunerLink.h"

#include <QString>

#include <climits>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

using namespace vondracommand;

int g_interruptPipe[2] = {-1, -1};

void OnInterrupt(int) {
    const char byte = 1;
    [[maybe_unused]] const ssize_t n = write(g_interruptPipe[1], &byte, 1);
}

std::string OwnFolder() {
    char path[PATH_MAX];
    const ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
    if (n <= 0)
        return {};
    const std::string exe(path, static_cast<std::size_t>(n));
    const auto slash = exe.rfind('/');
    return slash == std::string::npos ? std::string() : exe.substr(0, slash);
}

void PrintLine(std::FILE* to, const QString& text) {
    std::fprintf(to, "%s\n", text.toLocal8Bit().constData());
}

int Fail(UINT number, const char* builtIn) {
    PrintLine(stderr, QStringLiteral("vondra-command: ") +
                          langmodule::Text(number, QString::fromUtf8(builtIn)));
    return 1;
}

} // namespace

int main(int argc, char** argv) {
    const std::string folder = OwnFolder();
    // Off Korean, the texts come from the language module beside the program when it is there.
    if (!langmodule::IsKoreanLocale())
        langmodule::Load(QString::fromStdString(folder));
    const std::vector<std::string> words(argv + 1, argv + argc);
    const QString usage = langmodule::Text(textnum::kCommandUsage, QString::fromUtf8(kUsage));
    if (words.size() == 1 && (words[0] == "--help" || words[0] == "-h")) {
        PrintLine(stdout, usage);
        return 0;
    }
    const auto action = vondracommand::Parse(words);
    if (!action) {
        std::string given;
        for (const std::string& w : words)
            given += (given.empty() ? "" : " ") + w;
        const QString format =
            langmodule::Text(textnum::kCommandUnknown, QString::fromUtf8(kUnknown));
        PrintLine(stderr, QStringLiteral("vondra-command: ") +
                              QString::asprintf(format.toUtf8().constData(), given.c_str()));
        return 2;
    }

    vondracommand::TunerLink tuner(folder);
    if (!tuner.FindTuner())
        return Fail(textnum::kCommandNotRunning, kNotRunning);
    switch (action->kind) {
    case vondracommand::Kind::Command:
        return tuner.SendCommand(action->code, action->argument)
                   ? 0
                   : Fail(textnum::kCommandNotRunning, kNotRunning);
    case vondracommand::Kind::Key:
        return tuner.PressKey(action->keysym, action->alt)
                   ? 0
                   : Fail(textnum::kCommandNotRunning, kNotRunning);
    case vondracommand::Kind::StopCapture:
        return tuner.StopCapture() ? 0 : Fail(textnum::kCommandNoRecording, kNoRecording);
    case vondracommand::Kind::Scan: {
        // Ctrl+C or the end of the session stops the scan in the tuner too.
        if (pipe2(g_interruptPipe, O_CLOEXEC) == 0) {
            struct sigaction sa {};
            sa.sa_handler = OnInterrupt;
            sigemptyset(&sa.sa_mask);
            sigaction(SIGINT, &sa, nullptr);
            sigaction(SIGTERM, &sa, nullptr);
            sigaction(SIGHUP, &sa, nullptr);
        }
        const bool ended = tuner.Scan(
            action->code,
            [](long channel) {
                std::printf("%ld\n", channel);
                std::fflush(stdout);
            },
            g_interruptPipe[0]);
        return ended ? 0 : Fail(textnum::kCommandNotRunning, kNotRunning);
    }
    }
    return 2;
}
