#pragma once

// The capture engine's message texts, shown through ShowError (printf-style; %x is the
// status in lower-case hex). Each is a text of the tuner's resources by its number (the
// built-in Korean in tuner/resources/StringTable.h), so a language module replaces it; the
// reference reads the current text at each use. The capture report's texts are strings 154
// and 155 of the resources (CaptureReport.h).

#include "common/TextNumbers.h"
#include "tuner/resources/TunerResources.h"

namespace enginetext {

// Building the upstream graph.
inline const char* const& kNoBuilder = tunerres::StringRef(textnum::kEngineNoBuilder);
inline const char* const& kNoVideoFilter = tunerres::StringRef(textnum::kEngineNoVideoFilter);
inline const char* const& kNoFilterGraph = tunerres::StringRef(textnum::kEngineNoFilterGraph);
inline const char* const& kGraphRefused = tunerres::StringRef(textnum::kEngineGraphRefused);
inline const char* const& kVideoNotAdded = tunerres::StringRef(textnum::kEngineVideoNotAdded);
inline const char* const& kNoVideoConfig = tunerres::StringRef(textnum::kEngineNoVideoConfig);
inline const char* const& kNoAudioFilter = tunerres::StringRef(textnum::kEngineNoAudioFilter);
inline const char* const& kAudioNotAdded = tunerres::StringRef(textnum::kEngineAudioNotAdded);
inline const char* const& kNoAudioConfig = tunerres::StringRef(textnum::kEngineNoAudioConfig);

// Preview.
inline const char* const& kPreviewNotRendered =
    tunerres::StringRef(textnum::kEnginePreviewNotRendered);
inline const char* const& kPreviewNoRenderer =
    tunerres::StringRef(textnum::kEnginePreviewNoRenderer);
inline const char* const& kPreviewFrameRate = tunerres::StringRef(textnum::kEnginePreviewFrameRate);
inline const char* const& kPreviewNotRun = tunerres::StringRef(textnum::kEnginePreviewNotRun);
inline const char* const& kPreviewNotStopped =
    tunerres::StringRef(textnum::kEnginePreviewNotStopped);

// Capture.
inline const char* const& kNoFileName = tunerres::StringRef(textnum::kEngineNoFileName);
inline const char* const& kNoAviWriter = tunerres::StringRef(textnum::kEngineNoAviWriter);
inline const char* const& kMasterStream = tunerres::StringRef(textnum::kEngineMasterStream);
inline const char* const& kVideoNotRendered = tunerres::StringRef(textnum::kEngineVideoNotRendered);
inline const char* const& kCapturePreviewNotRendered =
    tunerres::StringRef(textnum::kEngineCapturePreviewNotRendered);
inline const char* const& kAudioNotRendered = tunerres::StringRef(textnum::kEngineAudioNotRendered);
inline const char* const& kCaptureNoRenderer =
    tunerres::StringRef(textnum::kEngineCaptureNoRenderer);
inline const char* const& kCaptureFrameRate = tunerres::StringRef(textnum::kEngineCaptureFrameRate);
inline const char* const& kNoMediaControl = tunerres::StringRef(textnum::kEngineNoMediaControl);
inline const char* const& kGraphNotStarted = tunerres::StringRef(textnum::kEngineGraphNotStarted);
inline const char* const& kGraphNotRun = tunerres::StringRef(textnum::kEngineGraphNotRun);
inline const char* const& kGraphNotStopped = tunerres::StringRef(textnum::kEngineGraphNotStopped);
// A path that does not fit the 259 characters of the capture file name. It is refused rather
// than cut, so a capture never lands in a file of another name.
inline const char* const& kPathTooLong = tunerres::StringRef(textnum::kEnginePathTooLong);

// A source the card has no input for.
inline const char* const& kNoTunerInput = tunerres::StringRef(textnum::kEngineNoTunerInput);
inline const char* const& kNoCompositeInput = tunerres::StringRef(textnum::kEngineNoCompositeInput);
inline const char* const& kNoSVideoInput = tunerres::StringRef(textnum::kEngineNoSVideoInput);

// Picture adjustments.
inline const char* const& kNoProcAmp = tunerres::StringRef(textnum::kEngineNoProcAmp);

// A capture that its file could not take on: what happened (the full disk, or the failed
// write with its status), then where the file is and what it holds.
inline const char* const& kCaptureDiskFull = tunerres::StringRef(textnum::kEngineCaptureDiskFull);
inline const char* const& kCaptureWriteFailed =
    tunerres::StringRef(textnum::kEngineCaptureWriteFailed);
inline const char* const& kCaptureKept = tunerres::StringRef(textnum::kEngineCaptureKept);

} // namespace enginetext
