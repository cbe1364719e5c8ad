#pragma once

// The tuner's own texts, addressed by number as the windows and dialogs use it: the string
// table (101 .. 186), the texts with numbers of our own (20001 ..) and the hand-built dialogs'
// texts by the dialog rule (common/TextNumbers.h). A language module may replace any entry by
// the same number. Line breaks are part of texts.

#include "common/TextNumbers.h"
#include "platform/base/Win32Types.h"

namespace tunerres {

struct StringEntry {
    UINT id;
    const char* text; // UTF-8
};

inline constexpr StringEntry kStringTable[] = {
    {101, "오류"}, // caption of the capture engine's error boxes
    {102, "Vondra Tuner( WIN2000 )"},
    {103, "판넬 윈도"},
    {109, "프로그램종료"},
    {110, "프로그램 최소화"},
    {111, "볼륨증가"},
    {112, "볼륨감소"},
    {113, "채널증가"},
    {114, "채널감소"},
    {115, "채널추가"},
    {116, "채널삭제"},
    {117, "음소거"},
    {118, "입력선택"},
    {119, "본드라튜너로고"},
    {120, "숫자1"},
    {121, "숫자2"},
    {122, "숫자3"},
    {123, "숫자4"},
    {124, "숫자5"},
    {125, "숫자6"},
    {126, "숫자7"},
    {127, "숫자8"},
    {128, "숫자9"},
    {129, "숫자0"},
    {130, "조정선택"},
    {131, "색상값감소"},
    {132, "색상값증가"},
    {133, "환경설정"},
    {134, "덮개닫기"},
    {135, "항상위에 위치"},
    {136, "캡처"},
    {137, "예비"},
    {138, "예비"},
    {139, "예비"},
    {140, "예비"},
    {141, "예비"},
    {142, "예비"},
    {143, "예비"},
    {144, "예비"},
    {145, "예비"},
    {146, "예비"},
    {147, "Vondra Tuner Already Run."},
    {148, "Vondra Tuner Execute"},
    {149, "적합한 시스템 색상이 아니므로 종료합니다. \n16비트색상 이상으로 설정하시기 바랍니다."},
    {150, "시스템 색상 설정 "},
    {151, "현재 색상설정으로 정상적으로 동작하지 않을수 있습니다. \n 현재 설정으로 "
          "계속하시겠습니까?( 16비트 하이컬러 권장)"},
    {152, "항상위 해제"},
    {153, "항상위 기능이 실행중입니다.\n해제하시겠습니까?"},
    {154, "동영상을 다음과 같이 캡처했습니다. \n캡처: %d 프레임, 놓침: %d 프레임 "},
    {155, "동영상 캡처완료"},
    // The channel page's scan: the button while a scan runs, the progress text (channel tried,
    // its place in the band, the band's size), why the button is off on the other inputs, and
    // the text once the scan is over (channels found).
    {156, "검색중지"},
    {157, "채널 %d 검색중 (%d/%d)"},
    {158, "컴포지트와 S-비디오 입력에는 튜너가 없어 채널을 검색할 수 없습니다.\n"
          "공중파나 케이블 입력으로 바꾼 뒤 검색하십시오."},
    {159, "검색 끝 (찾은 채널 %d개)"},
    // The regions' names, the channel page's drop-down (160 + the region's place in the table).
    {160, "대한민국"},          // KR
    {161, "미국"},              // US
    {162, "캐나다"},            // CA
    {163, "멕시코"},            // MX
    {164, "대만"},              // TW
    {165, "일본"},              // JP
    {166, "독일"},              // DE
    {167, "네덜란드"},          // NL
    {168, "오스트리아"},        // AT
    {169, "스페인"},            // ES
    {170, "스위스"},            // CH
    {171, "스웨덴"},            // SE
    {172, "노르웨이"},          // NO
    {173, "덴마크"},            // DK
    {174, "핀란드"},            // FI
    {175, "영국"},              // UK
    {176, "아일랜드"},          // IE
    {177, "프랑스"},            // FR
    {178, "러시아"},            // RU
    {179, "우크라이나"},        // UA
    {180, "이탈리아"},          // IT
    {181, "호주"},              // AU
    {182, "뉴질랜드"},          // NZ
    {183, "중국"},              // CN
    {184, "남아프리카 공화국"}, // ZA
    {185, "브라질"},            // BR
    {186, "아르헨티나"},        // AR

    // The capture engine's error boxes (printf-style; %x is the status in lower-case hex).
    {textnum::kEngineNoBuilder, "그래프빌더를 초기화할 수 없음"},
    {textnum::kEngineNoVideoFilter, "에러 %x: 비디오 필터생성 할 수 없음."},
    {textnum::kEngineNoFilterGraph, "필터그래프 생성 할 수 없음."},
    {textnum::kEngineGraphRefused, "빌더로 그래프를 전달 할 수 없음"},
    {textnum::kEngineVideoNotAdded, "에러 %x: 비디오 캡처필터를 필터그래프로 추가할 수 없음"},
    {textnum::kEngineNoVideoConfig, "에러 %x: 비디오 캡처를 찾을 수 없음 :IAMStreamConfig"},
    {textnum::kEngineNoAudioFilter, "오디오 캡처필터를 생성할 수 없음."},
    {textnum::kEngineAudioNotAdded, "에러 %x: 오디오캡처를 필터그래프로 추가 할 수없음."},
    {textnum::kEngineNoAudioConfig, "오디오 캡처장치를 찾을 수 없음:IAMStreamConfig"},
    {textnum::kEnginePreviewNotRendered, "이 그래프는 미리보기 할 수 없음!"},
    {textnum::kEnginePreviewNoRenderer, "이 그래프는 정상적으로 미리보기를 실행 할 수 없음."},
    {textnum::kEnginePreviewFrameRate, "%x: 미리보기를 위한 프레임율을 설정할 수없음"},
    {textnum::kEnginePreviewNotRun, "에러 %x: 미리보기 그래프를 실행할 수 없음."},
    {textnum::kEnginePreviewNotStopped, "에러 %x: 미리보기 그래프를 멈출 수 없음"},
    {textnum::kEngineNoFileName, "파일명 이 설정이 안되어있습니다."},
    {textnum::kEngineNoAviWriter, "캡처 파일을 설정 할 수없습니다."},
    {textnum::kEngineMasterStream, "SetMasterStream 실패!"},
    {textnum::kEngineVideoNotRendered, "비디오 캡처 스트림을 렌더링 할 수없습니다."},
    {textnum::kEngineCapturePreviewNotRendered, "비디오 미리보기 스트림을 렌더링 할 수 없습니다."},
    {textnum::kEngineAudioNotRendered, "오디오 캡처 스트림을 렌더링 할 수없습니다."},
    {textnum::kEngineCaptureNoRenderer, "이 그래프는 미리보기 할 수없습니다."},
    {textnum::kEngineCaptureFrameRate, "캡처 프레임 레이트를 설정 할 수없습니다."},
    {textnum::kEngineNoMediaControl, "에러 %x: IMediaControl 인터페이스를 구할 수 없습니다."},
    {textnum::kEngineGraphNotStarted, "에러 %x: 그래프를 시작할 수 없습니다."},
    {textnum::kEngineGraphNotRun, "에러 %x: 그래프를 실행할 수 없습니다."},
    {textnum::kEngineGraphNotStopped, "에러 %x: 그래프를 멈출 수 없습니다."},
    {textnum::kEnginePathTooLong, "캡처 파일 이름이 너무 깁니다 (%d자, 최대 259자)."},
    {textnum::kEngineNoProcAmp, "에러 %x: IAMVideoProcAmp객체 인터페이스를 얻을 수 없음"},
    {textnum::kEngineCaptureDiskFull, "디스크 공간이 부족하여 캡처를 멈췄습니다."},
    {textnum::kEngineCaptureWriteFailed, "에러 %x: 캡처 파일에 쓸 수 없어 캡처를 멈췄습니다."},
    {textnum::kEngineCaptureKept, "%s\n지금까지 캡처한 동영상은 다음 파일에 있습니다:\n%s\n"
                                  "캡처: %d 프레임, 놓침: %d 프레임"},
    {textnum::kEngineNoTunerInput, "이 카드에는 TV 튜너 입력이 없습니다."},
    {textnum::kEngineNoCompositeInput, "이 카드에는 컴포지트 입력이 없습니다."},
    {textnum::kEngineNoSVideoInput, "이 카드에는 S-Video 입력이 없습니다."},

    // The configuration sheet's buttons.
    {textnum::kSheetOk, "확인"},
    {textnum::kSheetCancel, "취소"},
    {textnum::kSheetApply, "적용"},

    // The channel page's scan line: the progress while the band's registrations are to be
    // replaced by what the scan finds, and the end of a scan that found nothing.
    {textnum::kScanReplacing, "채널 %d 검색중 (%d/%d), 찾으면 등록채널 %d개를 바꿈"},
    {textnum::kScanNothingFound, "검색 끝 (찾은 채널 없음, 등록채널 그대로)"},

    // The channel page's region column: the region's systems, and why the scan waits.
    {textnum::kRegionSystems, "방송 방식: %s\n외부 입력: %s\n공중파 채널 %d개\n케이블 채널 %d개"},
    {textnum::kRegionNotApplied, "지역을 바꾸었습니다. 확인을 눌러 적용한 뒤 검색하십시오."},

    // The capture settings dialog: the message box shown when the seconds field holds no
    // unsigned whole number, and the file dialog's filter.
    {textnum::kNotUnsigned, "부호 없는 정수를 입력하십시오."},
    {textnum::kAviFilter, "AVI Files (*.avi)"},

    // The capture settings dialog's format and rate choices.
    {textnum::kMkvFilter, "Matroska Files (*.mkv)"},
    {textnum::kMp4Filter, "MP4 Files (*.mp4)"},
    {textnum::kFormatLabel, "파일 형식"},
    {textnum::kCaptureRateLabel, "캡처 프레임율"},
    {textnum::kPreviewRateLabel, "미리보기"},
    {textnum::kFormatAvi, "AVI (MJPEG)"},
    {textnum::kFormatMkv, "MKV (FFV1 무손실, 보관용)"},
    {textnum::kFormatMp4, "MP4 (H.264)"},
    {textnum::kRateFull, "전체 (카드 그대로)"},

    // The box of recordings mended at start.
    {textnum::kMendCaption, "녹화 파일 복구"},
    {textnum::kMendIntro, "VondraTV가 지난번 캡처 도중에 끝났습니다. 끝나지 않은 캡처 파일:"},
    {textnum::kMendAvi, "%s\n색인과 길이를 다시 만들었습니다 (%lld 프레임)."},
    {textnum::kMendBeside, "%s\n고친 파일을 옆에 만들었습니다: %s\n(원래 파일은 그대로 있습니다)"},
    {textnum::kMendFine, "%s\n조각 단위로 기록되어 그대로 재생됩니다."},
    {textnum::kMendFailed, "%s\n고치지 못했습니다: %s"},

    // The About dialog (100): caption, the product line, the second line, OK.
    {textnum::DialogCaption(100), "VondraTuner 정보"},
    {textnum::DialogControl(100, -1, 1), "VondraTuner for Win2000 버전 1.0"},
    {textnum::DialogControl(100, -1, 2), "X11 데스크톱용 TV 수신 프로그램"},
    {textnum::DialogControl(100, 1, 3), "확인"},

    // The capture settings dialog (102), its controls in creation order: 1 start, 2 cancel,
    // group, 1000 file, 1001 file button, group, 1002 seconds, 1003 spin, group, 1007 limit
    // box, 1011 free space, "MB".
    {textnum::DialogCaption(102), "캡처설정"},
    {textnum::DialogControl(102, 1, 0), "캡처 시작"},
    {textnum::DialogControl(102, 2, 1), "취소"},
    {textnum::DialogControl(102, -1, 2), "캡처 파일"},
    {textnum::DialogControl(102, 1001, 4), "파일명설정"},
    {textnum::DialogControl(102, -1, 5), "캡처 시간 제한 설정(초)"},
    {textnum::DialogControl(102, -1, 8), "사용 가능한 하드 디스크 용량"},
    {textnum::DialogControl(102, 1007, 9), "캡처 시간 제한 사용"},
    {textnum::DialogControl(102, -1, 11), "MB"},

    // The capture progress dialog (138): 1 stop, group, 1010 state, 1012 elapsed time.
    {textnum::DialogCaption(138), "캡처상황"},
    {textnum::DialogControl(138, 1, 0), "캡처종료"},
    {textnum::DialogControl(138, 1010, 2), "캡처 진행 중..."},
};

} // namespace tunerres
