#include "platform/media/drivers/v4l2/V4l2Driver.h"

#include "platform/media/drivers/v4l2/V4l2AudioCapture.h"
#include "platform/media/drivers/v4l2/V4l2Card.h"
#include "platform/media/drivers/v4l2/V4l2CaptureFilter.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>

namespace {

std::u16string Wide(const std::string& text) {
    // Card names are ASCII in practice; other bytes pass as Latin-1.
    std::u16string wide;
    for (unsigned char c : text)
        wide += static_cast<char16_t>(c);
    return wide;
}

} // namespace

V4l2Driver::V4l2Driver(std::optional<std::vector<std::string>> paths) : m_paths(std::move(paths)) {
    // With this variable set, v4l2src goes through libv4l2, which converts formats in software
    // and emulates controls: the stream would no longer be the format our own descriptor sees,
    // and its raw system calls bypass the C library. The stream must be the device's own.
    unsetenv("GST_V4L2_USE_LIBV4L2");
    // A v4l2src that stops on a driver that lets it orphan its buffers (videobuf2's
    // V4L2_BUF_CAP_SUPPORTS_ORPHANED_BUFS) orphans them, and GStreamer 1.22 then keeps the
    // element, its buffer pool and its descriptor of the device for the rest of the process:
    // every graph that stops (a restart, a recording, a card pulled out and picked up again)
    // would leave one behind. Drained instead, they go with the graph.
    setenv("GST_V4L2_FORCE_DRAIN", "1", 1);
}

std::vector<std::string> V4l2Driver::Paths() const {
    return m_paths ? *m_paths : VideoDevicePaths();
}

std::vector<std::string> V4l2Driver::DeviceFolders() const {
    if (!m_paths)
        return {"/dev"};
    std::vector<std::string> folders;
    for (const std::string& path : *m_paths) {
        std::string folder = std::filesystem::path(path).parent_path().string();
        if (folder.empty())
            folder = ".";
        if (std::find(folders.begin(), folders.end(), folder) == folders.end())
            folders.push_back(std::move(folder));
    }
    return folders;
}

std::vector<CaptureDevice> V4l2Driver::Devices(REFCLSID category) {
    const bool video = category == CLSID_VideoInputDeviceCategory;
    if (!video && !(category == CLSID_AudioInputDeviceCategory))
        return {};
    std::vector<std::shared_ptr<V4l2Card>> cards;
    std::vector<std::string> cardNames;
    for (const std::string& path : Paths())
        if (auto card = V4l2Card::Open(path)) {
            cards.push_back(card);
            cardNames.push_back(card->CardName());
        }
    const std::vector<std::string> names = UniqueDeviceNames(cardNames);
    std::vector<CaptureDevice> devices;
    for (std::size_t i = 0; i < cards.size(); ++i) {
        const std::string path = cards[i]->Path();
        const std::u16string name = Wide(names[i]);
        const std::string node = std::filesystem::path(path).filename().string();
        const std::string alsa = PairedAlsaCapture(node, sysRoot);
        if (video) {
            const auto timeout = lockTimeout;
            const auto poll = lockPoll;
            devices.push_back({name, [path, name, timeout, poll, alsa](IBaseFilter** filter) {
                                   // A fresh descriptor for every filter: the device may have
                                   // gone since it was listed.
                                   auto card = V4l2Card::Open(path);
                                   if (!card)
                                       return STATUS_DEVICE_GONE;
                                   card->lockTimeout = timeout;
                                   card->lockPoll = poll;
                                   *filter = V4l2CaptureFilter::Create(card, name, alsa);
                                   return *filter ? S_OK : E_OUTOFMEMORY;
                               }});
        } else {
            if (alsa.empty())
                continue;
            const std::u16string audioName = name + u" Audio";
            devices.push_back({audioName, [alsa, audioName](IBaseFilter** filter) {
                                   *filter = V4l2AudioCapture::Create(alsa, audioName);
                                   return *filter ? S_OK : E_OUTOFMEMORY;
                               }});
        }
    }
    return devices;
}

std::vector<std::string> VideoDevicePaths(const std::string& dev) {
    std::vector<std::pair<unsigned long, std::string>> found;
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(dev, ec)) {
        const std::string name = entry.path().filename().string();
        if (name.size() <= 5 || name.compare(0, 5, "video") != 0 ||
            name.find_first_not_of("0123456789", 5) != std::string::npos)
            continue;
        found.emplace_back(std::stoul(name.substr(5)), entry.path().string());
    }
    std::sort(found.begin(), found.end());
    std::vector<std::string> paths;
    for (auto& f : found)
        paths.push_back(std::move(f.second));
    return paths;
}

std::vector<std::string> UniqueDeviceNames(const std::vector<std::string>& cards) {
    std::map<std::string, int> seen;
    std::vector<std::string> names;
    for (const std::string& card : cards) {
        const int n = ++seen[card];
        names.push_back(n == 1 ? card : card + " #" + std::to_string(n));
    }
    return names;
}

std::vector<std::string> SplitPaths(const std::string& list) {
    std::vector<std::string> paths;
    std::size_t start = 0;
    while (start <= list.size()) {
        const std::size_t end = std::min(list.find(';', start), list.size());
        if (end > start)
            paths.push_back(list.substr(start, end - start));
        start = end + 1;
    }
    return paths;
}
