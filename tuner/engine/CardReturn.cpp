// A capture card that comes back. When the preview is lost because its card has gone (pulled
// out, its driver unloaded), the engine has its host watch the folders where the device set's
// devices appear; each change there looks whether the same card is back, by its name at the
// position the profile chose, and when it is, the graph is built on it again and the card is
// given the input, channel and picture values it had. Nothing else is kept running meanwhile:
// one watch, no timer of the engine's, no graph on the card that is gone.

#include "tuner/engine/CaptureEngine.h"

#include <QString>

#include <cstdio>

namespace {

// The name `filter` reports (its device's), empty when it says none.
std::u16string FilterName(IBaseFilter* filter) {
    FILTER_INFO info{};
    if (filter == nullptr || filter->QueryFilterInfo(&info) != S_OK)
        return {};
    if (info.pGraph != nullptr)
        info.pGraph->Release();
    return std::u16string(info.achName);
}

std::string Printable(const std::u16string& name) {
    return QString::fromStdU16String(name).toStdString();
}

} // namespace

void CCaptureEngine::PreviewLost(HRESULT status) {
    const std::u16string name = FilterName(m_pVideoCap);
    if (name.empty() || !Host())
        return;
    const bool watching = !m_lostCard.empty();
    m_lostCard = name;
    if (LostCardPresent()) {
        // Only a card that has gone is waited for: a preview that fails on a card still there
        // would fail again on every rebuild. One that went and is back already (while a box
        // was open, say) is picked up now, though not from within a pick-up.
        if (status == STATUS_DEVICE_GONE && !m_pickingUp) {
            PickUpLostCard();
            return;
        }
        m_lostCard.clear();
        if (watching)
            Host()->WatchFolders({}, {});
        return;
    }
    if (watching)
        return;
    const std::vector<std::string> folders = Devices().DeviceFolders();
    if (folders.empty()) {
        m_lostCard.clear();
        return;
    }
    std::fprintf(stderr, "VondraTV: %s is gone (error %x); waiting for it to come back\n",
                 Printable(name).c_str(), static_cast<unsigned>(status));
    Host()->WatchFolders(folders, [this] { LookForLostCard(); });
}

bool CCaptureEngine::LostCardPresent() {
    ICreateDevEnum* devEnum = nullptr;
    if (CreateDeviceEnumerator(&devEnum) != S_OK || devEnum == nullptr)
        return false;
    IEnumMoniker* monikers = nullptr;
    const bool listed =
        devEnum->CreateClassEnumerator(CLSID_VideoInputDeviceCategory, &monikers, 0) == S_OK &&
        monikers != nullptr;
    devEnum->Release();
    if (!listed)
        return false;
    bool present = false;
    IMoniker* moniker = nullptr;
    ULONG fetched = 0;
    for (int index = 0; index < m_videoDevice && monikers->Next(1, &moniker, &fetched) == S_OK;
         ++index)
        moniker->Release();
    moniker = nullptr;
    if (m_videoDevice >= 0 && monikers->Next(1, &moniker, &fetched) == S_OK && moniker != nullptr) {
        LPOLESTR name = nullptr;
        if (moniker->GetDisplayName(nullptr, nullptr, &name) == S_OK && name != nullptr) {
            // Listed under its name and opening: a card that only starts to appear is not yet.
            IBaseFilter* filter = nullptr;
            present = m_lostCard == name &&
                      moniker->BindToObject(nullptr, nullptr, IID_IBaseFilter,
                                            reinterpret_cast<void**>(&filter)) == S_OK &&
                      filter != nullptr;
            if (filter != nullptr)
                filter->Release();
            CoTaskMemFree(name);
        }
        moniker->Release();
    }
    monikers->Release();
    return present;
}

void CCaptureEngine::LookForLostCard() {
    // A capture runs on a card that is there.
    if (m_lostCard.empty() || m_capturing)
        return;
    if (m_previewing) {
        // The picture is back by other means (a restart of the graph).
        m_lostCard.clear();
        Host()->WatchFolders({}, {});
        return;
    }
    if (LostCardPresent())
        PickUpLostCard();
}

void CCaptureEngine::PickUpLostCard() {
    const std::string name = Printable(m_lostCard);
    m_lostCard.clear();
    Host()->WatchFolders({}, {});
    // The graph of the card that has gone goes with it; a new one on the card that came back.
    // Should the new picture fail at once, PreviewLost watches again.
    m_pickingUp = true;
    Restart();
    RestoreState();
    m_pickingUp = false;
    if (m_previewing)
        std::fprintf(stderr, "VondraTV: %s is back\n", name.c_str());
}

void CCaptureEngine::RestoreState() {
    // As the video window sets a card up after its start: the input, the channel, the picture.
    SetSource(m_source);
    if (m_tuned)
        Tune(m_channel);
    const std::map<LONG, int> values = m_pictureValues;
    for (const auto& [property, value] : values)
        SetProcAmp(property, value);
}
