/*
 * Every structure here is plain data whose fields start at zero, and each size field (cbStruct,
 * cbmxctrl) starts at the size of its own structure, so a caller that only declares one already
 * passes a request stamped with its size. Flag words carry a query kind in their low four bits and
 * the object kind in the top bit.
 */
#pragma once

// The mixer calls' types, constants and status codes, with Win32's numbers,
// so that the code written against them reads and behaves as it did there.

#include "platform/base/Win32Types.h"

#include <cstdint>

using MMRESULT = UINT;
using DWORD_PTR = std::uintptr_t;
// A mixer handle: a number handed out by mixerOpen, 0 for none.
using HMIXER = std::uintptr_t;
// A device number or, with MIXER_OBJECTF_HMIXER, a mixer handle.
using HMIXEROBJ = std::uintptr_t;

// MMSYSERR_NOERROR, 0, is the one success result, so callers compare against it rather than test
// for a particular failure.
constexpr MMRESULT MMSYSERR_NOERROR = 0;
constexpr MMRESULT MMSYSERR_ERROR = 1;
constexpr MMRESULT MMSYSERR_BADDEVICEID = 2;
constexpr MMRESULT MMSYSERR_INVALHANDLE = 5;
constexpr MMRESULT MMSYSERR_NODRIVER = 6;
constexpr MMRESULT MMSYSERR_INVALFLAG = 10;
constexpr MMRESULT MMSYSERR_INVALPARAM = 11;
// The mixer's own codes start at 1024, apart from the general ones above, so a rejected line,
// control or value can be told from a bad device, handle or flag.
constexpr MMRESULT MIXERR_INVALLINE = 1024;
constexpr MMRESULT MIXERR_INVALCONTROL = 1025;
constexpr MMRESULT MIXERR_INVALVALUE = 1026;

// Sent to the callback window of an open mixer; wParam the mixer handle, lParam the control id
// (0 here: the owner re-reads whatever it shows).
constexpr UINT MM_MIXM_LINE_CHANGE = 0x3D0;
constexpr UINT MM_MIXM_CONTROL_CHANGE = 0x3D1;

constexpr DWORD CALLBACK_NULL = 0x00000000;
constexpr DWORD CALLBACK_WINDOW = 0x00010000;

constexpr DWORD MIXER_OBJECTF_MIXER = 0x00000000;
// ORed with a query kind: 0x80000001, for instance, asks for a source line through an open mixer's
// handle.
constexpr DWORD MIXER_OBJECTF_HMIXER = 0x80000000;

constexpr DWORD MIXER_GETLINEINFOF_DESTINATION = 0x0;
constexpr DWORD MIXER_GETLINEINFOF_SOURCE = 0x1;
constexpr DWORD MIXER_GETLINEINFOF_LINEID = 0x2;
constexpr DWORD MIXER_GETLINEINFOF_COMPONENTTYPE = 0x3;
// The query kind is flags & QUERYMASK, which drops the object bit: 0x80000002 & 0xF gives 2,
// MIXER_GETLINEINFOF_LINEID.
constexpr DWORD MIXER_GETLINEINFOF_QUERYMASK = 0xF;

constexpr DWORD MIXER_GETLINECONTROLSF_ALL = 0x0;
constexpr DWORD MIXER_GETLINECONTROLSF_ONEBYID = 0x1;
constexpr DWORD MIXER_GETLINECONTROLSF_ONEBYTYPE = 0x2;
constexpr DWORD MIXER_GETLINECONTROLSF_QUERYMASK = 0xF;

constexpr DWORD MIXER_GETCONTROLDETAILSF_VALUE = 0x0;
constexpr DWORD MIXER_SETCONTROLDETAILSF_VALUE = 0x0;
constexpr DWORD MIXER_CONTROLDETAILSF_QUERYMASK = 0xF;

constexpr DWORD MIXERLINE_COMPONENTTYPE_DST_SPEAKERS = 4;
constexpr DWORD MIXERLINE_COMPONENTTYPE_DST_WAVEIN = 7;
constexpr DWORD MIXERLINE_COMPONENTTYPE_DST_VOICEIN = 8;
// Source component types start at 0x1000 and destinations lie below it, so the two ranges never
// overlap.
constexpr DWORD MIXERLINE_COMPONENTTYPE_SRC_UNDEFINED = 0x1000;
constexpr DWORD MIXERLINE_COMPONENTTYPE_SRC_DIGITAL = 0x1001;
constexpr DWORD MIXERLINE_COMPONENTTYPE_SRC_LINE = 0x1002;
constexpr DWORD MIXERLINE_COMPONENTTYPE_SRC_MICROPHONE = 0x1003;
constexpr DWORD MIXERLINE_COMPONENTTYPE_SRC_COMPACTDISC = 0x1005;
constexpr DWORD MIXERLINE_COMPONENTTYPE_SRC_WAVEOUT = 0x1008;
constexpr DWORD MIXERLINE_COMPONENTTYPE_SRC_AUXILIARY = 0x1009;

constexpr DWORD MIXERCONTROL_CONTROLTYPE_VOLUME = 0x50030001;
constexpr DWORD MIXERCONTROL_CONTROLTYPE_MUTE = 0x20010002;
constexpr DWORD MIXERCONTROL_CONTROLF_UNIFORM = 0x1;

constexpr DWORD MIXERLINE_LINEF_ACTIVE = 0x1;
// LINEF_SOURCE is the top bit and LINEF_ACTIVE the lowest, so a line's fdwLine can carry both at
// once.
constexpr DWORD MIXERLINE_LINEF_SOURCE = 0x80000000;

// Array sizes with the terminator included: a device name holds at most 31 characters, a short
// name 15 and a long name 63.
constexpr int MAXPNAMELEN = 32;
constexpr int MIXER_SHORT_NAME_CHARS = 16;
constexpr int MIXER_LONG_NAME_CHARS = 64;

struct MIXERCAPSA {
    WORD wMid = 0;
    WORD wPid = 0;
    UINT vDriverVersion = 0;
    char szPname[MAXPNAMELEN] = {};
    DWORD fdwSupport = 0;
    DWORD cDestinations = 0;
};

struct MIXERLINEA {
    DWORD cbStruct = sizeof(MIXERLINEA);
    DWORD dwDestination = 0;
    DWORD dwSource = 0;
    DWORD dwLineID = 0;
    DWORD fdwLine = 0;
    DWORD_PTR dwUser = 0;
    DWORD dwComponentType = 0;
    DWORD cChannels = 0;
    DWORD cConnections = 0;
    DWORD cControls = 0;
    char szShortName[MIXER_SHORT_NAME_CHARS] = {};
    char szName[MIXER_LONG_NAME_CHARS] = {};
};

struct MIXERCONTROLA {
    DWORD cbStruct = sizeof(MIXERCONTROLA);
    DWORD dwControlID = 0;
    DWORD dwControlType = 0;
    DWORD fdwControl = 0;
    DWORD cMultipleItems = 0;
    char szShortName[MIXER_SHORT_NAME_CHARS] = {};
    char szName[MIXER_LONG_NAME_CHARS] = {};
    DWORD dwMinimum = 0;
    DWORD dwMaximum = 0;
    DWORD cSteps = 0;
};

struct MIXERLINECONTROLSA {
    DWORD cbStruct = sizeof(MIXERLINECONTROLSA);
    DWORD dwLineID = 0;
    // dwControlID and dwControlType share storage; the initializer on dwControlType zeroes both,
    // and which one a call reads follows from its ONEBYID or ONEBYTYPE query kind.
    union {
        DWORD dwControlID;
        DWORD dwControlType = 0;
    };
    DWORD cControls = 0;
    DWORD cbmxctrl = sizeof(MIXERCONTROLA);
    MIXERCONTROLA* pamxctrl = nullptr;
};

struct MIXERCONTROLDETAILS {
    DWORD cbStruct = sizeof(MIXERCONTROLDETAILS);
    DWORD dwControlID = 0;
    DWORD cChannels = 0;
    DWORD cMultipleItems = 0;
    DWORD cbDetails = 0;
    void* paDetails = nullptr;
};

struct MIXERCONTROLDETAILS_UNSIGNED {
    DWORD dwValue = 0;
};

struct MIXERCONTROLDETAILS_BOOLEAN {
    LONG fValue = 0;
};
