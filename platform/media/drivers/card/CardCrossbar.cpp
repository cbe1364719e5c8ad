/*
 * Answers the crossbar's IAMCrossbar calls over the driver's pin counts, input types and routing.
 * Each call checks its pointers and indexes before it asks the driver (RouteCard, CardRoutedTo),
 * so the driver sees only indexes in range. Output 0 is the video decoder and output 1, present
 * when OutputCount is 2, is the audio decoder.
 */
#include "platform/media/drivers/card/CardCrossbar.h"

namespace {

// Sound connector types start at PhysConn_Audio_Tuner and video types lie below it, so one
// comparison splits them.
bool IsAudio(LONG physicalType) {
    return physicalType >= PhysConn_Audio_Tuner;
}

} // namespace

CardCrossbar::CardCrossbar(std::u16string name) : BaseFilter(std::move(name)) {}

void CardCrossbar::AddOutputs(bool audio) {
    AddPin(u"Video Decoder Out", PINDIR_OUTPUT, nullptr);
    if (audio)
        AddPin(u"Audio Decoder Out", PINDIR_OUTPUT, nullptr);
}

HRESULT CardCrossbar::get_PinCounts(LONG* OutputPinCount, LONG* InputPinCount) {
    if (!OutputPinCount || !InputPinCount)
        return E_POINTER;
    *OutputPinCount = OutputCount();
    *InputPinCount = InputCount();
    return S_OK;
}

HRESULT CardCrossbar::CanRoute(LONG out, LONG in) {
    if (out < 0 || out >= OutputCount() || in < 0 || in >= InputCount())
        return E_INVALIDARG;
    // A sound input fits only output 1 and a video input only output 0: for a sound input, out 0
    // gives true == false, so S_FALSE.
    return IsAudio(InputType(in)) == (out == 1) ? S_OK : S_FALSE;
}

HRESULT CardCrossbar::Route(LONG out, LONG in) {
    // Routing no input (-1) skips CanRoute, which would reject -1, so only the output index is
    // checked.
    if (in == -1 && out >= 0 && out < OutputCount())
        return RouteCard(out, -1);
    if (CanRoute(out, in) != S_OK)
        return E_INVALIDARG;
    return RouteCard(out, in);
}

HRESULT CardCrossbar::get_IsRoutedTo(LONG out, LONG* in) {
    if (!in)
        return E_POINTER;
    if (out < 0 || out >= OutputCount())
        return E_INVALIDARG;
    return CardRoutedTo(out, in);
}

HRESULT CardCrossbar::get_CrossbarPinInfo(BOOL IsInputPin, LONG PinIndex, LONG* PinIndexRelated,
                                          LONG* PhysicalType) {
    if (!PinIndexRelated || !PhysicalType)
        return E_POINTER;
    if (PinIndex < 0 || PinIndex >= (IsInputPin ? InputCount() : OutputCount()))
        return E_INVALIDARG;
    if (IsInputPin) {
        *PinIndexRelated = RelatedOfInput(PinIndex);
        *PhysicalType = InputType(PinIndex);
    } else {
        *PinIndexRelated = OutputCount() == 2 ? 1 - PinIndex : -1;
        *PhysicalType = PinIndex == 0 ? PhysConn_Video_VideoDecoder : PhysConn_Audio_AudioDecoder;
    }
    return S_OK;
}

HRESULT CardCrossbar::PinFormat(const StreamPin& pin, AM_MEDIA_TYPE* mt) {
    *mt = AM_MEDIA_TYPE();
    // Output 1 is audio only when it exists; any other pin counts as audio only if it is a sound
    // input.
    bool audio = OutputCount() == 2 && &pin == OutputPin(1);
    for (LONG i = 0; i < InputCount(); ++i)
        audio = audio || (&pin == InputPin(i) && IsAudio(InputType(i)));
    mt->majortype = audio ? MEDIATYPE_AnalogAudio : MEDIATYPE_AnalogVideo;
    mt->formattype = FORMAT_None;
    return S_OK;
}
