#include "common/RecordingOptions.h"

#include "platform/store/Registry.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <string>

namespace recording {

namespace {

bool SameText(std::string_view a, std::string_view b) {
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [](unsigned char x, unsigned char y) {
               return std::tolower(x) == std::tolower(y);
           });
}

// A REG_SZ value of the key when it exists and fits `limit` bytes; nothing otherwise. The key is
// only opened, never created.
std::optional<std::string> ReadText(const char* name, DWORD limit) {
    HKEY key = nullptr;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, kOptionsKey, 0, KEY_ALL_ACCESS, &key) != ERROR_SUCCESS)
        return std::nullopt;
    std::string text(limit, '\0');
    DWORD type = 0;
    DWORD size = limit - 1;
    const LONG rc =
        RegQueryValueExA(key, name, nullptr, &type, reinterpret_cast<BYTE*>(text.data()), &size);
    RegCloseKey(key);
    if (rc != ERROR_SUCCESS || type != REG_SZ)
        return std::nullopt;
    text.resize(strnlen(text.c_str(), size));
    return text;
}

void WriteText(HKEY key, const char* name, const std::string& text) {
    RegSetValueExA(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                   static_cast<DWORD>(text.size() + 1));
}

HKEY CreateKey() {
    HKEY key = nullptr;
    DWORD disposition = 0;
    if (RegCreateKeyExA(HKEY_LOCAL_MACHINE, kOptionsKey, 0, nullptr, REG_OPTION_NON_VOLATILE,
                        KEY_ALL_ACCESS, nullptr, &key, &disposition) != ERROR_SUCCESS)
        return nullptr;
    return key;
}

// Paths up to the longest a recording may have, with room to spare.
constexpr DWORD kPathLimit = 4096;
constexpr DWORD kNameLimit = 32;

} // namespace

const char* NameOf(Format format) {
    switch (format) {
    case Format::MkvFfv1:
        return "mkv-ffv1";
    case Format::Mp4H264:
        return "mp4-h264";
    case Format::AviMjpeg:
        break;
    }
    return "avi-mjpeg";
}

const char* NameOf(Rate rate) {
    return rate == Rate::Full ? "full" : "14.99";
}

Format ParseFormat(std::string_view text) {
    for (Format f : kFormats)
        if (SameText(text, NameOf(f)))
            return f;
    return Format::AviMjpeg;
}

Rate ParseRate(std::string_view text) {
    return SameText(text, NameOf(Rate::Full)) ? Rate::Full : Rate::Reduced;
}

const char* ExtensionOf(Format format) {
    switch (format) {
    case Format::MkvFfv1:
        return "mkv";
    case Format::Mp4H264:
        return "mp4";
    case Format::AviMjpeg:
        break;
    }
    return "avi";
}

Options ReadStored() {
    Options o;
    if (auto text = ReadText(kCaptureFormat, kNameLimit))
        o.format = ParseFormat(*text);
    if (auto text = ReadText(kCaptureRate, kNameLimit))
        o.captureRate = ParseRate(*text);
    if (auto text = ReadText(kPreviewRate, kNameLimit))
        o.previewRate = ParseRate(*text);
    return o;
}

void WriteStored(const Options& options) {
    HKEY key = CreateKey();
    if (!key)
        return;
    WriteText(key, kCaptureFormat, NameOf(options.format));
    WriteText(key, kCaptureRate, NameOf(options.captureRate));
    WriteText(key, kPreviewRate, NameOf(options.previewRate));
    RegCloseKey(key);
}

void MarkUnfinished(const Unfinished& recording) {
    HKEY key = CreateKey();
    if (!key)
        return;
    WriteText(key, kUnfinishedFile, recording.file);
    WriteText(key, kUnfinishedFormat, NameOf(recording.format));
    RegCloseKey(key);
}

void ClearUnfinished() {
    HKEY key = nullptr;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, kOptionsKey, 0, KEY_ALL_ACCESS, &key) != ERROR_SUCCESS)
        return;
    RegDeleteValueA(key, kUnfinishedFile);
    RegDeleteValueA(key, kUnfinishedFormat);
    RegCloseKey(key);
}

std::optional<Unfinished> ReadUnfinished() {
    auto file = ReadText(kUnfinishedFile, kPathLimit);
    if (!file || file->empty())
        return std::nullopt;
    Unfinished u;
    u.file = *file;
    if (auto format = ReadText(kUnfinishedFormat, kNameLimit))
        u.format = ParseFormat(*format);
    return u;
}

} // namespace recording
