#pragma once

// The receiver's numbers and texts in one place: messages, command ids, resource numbers,
// window titles, the tray menu and the message texts, exactly as the program shows them
// without a language module. Each text a user reads has a number (common/TextNumbers.h) by
// which a language module replaces it: kRemoteTexts below, and the tray menu's items by their
// command ids.

#include "common/TextNumbers.h"
#include "platform/base/Win32Types.h"

// From the reader thread to the frame: wParam the virtual key (0 for a byte outside the code
// table), lParam 0.
constexpr UINT WM_REMOTE_KEY = 0x2B10;
// From the tray icon to the frame: wParam the icon id (128), lParam the mouse message.
constexpr UINT WM_TRAY_NOTIFY = WM_USER + 100;

constexpr UINT ID_SHOW_VERSION = 32771;
constexpr UINT ID_QUIT = 32772;
constexpr UINT ID_PORT_COM1 = 32779;
constexpr UINT ID_PORT_COM2 = 32780;
constexpr UINT ID_START_WITH_DESKTOP = 32781;

constexpr int IDR_MAINFRAME = 128; // the tray icon and the tray menu
constexpr int IDD_ABOUTBOX = 100;  // the About box, 200 x 64 dialog units
constexpr int IDB_ABOUT = 130;     // its picture, 350 x 100 pixels
constexpr int kAboutWidthDlu = 200;
constexpr int kAboutHeightDlu = 64;

constexpr const char* kAppTitle = "Sigwake";          // caption of every message box
constexpr const char* kReceiverProgram = "Sigwake";   // the receiver's own executable
constexpr const char* kFrameTitle = "Vondra Sigwake"; // hidden frame; the single-instance mark
// The receiver's per-user local socket (platform/ui/UserChannel); the tuner's is in
// common/TunerCommand.h.
constexpr const char* kChannelName = "sigwake";
// The request that opens the running receiver's menu window ("Sigwake --menu").
constexpr const char* kMenuRequest = "menu";
constexpr const char* kTrayTip = "Vondra Tuner Remote Control";
// The tip's second line, after the port name and ": ": whether the receiver is attached.
constexpr const char* kReceiverAttached = "수신기 연결됨";
constexpr const char* kReceiverDetached = "수신기 연결 안 됨";
constexpr const char* kTunerTitle = "Vondra Tuner( WIN2000 )";
// The tuner program, started from the folder of the receiver's own executable.
constexpr const char* kTunerProgram = "VondraTV";
constexpr const char* kCannotRunTuner = "Can not Run VondraTuner";
// Followed directly by the port name ("COM1").
constexpr const char* kPortInitFailed = "통신 포트를  초기화 할 수 없습니다.: ";
// The port's device exists but this user may not open it: the device, then twice the group
// that may (the device's group, else dialout). Shown once per start.
constexpr const char* kPortDenied = "직렬 포트 %s 을(를) 열 권한이 없습니다.\n"
                                    "사용자를 %s 그룹에 추가하십시오: sudo adduser $USER %s\n"
                                    "(다시 로그인해야 적용됩니다)";
constexpr const char* kDefaultSerialGroup = "dialout";

// Tray menu 128: one pop-up. A submenu entry holds its items; a 0 id with no text is a separator.
struct RemoteMenuItem {
    UINT id;
    const char* text;
};
constexpr RemoteMenuItem kShowVersionItem = {ID_SHOW_VERSION, "프로그램 버전 보기\t"};
constexpr const char* kPortSubmenuText = "통신 포트 설정";
constexpr RemoteMenuItem kPortItems[] = {{ID_PORT_COM1, "COM1"}, {ID_PORT_COM2, "COM2"}};
// Checkable: whether the desktop session starts the receiver.
constexpr RemoteMenuItem kStartWithDesktopItem = {ID_START_WITH_DESKTOP, "바탕화면과 함께 시작"};
constexpr RemoteMenuItem kQuitItem = {ID_QUIT, "끝내기\t"};

// The texts shown by number, with the built-in text of each.
struct RemoteText {
    UINT number;
    const char* text;
};
constexpr RemoteText kRemoteTexts[] = {
    {textnum::kRemoteAppTitle, kAppTitle},
    {textnum::kRemoteTrayTip, kTrayTip},
    {textnum::kRemoteAttached, kReceiverAttached},
    {textnum::kRemoteDetached, kReceiverDetached},
    {textnum::kRemoteCannotRunTuner, kCannotRunTuner},
    {textnum::kRemotePortInitFailed, kPortInitFailed},
    {textnum::kRemotePortDenied, kPortDenied},
    {textnum::kRemoteMenuPorts, kPortSubmenuText},
};
