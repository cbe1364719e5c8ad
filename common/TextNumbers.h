#pragma once

// The numbers by which both programs look up every text a user reads, in the built-in tables
// and in the language module (LangDll.rcc, entry "string/<number>"). One module serves both
// programs, so the ranges never overlap:
//
//   101 .. 186          the tuner's string table, as numbered there
//   (tuner/resources/StringTable.h);
//                       160 .. 186 the regions' names (kIdsRegionFirst,
//                       platform/media/tv/TvRegions.h)
//   20001 .. 20999      the tuner's texts that have no number of their own:
//                         20001 .. 20099  the capture engine's error boxes
//                         20101 .. 20109  the configuration sheet's buttons
//                         20111 .. 20119  the capture settings dialog's messages and file filter
//                         20121 .. 20129  the channel page's scan line
//                         20131 .. 20139  the capture settings dialog's format and rate choices
//                         20141 .. 20149  the box of recordings mended at start
//                         20151 .. 20159  the channel page's region column
//   29001 .. 29009      message box buttons (both programs, platform/ui/MessageBox.h)
//   29011 .. 29019      the settings store's messages (both programs, common/StoreMessages.h)
//   30001 .. 30099      Sigwake: its message boxes and the tray tip
//   30100 .. 30999      Sigwake's tray menu 128: the item of command id c is 30100 + c - 32768;
//                       the port submenu, which has no command id, is 30100
//   31001 .. 31099      vondra-command: its messages and its help
//   1000000 .. 1389999  the tuner's dialogs, by the dialog rule below
//
// The dialog rule: dialog d (100 .. 138) and a control of id c (0 .. 8999) give
// 10000 * d + c; its caption is 10000 * d + 0; a control whose id is -1 gives
// 10000 * d + 9000 + i, where i is its place (from 0) in the dialog's creation order, the
// order of the dialog's control list. A drop-down list's text holds its items, one per line.
// The tuner's dialogs: 100 About, 102 capture settings, 129 channel page, 130 video page,
// 131 audio page, 138 capture progress.
//
// A printf-style text (one with %d, %s, %x, ...) is taken from the module only when its
// conversions, in order, are those of the built-in text; otherwise the built-in text is used.
//
// Bitmaps go by their own numbers: the tuner's 130 .. 140 as "bitmap/<number>".

#include "platform/base/Win32Types.h"

namespace textnum {

// ---- The tuner's string table (only the numbers code names; the table holds them all).
constexpr UINT kErrorCaption = 101;
constexpr UINT kVideoTitle = 102;
constexpr UINT kPanelTitle = 103;
constexpr UINT kFirstTooltip = 109; // panel tooltips 109 .. 146
constexpr UINT kSettingsCaption = 133;
constexpr UINT kAlreadyRun = 147;
constexpr UINT kAlreadyRunCaption = 148;
constexpr UINT kTooFewColours = 149;
constexpr UINT kColourCaption = 150;
constexpr UINT kFewColoursWarning = 151;
constexpr UINT kCaptureReport = 154;
constexpr UINT kCaptureReportCaption = 155;

// ---- The capture engine's error boxes.
constexpr UINT kEngineNoBuilder = 20001;
constexpr UINT kEngineNoVideoFilter = 20002;
constexpr UINT kEngineNoFilterGraph = 20003;
constexpr UINT kEngineGraphRefused = 20004;
constexpr UINT kEngineVideoNotAdded = 20005;
constexpr UINT kEngineNoVideoConfig = 20006;
constexpr UINT kEngineNoAudioFilter = 20007;
constexpr UINT kEngineAudioNotAdded = 20008;
constexpr UINT kEngineNoAudioConfig = 20009;
constexpr UINT kEnginePreviewNotRendered = 20010;
constexpr UINT kEnginePreviewNoRenderer = 20011;
constexpr UINT kEnginePreviewFrameRate = 20012;
constexpr UINT kEnginePreviewNotRun = 20013;
constexpr UINT kEnginePreviewNotStopped = 20014;
constexpr UINT kEngineNoFileName = 20015;
constexpr UINT kEngineNoAviWriter = 20016;
constexpr UINT kEngineMasterStream = 20017;
constexpr UINT kEngineVideoNotRendered = 20018;
constexpr UINT kEngineCapturePreviewNotRendered = 20019;
constexpr UINT kEngineAudioNotRendered = 20020;
constexpr UINT kEngineCaptureNoRenderer = 20021;
constexpr UINT kEngineCaptureFrameRate = 20022;
constexpr UINT kEngineNoMediaControl = 20023;
constexpr UINT kEngineGraphNotStarted = 20024;
constexpr UINT kEngineGraphNotRun = 20025;
constexpr UINT kEngineGraphNotStopped = 20026;
constexpr UINT kEnginePathTooLong = 20027;
constexpr UINT kEngineNoProcAmp = 20028;
constexpr UINT kEngineCaptureDiskFull = 20029;
constexpr UINT kEngineCaptureWriteFailed = 20030;
constexpr UINT kEngineCaptureKept = 20031;
// A source the card has no input for.
constexpr UINT kEngineNoTunerInput = 20032;
constexpr UINT kEngineNoCompositeInput = 20033;
constexpr UINT kEngineNoSVideoInput = 20034;

// ---- The configuration sheet's buttons.
constexpr UINT kSheetOk = 20101;
constexpr UINT kSheetCancel = 20102;
constexpr UINT kSheetApply = 20103;

// ---- The capture settings dialog: the message for a seconds field that is not a number, and
// the file dialog's filter.
constexpr UINT kNotUnsigned = 20111;
constexpr UINT kAviFilter = 20112;

// ---- The capture settings dialog's choices: the file filters of the other formats, the three
// labels, the formats' names and the two rates' names.
constexpr UINT kMkvFilter = 20131;
constexpr UINT kMp4Filter = 20132;
constexpr UINT kFormatLabel = 20133;
constexpr UINT kCaptureRateLabel = 20134;
constexpr UINT kPreviewRateLabel = 20135;
constexpr UINT kFormatAvi = 20136;
constexpr UINT kFormatMkv = 20137;
constexpr UINT kFormatMp4 = 20138;
constexpr UINT kRateFull = 20139;

// ---- The box of recordings a crash left unfinished, mended at the next start: caption, the
// opening line, and one line per file: AVI mended in place (file, frames), Matroska mended
// beside (file, new file), MP4 fine as it is (file), not mended (file, reason).
constexpr UINT kMendCaption = 20141;
constexpr UINT kMendIntro = 20142;
constexpr UINT kMendAvi = 20143;
constexpr UINT kMendBeside = 20144;
constexpr UINT kMendFine = 20145;
constexpr UINT kMendFailed = 20146;

// ---- The channel page's scan line: the progress while the band has registrations that the
// scan's finds replace (channel, place, band size, registrations), and the end of a scan that
// found nothing, which keeps them.
constexpr UINT kScanReplacing = 20121;
constexpr UINT kScanNothingFound = 20122;

// ---- The channel page's region column: the region's systems (tuner standard, composite and
// S-video standard, antenna and cable plan sizes), and why the scan waits for OK.
constexpr UINT kRegionSystems = 20151;
constexpr UINT kRegionNotApplied = 20152;

// ---- Message box buttons, both programs: kButtonOk .. kButtonNo, with the box that shows
// them (platform/ui/MessageBox.h).

// ---- The settings store's messages, both programs: the caption, and the box for a store
// locked by a known process (file, process id, command name), by an unknown one (file), one
// that cannot be written (file, reason) and one set aside as unreadable (file, new name).
constexpr UINT kStoreCaption = 29011;
constexpr UINT kStoreHeld = 29012;
constexpr UINT kStoreHeldUnknown = 29013;
constexpr UINT kStoreUnwritable = 29014;
constexpr UINT kStoreSetAside = 29015;

// ---- Sigwake.
constexpr UINT kRemoteAppTitle = 30001; // caption of its message boxes
constexpr UINT kRemoteTrayTip = 30002;  // the tip's first line
constexpr UINT kRemoteAttached = 30003; // the tip's second line, after "COM1: "
constexpr UINT kRemoteDetached = 30004;
constexpr UINT kRemoteCannotRunTuner = 30005; // the tuner program cannot be started
constexpr UINT kRemotePortInitFailed = 30006; // followed directly by the port name
constexpr UINT kRemotePortDenied = 30007;     // the port may not be opened: device, group, group
constexpr UINT kRemoteMenuPorts = 30100;      // the port submenu of tray menu 128
constexpr UINT RemoteMenuText(UINT commandId) {
    return kRemoteMenuPorts + commandId - 32768;
}

// ---- vondra-command.
constexpr UINT kCommandNotRunning = 31001;  // no tuner on the display
constexpr UINT kCommandUsage = 31002;       // the help, several lines
constexpr UINT kCommandUnknown = 31003;     // %s: the words that are no command
constexpr UINT kCommandNoRecording = 31004; // "record stop" with no progress dialog open

// ---- The dialog rule.
constexpr UINT kDialogFactor = 10000;
constexpr UINT kUnnamedControlBase = 9000;

constexpr UINT DialogCaption(UINT dialog) {
    return dialog * kDialogFactor;
}
// A control of `dialog`: by its id, or for id -1 by its place in the creation order.
constexpr UINT DialogControl(UINT dialog, int id, int creationIndex) {
    return dialog * kDialogFactor +
           static_cast<UINT>(id >= 0 ? id : static_cast<int>(kUnnamedControlBase) + creationIndex);
}

// The tuner's hand-built dialogs (the pages' come from their templates).
constexpr UINT kAboutDialog = 100;
constexpr UINT kCaptureSetupDialog = 102;
constexpr UINT kCaptureStatusDialog = 138;

} // namespace textnum
