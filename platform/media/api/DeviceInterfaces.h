#pragma once

// What a capture card offers beyond filters and pins: stream formats, frame counters, picture
// adjustments, input switches (crossbars) and the TV tuner.
//
// Where they live on a card: IAMStreamConfig and IAMDroppedFrames on the capture filter's
// output pins; IAMVideoProcAmp on the capture filter; IAMCrossbar and IAMTVTuner on filters
// upstream of the capture filter's analogue video input (found with FindInterface).
// Threads: user-interface thread; the tuner also from one worker (the channel scan).

#include "platform/media/core/MediaTypes.h"

inline constexpr IID IID_IAMStreamConfig{
    0xC6E13340, 0x30AC, 0x11D0, {0xA1, 0x8C, 0x00, 0xA0, 0xC9, 0x11, 0x89, 0x56}};
inline constexpr IID IID_IAMDroppedFrames{
    0xC6E13344, 0x30AC, 0x11D0, {0xA1, 0x8C, 0x00, 0xA0, 0xC9, 0x11, 0x89, 0x56}};
inline constexpr IID IID_IAMVideoProcAmp{
    0xC6E13360, 0x30AC, 0x11D0, {0xA1, 0x8C, 0x00, 0xA0, 0xC9, 0x11, 0x89, 0x56}};
inline constexpr IID IID_IAMAnalogVideoDecoder{
    0xC6E13350, 0x30AC, 0x11D0, {0xA1, 0x8C, 0x00, 0xA0, 0xC9, 0x11, 0x89, 0x56}};
inline constexpr IID IID_IAMCrossbar{
    0xC6E13380, 0x30AC, 0x11D0, {0xA1, 0x8C, 0x00, 0xA0, 0xC9, 0x11, 0x89, 0x56}};
inline constexpr IID IID_IAMTuner{
    0x211A8761, 0x03AC, 0x11D1, {0x8D, 0x13, 0x00, 0xAA, 0x00, 0xBD, 0x83, 0x39}};
inline constexpr IID IID_IAMTVTuner{
    0x211A8766, 0x03AC, 0x11D1, {0x8D, 0x13, 0x00, 0xAA, 0x00, 0xBD, 0x83, 0x39}};

// What a video capture pin can deliver (IAMStreamConfig::GetStreamCaps), as Win32 lays it out.
// The layer fills guid (FORMAT_VideoInfo), the sizes (the pin's picture), and the frame
// intervals: MinFrameInterval is the card's own frame time (its video standard's, 333667 or
// 400000), MaxFrameInterval the longest it accepts.
struct VIDEO_STREAM_CONFIG_CAPS {
    GUID guid;
    ULONG VideoStandard;
    SIZE InputSize;
    SIZE MinCroppingSize;
    SIZE MaxCroppingSize;
    int CropGranularityX;
    int CropGranularityY;
    int CropAlignX;
    int CropAlignY;
    SIZE MinOutputSize;
    SIZE MaxOutputSize;
    int OutputGranularityX;
    int OutputGranularityY;
    int StretchTapsX;
    int StretchTapsY;
    int ShrinkTapsX;
    int ShrinkTapsY;
    REFERENCE_TIME MinFrameInterval; // LONGLONG in Win32
    REFERENCE_TIME MaxFrameInterval;
    LONG MinBitsPerSecond;
    LONG MaxBitsPerSecond;
};

struct IAMStreamConfig : IUnknown {
    static constexpr const IID& iid = IID_IAMStreamConfig;

    // One capability for a video pin that knows its card's own frame time, of the size of
    // VIDEO_STREAM_CONFIG_CAPS; E_NOTIMPL for other pins.
    virtual HRESULT GetNumberOfCapabilities(int* piCount, int* piSize) = 0;
    // Capability iIndex: its media type (free it with DeleteMediaType) and the caps record,
    // written to pSCC (sizeof(VIDEO_STREAM_CONFIG_CAPS) bytes). S_FALSE past the last one.
    virtual HRESULT GetStreamCaps(int iIndex, AM_MEDIA_TYPE** ppmt, BYTE* pSCC) = 0;

    // Sets the pin's format. For FORMAT_VideoInfo the block's AvgTimePerFrame sets the frame
    // rate delivered from the next run on. VFW_E_INVALIDMEDIATYPE for a type the pin cannot
    // deliver; VFW_E_NOT_STOPPED while the graph runs.
    virtual HRESULT SetFormat(AM_MEDIA_TYPE* pmt) = 0;
    // The current format, allocated for the caller (free it with DeleteMediaType).
    virtual HRESULT GetFormat(AM_MEDIA_TYPE** ppmt) = 0;

protected:
    ~IAMStreamConfig() = default;
};

// Frame counters of a capture pin since the graph last started running.
struct IAMDroppedFrames : IUnknown {
    static constexpr const IID& iid = IID_IAMDroppedFrames;

    virtual HRESULT GetNumDropped(LONG* plDropped) = 0;
    virtual HRESULT GetNumNotDropped(LONG* plNotDropped) = 0;

protected:
    ~IAMDroppedFrames() = default;
};

enum VideoProcAmpProperty {
    VideoProcAmp_Brightness = 0,
    VideoProcAmp_Contrast = 1,
    VideoProcAmp_Hue = 2,
    VideoProcAmp_Saturation = 3,
    VideoProcAmp_Sharpness = 4,
    VideoProcAmp_Gamma = 5,
    VideoProcAmp_ColorEnable = 6,
    VideoProcAmp_WhiteBalance = 7,
    VideoProcAmp_BacklightCompensation = 8,
    VideoProcAmp_Gain = 9,
};

constexpr LONG VideoProcAmp_Flags_Auto = 1;
constexpr LONG VideoProcAmp_Flags_Manual = 2;

// Picture adjustments in the device's own units. E_PROP_ID_UNSUPPORTED for a property the
// device lacks; E_INVALIDARG for a value outside its range.
struct IAMVideoProcAmp : IUnknown {
    static constexpr const IID& iid = IID_IAMVideoProcAmp;

    virtual HRESULT GetRange(LONG Property, LONG* pMin, LONG* pMax, LONG* pSteppingDelta,
                             LONG* pDefault, LONG* pCapsFlags) = 0;
    virtual HRESULT Set(LONG Property, LONG lValue, LONG Flags) = 0;
    virtual HRESULT Get(LONG Property, LONG* lValue, LONG* Flags) = 0;

protected:
    ~IAMVideoProcAmp() = default;
};

// Physical connector types of crossbar pins. From 0x1000 up: audio.
enum PhysicalConnectorType {
    PhysConn_Video_Tuner = 1,
    PhysConn_Video_Composite = 2,
    PhysConn_Video_SVideo = 3,
    PhysConn_Video_RGB = 4,
    PhysConn_Video_YRYBY = 5,
    PhysConn_Video_SerialDigital = 6,
    PhysConn_Video_ParallelDigital = 7,
    PhysConn_Video_SCSI = 8,
    PhysConn_Video_AUX = 9,
    PhysConn_Video_1394 = 10,
    PhysConn_Video_USB = 11,
    PhysConn_Video_VideoDecoder = 12,
    PhysConn_Video_VideoEncoder = 13,
    PhysConn_Video_SCART = 14,
    PhysConn_Video_Black = 15,
    PhysConn_Audio_Tuner = 0x1000,
    PhysConn_Audio_Line = 0x1001,
    PhysConn_Audio_Mic = 0x1002,
    PhysConn_Audio_AESDigital = 0x1003,
    PhysConn_Audio_SPDIFDigital = 0x1004,
    PhysConn_Audio_SCSI = 0x1005,
    PhysConn_Audio_AUX = 0x1006,
    PhysConn_Audio_1394 = 0x1007,
    PhysConn_Audio_USB = 0x1008,
    PhysConn_Audio_AudioDecoder = 0x1009,
};

// A switch between a card's connectors and the filter behind it. Pin indices count inputs
// and outputs separately from 0; the filter enumerates its input pins first, then outputs.
struct IAMCrossbar : IUnknown {
    static constexpr const IID& iid = IID_IAMCrossbar;

    virtual HRESULT get_PinCounts(LONG* OutputPinCount, LONG* InputPinCount) = 0;
    // S_OK when the output can take the input, S_FALSE when not, E_INVALIDARG for a bad index.
    virtual HRESULT CanRoute(LONG OutputPinIndex, LONG InputPinIndex) = 0;
    // Feeds the output from the input; InputPinIndex -1 disconnects the output.
    virtual HRESULT Route(LONG OutputPinIndex, LONG InputPinIndex) = 0;
    // The input feeding the output, -1 when none.
    virtual HRESULT get_IsRoutedTo(LONG OutputPinIndex, LONG* InputPinIndex) = 0;
    // The related pin (the audio pin of a video connector and back; -1 for none) and the
    // physical connector type of an input (IsInputPin TRUE) or output pin.
    virtual HRESULT get_CrossbarPinInfo(BOOL IsInputPin, LONG PinIndex, LONG* PinIndexRelated,
                                        LONG* PhysicalType) = 0;

protected:
    ~IAMCrossbar() = default;
};

// Sub-channel arguments of put_Channel.
constexpr LONG AMTUNER_SUBCHAN_NO_TUNE = -2;
constexpr LONG AMTUNER_SUBCHAN_DEFAULT = -1;

// Signal answers (SignalPresent, AutoTune's found flag).
constexpr LONG AMTUNER_HASNOSIGNALSTRENGTH = -1;
constexpr LONG AMTUNER_NOSIGNAL = 0;
constexpr LONG AMTUNER_SIGNALPRESENT = 1;

enum TunerInputType { TunerInputCable = 0, TunerInputAntenna = 1 };

struct IAMTuner : IUnknown {
    static constexpr const IID& iid = IID_IAMTuner;

    // Tunes channel lChannel of the current band. Video sub-channel AMTUNER_SUBCHAN_NO_TUNE
    // skips fine tuning; audio sub-channel AMTUNER_SUBCHAN_DEFAULT keeps the default sound.
    virtual HRESULT put_Channel(LONG lChannel, LONG lVideoSubChannel, LONG lAudioSubChannel) = 0;
    virtual HRESULT get_Channel(LONG* plChannel, LONG* plVideoSubChannel,
                                LONG* plAudioSubChannel) = 0;
    // Lowest and highest channel of the current band in the country's plan (Korea's: antenna
    // 2..69, cable 1..125).
    virtual HRESULT ChannelMinMax(LONG* lChannelMin, LONG* lChannelMax) = 0;
    // The country (Win32's CTRY_ code, 82 for Korea until told otherwise): its channel plans
    // and the tuner's TV standard. E_INVALIDARG for a country without a region.
    virtual HRESULT put_CountryCode(LONG lCountryCode) = 0;
    virtual HRESULT get_CountryCode(LONG* plCountryCode) = 0;
    // AMTUNER_SIGNALPRESENT or AMTUNER_NOSIGNAL for the tuned channel.
    virtual HRESULT SignalPresent(LONG* plSignalStrength) = 0;

protected:
    ~IAMTuner() = default;
};

struct IAMTVTuner : IAMTuner {
    static constexpr const IID& iid = IID_IAMTVTuner;
    using Base = IAMTuner;

    // Tunes lChannel with fine tuning; *plFoundSignal is 1 when a signal was found, else 0.
    virtual HRESULT AutoTune(LONG lChannel, LONG* plFoundSignal) = 0;
    virtual HRESULT StoreAutoTune() = 0;
    virtual HRESULT get_NumInputConnections(LONG* plNumInputConnections) = 0;
    // Input connection lIndex (0 on a one-input tuner) receives cable or antenna; the band
    // follows the input type.
    virtual HRESULT put_InputType(LONG lIndex, TunerInputType InputType) = 0;
    virtual HRESULT get_InputType(LONG lIndex, TunerInputType* pInputType) = 0;
    virtual HRESULT put_ConnectInput(LONG lIndex) = 0;
    virtual HRESULT get_ConnectInput(LONG* plIndex) = 0;
    // Hz of the tuned channel's picture and sound carriers.
    virtual HRESULT get_VideoFrequency(LONG* lFreq) = 0;
    virtual HRESULT get_AudioFrequency(LONG* lFreq) = 0;

protected:
    ~IAMTVTuner() = default;
};

// The card's video decoder: the TV standard of the selected input. Win32 numbers standards with
// its own AnalogVideo_ bits; here a standard is a TvStandard (V4L2's bits, which all fit a LONG),
// since Win32's set has no Korean or Japanese NTSC. The tuner input takes the standard of the
// tuner's country (IAMTuner::put_CountryCode); put_TVFormat governs composite and S-video.
struct IAMAnalogVideoDecoder : IUnknown {
    static constexpr const IID& iid = IID_IAMAnalogVideoDecoder;

    // Every standard the decoder can take, as one set of bits.
    virtual HRESULT get_AvailableTVFormats(LONG* lAnalogVideoStandard) = 0;
    // The standard for composite and S-video: one standard's bits pins it; 0 asks the card
    // on every switch to such an input (VIDIOC_QUERYSTD) and falls back to the country's
    // default when the card cannot tell. E_INVALIDARG for a set the card cannot take.
    virtual HRESULT put_TVFormat(LONG lAnalogVideoStandard) = 0;
    // The standard the card is in now.
    virtual HRESULT get_TVFormat(LONG* plAnalogVideoStandard) = 0;
    // The country (Win32's CTRY_ code) whose default standard put_TVFormat's 0 falls back to.
    // A card with a tuner also learns it from IAMTuner::put_CountryCode; a grabber without one
    // learns it only here. E_INVALIDARG for a country without a region.
    virtual HRESULT put_CountryCode(LONG lCountryCode) = 0;
    // 1 when the decoder is locked to a signal's lines, else 0.
    virtual HRESULT get_HorizontalLocked(LONG* plLocked) = 0;
    // 525 or 625 for the current standard.
    virtual HRESULT get_NumberOfLines(LONG* plNumberOfLines) = 0;

protected:
    ~IAMAnalogVideoDecoder() = default;
};
