/*
 * Implements a card's video capture filter: an analog input pin, a capture pin and an optional
 * preview pin, each output gated by its own valve. Output formats, a new capture format and the
 * native frame time come from the subclass through OutputFormat, TakeCaptureFormat and
 * CardFrameTime. The processing-amplifier calls check each property against ProcAmpRangeOf before
 * reading or writing it. A non-null m_source marks a built branch, during which the capture format
 * is refused.
 */
#include "platform/media/drivers/card/CardCaptureFilter.h"

#include <cstring>

namespace {

// Frame times a recording may ask for: 1 to 60 frames per second.
constexpr REFERENCE_TIME kShortestFrameTime = UNITS / 60;
// UNITS / 60 rounds down to 166666 units, so 60 frames per second passes and anything faster is
// refused; the longest, UNITS, is one frame per second.
constexpr REFERENCE_TIME kLongestFrameTime = UNITS;

} // namespace

CardCaptureFilter::CardCaptureFilter(std::u16string name, unsigned captureFeatures, bool preview)
    : BaseFilter(std::move(name)) {
    m_videoIn = AddPin(u"Analog Video In", PINDIR_INPUT, &PIN_CATEGORY_ANALOGVIDEOIN);
    m_capture = AddPin(u"Capture", PINDIR_OUTPUT, &PIN_CATEGORY_CAPTURE, captureFeatures);
    if (preview)
        m_preview =
            AddPin(u"Preview", PINDIR_OUTPUT, &PIN_CATEGORY_PREVIEW, StreamPin::kStreamControl);
}

void CardCaptureFilter::PinStreamControl(StreamPin& pin, bool open) {
    // Any pin other than capture takes the preview valve, which is null without a preview pin or
    // branch, so nothing changes.
    GstElement* valve = &pin == m_capture ? m_captureValve : m_previewValve;
    if (valve)
        g_object_set(valve, "drop", open ? FALSE : TRUE, nullptr);
}

GstPad* CardCaptureFilter::PadOf(StreamPin* pin) {
    GstElement* valve = pin == m_capture   ? m_captureValve
                        : pin == m_preview ? m_previewValve
                                           : nullptr;
    // A null pin would equal a missing preview pin (m_preview null), so it is refused explicitly.
    if (!pin || !valve)
        return nullptr;
    GstPad* pad = gst_element_get_static_pad(valve, "src");
    gst_object_unref(pad); // the element keeps its pad
    return pad;
}

void CardCaptureFilter::RemoveElements() {
    RemovingElements();
    std::lock_guard lock(TopologyMutex());
    if (m_source)
        SourceRemoved(m_source);
    m_source = nullptr;
    m_captureValve = nullptr;
    m_previewValve = nullptr;
}

HRESULT CardCaptureFilter::GetRange(LONG Property, LONG* pMin, LONG* pMax, LONG* pSteppingDelta,
                                    LONG* pDefault, LONG* pCapsFlags) {
    ProcAmpRange range{};
    if (!ProcAmpRangeOf(Property, &range))
        return E_PROP_ID_UNSUPPORTED;
    if (!pMin || !pMax || !pSteppingDelta || !pDefault || !pCapsFlags)
        return E_POINTER;
    *pMin = range.min;
    *pMax = range.max;
    *pSteppingDelta = range.step;
    *pDefault = range.def;
    *pCapsFlags = VideoProcAmp_Flags_Manual;
    return S_OK;
}

HRESULT CardCaptureFilter::Set(LONG Property, LONG lValue, LONG Flags) {
    ProcAmpRange range{};
    if (!ProcAmpRangeOf(Property, &range))
        return E_PROP_ID_UNSUPPORTED;
    // Only manual control is offered, so any other flag, or a value outside the property's range,
    // is refused before SetProcAmpValue sees it.
    if (Flags != VideoProcAmp_Flags_Manual || lValue < range.min || lValue > range.max)
        return E_INVALIDARG;
    return SetProcAmpValue(Property, lValue);
}

HRESULT CardCaptureFilter::Get(LONG Property, LONG* lValue, LONG* Flags) {
    ProcAmpRange range{};
    if (!ProcAmpRangeOf(Property, &range))
        return E_PROP_ID_UNSUPPORTED;
    if (!lValue || !Flags)
        return E_POINTER;
    *Flags = VideoProcAmp_Flags_Manual;
    return ProcAmpValue(Property, lValue);
}

HRESULT CardCaptureFilter::PinFormat(const StreamPin& pin, AM_MEDIA_TYPE* mt) {
    // The input pin always reports analog video with no format block; every other pin takes the
    // subclass's output format.
    if (&pin == m_videoIn) {
        *mt = AM_MEDIA_TYPE();
        mt->majortype = MEDIATYPE_AnalogVideo;
        mt->formattype = FORMAT_None;
        return S_OK;
    }
    return OutputFormat(mt);
}

HRESULT CardCaptureFilter::SetPinFormat(StreamPin& pin, const AM_MEDIA_TYPE& mt) {
    if (&pin != m_capture)
        return E_NOTIMPL;
    // The capture format is fixed while a source branch exists.
    if (m_source)
        return VFW_E_NOT_STOPPED;
    if (!(mt.majortype == MEDIATYPE_Video) || !(mt.formattype == FORMAT_VideoInfo) ||
        !mt.pbFormat || mt.cbFormat < sizeof(VIDEOINFOHEADER))
        return VFW_E_INVALIDMEDIATYPE;
    VIDEOINFOHEADER vih;
    std::memcpy(&vih, mt.pbFormat, sizeof vih);
    // 667111 (14.99 frames per second) passes; 100000 (100 frames per second) is shorter than the
    // shortest frame time and is refused.
    if (vih.AvgTimePerFrame < kShortestFrameTime || vih.AvgTimePerFrame > kLongestFrameTime)
        return VFW_E_INVALIDMEDIATYPE;
    // A negative height, as in a top-down bitmap, counts by its size alone.
    const LONG height =
        vih.bmiHeader.biHeight < 0 ? -vih.bmiHeader.biHeight : vih.bmiHeader.biHeight;
    return TakeCaptureFormat(vih.bmiHeader.biWidth, height, vih.AvgTimePerFrame);
}

HRESULT CardCaptureFilter::AcceptInput(StreamPin& pin, const AM_MEDIA_TYPE& mt) {
    // Only the analog input pin accepts, and it checks the major type alone.
    return &pin == m_videoIn && mt.majortype == MEDIATYPE_AnalogVideo ? S_OK
                                                                      : VFW_E_INVALIDMEDIATYPE;
}

REFERENCE_TIME CardCaptureFilter::NativeFrameTime(const StreamPin& pin) {
    // Only the capture pin has a native frame time; the input and preview pins report 0.
    return &pin == m_capture ? CardFrameTime() : 0;
}
