#pragma once

// Where every persistent value of both programs lives: key paths, value names, buffer sizes
// and defaults, in one place. Every load and save of the tuner and of Sigwake takes its names
// from here. The store compares key paths and value names without case, so the two spellings
// of the product key below name one key.

#include "platform/base/Win32Types.h"

namespace settings {

// ---- VondraTV: four sub-keys of the product key, as the tuner spells it.
inline constexpr const char* kAudioKey = "SoftWare\\QuelMar\\VondraTuner\\Audio";
inline constexpr const char* kChannelKey = "SoftWare\\QuelMar\\VondraTuner\\Channel";
inline constexpr const char* kVideoKey = "SoftWare\\QuelMar\\VondraTuner\\Video";
inline constexpr const char* kPositionKey = "SoftWare\\QuelMar\\VondraTuner\\Position";

// Audio: the mixer line the panel's volume and mute keys control (0 master, else line-in).
inline constexpr const char* kSelection = "Selection";
inline constexpr DWORD kDefaultSelection = 0;

// Channel.
inline constexpr const char* kTV = "TV";
inline constexpr const char* kCATV = "CATV";
inline constexpr const char* kSource = "Source";
inline constexpr const char* kTVChannel = "TVChannel";
inline constexpr const char* kCATVChannel = "CATVChannel";
inline constexpr DWORD kDefaultSource = 0;
inline constexpr DWORD kDefaultTVChannel = 11;
inline constexpr DWORD kDefaultCATVChannel = 11;

// Registration strings: one '1'/'0' per channel number from 0; readers use a buffer one byte
// longer than the string for its terminator. Both defaults register 2, 6, 7, 9, 11 and 13.
inline constexpr int kTVLength = 70;
inline constexpr int kCATVLength = 126;
inline constexpr DWORD kTVBufferSize = kTVLength + 1;     // 71
inline constexpr DWORD kCATVBufferSize = kCATVLength + 1; // 127
inline constexpr const char kDefaultTV[] =
    "0010001101010100000000000000000000000000000000000000000000000000000000";
inline constexpr const char kDefaultCATV[] =
    "00100011010101000000000000000000000000000000000000000000000000000000000000000000000000000"
    "0000000000000000000000000000000000000";
static_assert(sizeof kDefaultTV == kTVBufferSize);
static_assert(sizeof kDefaultCATV == kCATVBufferSize);

// Video: the four picture values (0..255) and the capture file path.
inline constexpr const char* kBright = "Bright";
inline constexpr const char* kContrast = "Contrast";
inline constexpr const char* kHue = "Hue";
inline constexpr const char* kSaturation = "Saturation";
inline constexpr DWORD kDefaultPicture = 127;
// Indexed like the picture adjustments: 0 brightness, 1 contrast, 2 hue, 3 saturation.
inline constexpr const char* kPictureNames[4] = {kBright, kContrast, kHue, kSaturation};
inline constexpr const char* kCapture = "Capture";
inline constexpr DWORD kCaptureBufferSize = 255;
// The default capture path is the capture dialogs' business (the user's videos folder).

// Position: read under one spelling, written under another; the store makes them one value.
inline constexpr const char* kPanelLeft = "Panel_left";
inline constexpr const char* kPanelTop = "Panel_top";
inline constexpr const char* kVideoLeft = "Video_left";
inline constexpr const char* kVideoTop = "Video_top";
inline constexpr const char* kVideoWidthRead = "Video_Width";
inline constexpr const char* kVideoHeightRead = "Video_Height";
inline constexpr const char* kVideoWidthWritten = "Video_width";
inline constexpr const char* kVideoHeightWritten = "Video_height";
inline constexpr LONG kPanelWidth = 550; // the panel's fixed outer size
inline constexpr LONG kPanelHeight = 150;
inline constexpr LONG kDefaultVideoWidth = 640;
inline constexpr LONG kDefaultVideoHeight = 480;
inline constexpr LONG kMaxVideoWidth = 1600;
inline constexpr LONG kMaxVideoHeight = 1200;

// A number is read through a 4-byte buffer.
inline constexpr DWORD kNumberSize = 4;

// ---- The win.ini section of the capture engine.
inline constexpr const char* kProfileSection = "vondra";
inline constexpr const char* kCaptureFile = "CaptureFile";
inline constexpr const char* kVideoDevice = "VideoDevice";
inline constexpr const char* kAudioDevice = "AudioDevice";
inline constexpr DWORD kCaptureFileBufferSize = 260;
// Which input of its type a source uses on a card with several: 0 (or a number the card does
// not have) the first of the type, 1 the second, and so on. Read, never written.
inline constexpr const char* kTunerInput = "TunerInput";
inline constexpr const char* kCompositeInput = "CompositeInput";
inline constexpr const char* kSVideoInput = "SVideoInput";

// ---- Sigwake: the product key as the receiver spells it, and its port sub-key whose
// default value is the decimal port index as text ("0" COM1, anything else COM2).
inline constexpr const char* kRemoteKey = "SOFTWARE\\Quelmar\\VondraTuner";
inline constexpr const char* kRmPort = "RmPort";
inline constexpr LONG kRmPortBufferSize = 11;
inline constexpr int kDefaultPortIndex = 0;

// REG_DWORD of the product key, 1 when the user chose to start the receiver with the desktop
// session, else 0. It records the tray menu's choice; the session's autostart entry is what
// the desktop reads, and the menu's check follows that entry.
inline constexpr const char* kStartWithDesktop = "StartWithDesktop";

// Which device stands behind COM1 and COM2: REG_SZ values of this key holding device paths,
// so a USB adapter or a pseudo-terminal can stand in for the serial port.
inline constexpr const char* kPortsKey = "SOFTWARE\\Quelmar\\VondraTuner\\Ports";
inline constexpr const char* kPortNames[2] = {"COM1", "COM2"};
inline constexpr const char* kDefaultPortDevices[2] = {"/dev/ttyS0", "/dev/ttyS1"};
inline constexpr DWORD kPortDeviceBufferSize = 256;

} // namespace settings
