/*
 * Turns identifiers, fake objects, times and integers into the short text the fake device set
 * writes into its call record. It also keeps a per-thread nesting count that Quiet raises and
 * lowers. GuidName searches a fixed table of known identifiers by value and falls back to the
 * braced hexadecimal form. ObjectName uses a dynamic cast to tell the fake's own objects from any
 * other object.
 */
#include "tests/support/media/FakeNames.h"

#include "tests/support/media/FakeDeviceSet.h"

#include <cstdio>
#include <utility>

namespace fake {

namespace {

// Per-thread nesting depth of live Quiet objects; each thread starts at zero, so one thread going
// quiet never silences another.
thread_local int t_quiet = 0;

// Searched front to back by GUID value, so if one identifier were listed twice the earlier name
// would win.
const std::pair<const GUID*, const char*> kNames[] = {
    {&IID_IUnknown, "IUnknown"},
    {&IID_IBaseFilter, "IBaseFilter"},
    {&IID_IPin, "IPin"},
    {&IID_IEnumPins, "IEnumPins"},
    {&IID_IEnumFilters, "IEnumFilters"},
    {&IID_IKsPropertySet, "IKsPropertySet"},
    {&IID_IFilterGraph, "IFilterGraph"},
    {&IID_IGraphBuilder, "IGraphBuilder"},
    {&IID_ICaptureGraphBuilder, "ICaptureGraphBuilder"},
    {&IID_IMediaControl, "IMediaControl"},
    {&IID_IMediaEvent, "IMediaEvent"},
    {&IID_IMediaEventEx, "IMediaEventEx"},
    {&IID_IVideoWindow, "IVideoWindow"},
    {&IID_IConfigAviMux, "IConfigAviMux"},
    {&IID_IFileSinkFilter, "IFileSinkFilter"},
    {&IID_IAMStreamConfig, "IAMStreamConfig"},
    {&IID_IAMDroppedFrames, "IAMDroppedFrames"},
    {&IID_IAMVideoProcAmp, "IAMVideoProcAmp"},
    {&IID_IAMCrossbar, "IAMCrossbar"},
    {&IID_IAMTuner, "IAMTuner"},
    {&IID_IAMTVTuner, "IAMTVTuner"},
    {&IID_ICreateDevEnum, "ICreateDevEnum"},
    {&IID_IEnumMoniker, "IEnumMoniker"},
    {&IID_IMoniker, "IMoniker"},
    {&PIN_CATEGORY_CAPTURE, "CAPTURE"},
    {&PIN_CATEGORY_PREVIEW, "PREVIEW"},
    {&PIN_CATEGORY_ANALOGVIDEOIN, "ANALOGVIDEOIN"},
    {&PIN_CATEGORY_VBI, "VBI"},
    {&CLSID_VideoInputDeviceCategory, "VideoInputDevice"},
    {&CLSID_AudioInputDeviceCategory, "AudioInputDevice"},
    {&MEDIASUBTYPE_Avi, "Avi"},
    {&MEDIASUBTYPE_MatroskaFfv1, "MatroskaFfv1"},
    {&MEDIASUBTYPE_Mp4H264, "Mp4H264"},
    {&CLSID_FilterGraph, "FilterGraph"},
    {&CLSID_SystemDeviceEnum, "SystemDeviceEnum"},
    {&MEDIATYPE_Video, "Video"},
    {&MEDIATYPE_Audio, "Audio"},
    {&MEDIATYPE_Interleaved, "Interleaved"},
    {&FORMAT_VideoInfo, "VideoInfo"},
    {&FORMAT_VideoInfo2, "VideoInfo2"},
    {&FORMAT_WaveFormatEx, "WaveFormatEx"},
};

} // namespace

std::string GuidName(const GUID& guid) {
    // The builder's class and interface share one identifier; the record names the class only
    // where a class is expected (CoCreateInstance), so the interface name wins here.
    for (const auto& [id, name] : kNames)
        if (*id == guid)
            return name;
    // The braced form is 38 characters (1+8+1+4+1+4+1+4+1+12+1), so with the terminator it fits in
    // 40.
    char text[40];
    std::snprintf(text, sizeof text, "{%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X}",
                  guid.Data1, guid.Data2, guid.Data3, guid.Data4[0], guid.Data4[1], guid.Data4[2],
                  guid.Data4[3], guid.Data4[4], guid.Data4[5], guid.Data4[6], guid.Data4[7]);
    return text;
}

std::string GuidName(const GUID* guid) {
    // A null identifier prints "null" rather than being dereferenced.
    return guid ? GuidName(*guid) : "null";
}

std::string ObjectName(IUnknown* object) {
    if (!object)
        return "null";
    // Only objects derived from FakeObject have a name; anything else is reported as "?".
    if (auto* fake = dynamic_cast<FakeObject*>(object))
        return fake->Name();
    return "?";
}

std::string PinName(IPin* pin) {
    return ObjectName(pin);
}
std::string FilterName(IBaseFilter* filter) {
    return ObjectName(filter);
}

std::string TimeName(const std::int64_t* time) {
    if (!time)
        return "null";
    // The MAX_TIME sentinel prints as "MAX" so records stay readable; any other value prints in
    // decimal, negatives included.
    if (*time == MAX_TIME)
        return "MAX";
    return std::to_string(*time);
}

std::string Hex(std::uint64_t value) {
    char text[24];
    // Casting to unsigned long long matches %llx exactly; the longest result, "0x" plus 16 digits
    // and a terminator, is 19 bytes and fits in 24.
    std::snprintf(text, sizeof text, "0x%llx", static_cast<unsigned long long>(value));
    return text;
}

Quiet::Quiet() {
    // Nesting stacks: with two live Quiet objects the count is 2, and Active stays true until both
    // are destroyed.
    ++t_quiet;
}
Quiet::~Quiet() {
    --t_quiet;
}
bool Quiet::Active() {
    return t_quiet > 0;
}

} // namespace fake
