#pragma once

// The capture engine's message texts, shown through ShowError (printf-style; %x is the
// status in lower-case hex). The capture report's texts are strings 154 and 155 of the
// resources (CaptureReport.h).

namespace enginetext {

// Building the upstream graph.
constexpr const char* kNoBuilder = "그래프빌더를 초기화할 수 없음";
constexpr const char* kNoVideoFilter = "에러 %x: 비디오 필터생성 할 수 없음.";
constexpr const char* kNoFilterGraph = "필터그래프 생성 할 수 없음.";
constexpr const char* kGraphRefused = "빌더로 그래프를 전달 할 수 없음";
constexpr const char* kVideoNotAdded = "에러 %x: 비디오 캡처필터를 필터그래프로 추가할 수 없음";
constexpr const char* kNoVideoConfig = "에러 %x: 비디오 캡처를 찾을 수 없음 :IAMStreamConfig";
constexpr const char* kNoAudioFilter = "오디오 캡처필터를 생성할 수 없음.";
constexpr const char* kAudioNotAdded = "에러 %x: 오디오캡처를 필터그래프로 추가 할 수없음.";
constexpr const char* kNoAudioConfig = "오디오 캡처장치를 찾을 수 없음:IAMStreamConfig";

// Preview.
constexpr const char* kPreviewNotRendered = "이 그래프는 미리보기 할 수 없음!";
constexpr const char* kPreviewNoRenderer = "이 그래프는 정상적으로 미리보기를 실행 할 수 없음.";
constexpr const char* kPreviewFrameRate = "%x: 미리보기를 위한 프레임율을 설정할 수없음";
constexpr const char* kPreviewNotRun = "에러 %x: 미리보기 그래프를 실행할 수 없음.";
constexpr const char* kPreviewNotStopped = "에러 %x: 미리보기 그래프를 멈출 수 없음";

// Capture.
constexpr const char* kNoFileName = "파일명 이 설정이 안되어있습니다.";
constexpr const char* kNoAviWriter = "캡처 파일을 설정 할 수없습니다.";
constexpr const char* kMasterStream = "SetMasterStream 실패!";
constexpr const char* kVideoNotRendered = "비디오 캡처 스트림을 렌더링 할 수없습니다.";
constexpr const char* kCapturePreviewNotRendered =
    "비디오 미리보기 스트림을 렌더링 할 수 없습니다.";
constexpr const char* kAudioNotRendered = "오디오 캡처 스트림을 렌더링 할 수없습니다.";
constexpr const char* kCaptureNoRenderer = "이 그래프는 미리보기 할 수없습니다.";
constexpr const char* kCaptureFrameRate = "캡처 프레임 레이트를 설정 할 수없습니다.";
constexpr const char* kNoMediaControl = "에러 %x: IMediaControl 인터페이스를 구할 수 없습니다.";
constexpr const char* kGraphNotStarted = "에러 %x: 그래프를 시작할 수 없습니다.";
constexpr const char* kGraphNotRun = "에러 %x: 그래프를 실행할 수 없습니다.";
constexpr const char* kGraphNotStopped = "에러 %x: 그래프를 멈출 수 없습니다.";
// A path that does not fit the 259 characters of the capture file name. It is refused rather
// than cut, so a capture never lands in a file of another name.
constexpr const char* kPathTooLong = "캡처 파일 이름이 너무 깁니다 (%d자, 최대 259자).";

// Picture adjustments.
constexpr const char* kNoProcAmp = "에러 %x: IAMVideoProcAmp객체 인터페이스를 얻을 수 없음";

// A capture that its file could not take on: what happened (the full disk, or the failed
// write with its status), then where the file is and what it holds.
constexpr const char* kCaptureDiskFull = "디스크 공간이 부족하여 캡처를 멈췄습니다.";
constexpr const char* kCaptureWriteFailed = "에러 %x: 캡처 파일에 쓸 수 없어 캡처를 멈췄습니다.";
constexpr const char* kCaptureKept =
    "%s\n지금까지 캡처한 동영상은 다음 파일에 있습니다:\n%s\n캡처: %d 프레임, 놓침: %d 프레임";

} // namespace enginetext
