#pragma once

// libv4l2emu.so: an analogue TV capture card that exists only inside the process the library is
// preloaded into (LD_PRELOAD). Test machines have no /dev/video*, no kernel modules and no CUSE;
// the library answers the C library calls a V4L2 client makes on one path instead of the kernel.
//
// Environment (read once, at the first call that touches the device path):
//   V4L2EMU_PATH      the device path, default /dev/video-emu0.
//   V4L2EMU_STATIONS  video carrier frequencies in kHz that carry a station, comma separated;
//                     default 61250,181250,513250 (NTSC-M broadcast channels 3, 8 and 21). A tuned
//                     frequency within kStationToleranceKHz of a carrier shows that station.
//   V4L2EMU_FAMILY    the card: saa7134 (default), bttv or cx88 (Television, Composite1, S-Video;
//                     bttv without frame-rate control: G_PARM has no TIMEPERFRAME, S_PARM and
//                     ENUM_FRAMEINTERVALS answer ENOTTY; cx88 without NTSC-M-KR); saa7134-cos
//                     (Television, S-Video, "Composite over S-Video"); no-svideo (Television,
//                     Composite1); usbtv (Composite, S-Video; no tuner, no audio inputs); em28xx
//                     (Composite, S-Video, Television); stk1160 (Composite, S-Video; no tuner,
//                     no audio inputs; the 525-line and 625-line standards); hdmi (one input
//                     "Camera 1", no tuner, no audio inputs and no standards at all). The
//                     picture control ranges and defaults are the chip family's (kFamilies in
//                     EmuControls.cpp). Each input shows the tuner's picture, the camera feed or
//                     nothing (see EmuConfig.cpp). Standards and detection by family: see
//                     "Standards" below.
//   V4L2EMU_SOURCE_STD the standard the camera feed (composite) is sent in, by the kernel's name
//                     with '_' or '-' and any case (PAL_BG, PAL-I, SECAM_L, SECAM_DK, NTSC_M,
//                     PAL_M, PAL_Nc, NTSC for the NTSC set, ...); UNKNOWN for a source no card
//                     can tell and every standard shows. Default: NTSC (the card's NTSC ones).
//   V4L2EMU_STD_LOG   a file each VIDIOC_S_STD that succeeds appends one line to, in any
//                     process: the kernel's name of the standard set ("SECAM-L", "NTSC-M-KR",
//                     "PAL-BG"; the bits in hex for a set without a name), a space, the bits as
//                     0x%08llx.
//   V4L2EMU_FORMAT    yuyv (default), uyvy, bgr24 or rgb24: the one pixel format the card has.
//   V4L2EMU_TUNER_LOW 1: the tuner has V4L2_TUNER_CAP_LOW and counts in 62.5 Hz units.
//   V4L2EMU_STATE     the file holding the state every process opening the path shares (input,
//                     sound input, frequency, standard, controls), default
//                     /dev/shm/v4l2emu-<uid>-<hash of the path>. It starts afresh when no earlier
//                     process using it is alive.
//   V4L2EMU_LOCK_MS   tuner lock delay after a frequency change, default 100. Until it has passed
//                     VIDIOC_G_TUNER reports signal 0 and the picture is snow; after it, 0xffff on
//                     a station and 0 elsewhere.
//   V4L2EMU_PATH_FILE 1: the card is plugged in while a real file exists at V4L2EMU_PATH, so a
//                     test can pull it out of a program it started and plug it back in from its
//                     own process: removing the file unplugs the card (as v4l2emu_unplug does,
//                     seen by a thread of the library that watches the file's folder), creating
//                     it again plugs it back in. The card then comes back as one just plugged in
//                     does: input 0, tuned to the first station, controls at their defaults.
//                     The file's folder sees the comings and goings as a real /dev does.
//
// The card: driver "v4l2emu", card "Vondra Emulated TV Card", bus_info "platform:v4l2emu";
// capabilities VIDEO_CAPTURE | TUNER | AUDIO | READWRITE | STREAMING | EXT_PIX_FORMAT |
// DEVICE_CAPS (TUNER and AUDIO as the family has them). The default inputs: 0 "Television" (tuner
// 0, audio input 0), 1 "Composite1" (a camera feed: colour bars with the moving box and no
// digits, always with signal), 2 "S-Video" (no signal: a black picture, V4L2_IN_ST_NO_SIGNAL).
// Audio inputs 0 "Television" and 1 "Line In". One format, V4L2_FIELD_INTERLACED, of the
// standard's size: 640x480 at 1001/30000 s a frame under a 525-line standard (and on a card
// without standards), 720x576 at 1/25 s under a 625-line one; S_FMT and TRY_FMT answer that size
// whatever was asked. Controls: brightness, contrast,
// saturation, hue (family ranges) and audio mute. Ioctl requests count by their low 32 bits, as
// the kernel's do.
//
// Picture (rows from the top): rows [0, kBarsHeight) are the seven 75 % bars in the order white,
// yellow, cyan, green, magenta, red, blue, each kBarWidth wide (the last one takes the rest);
// below them a black band with the station's carrier frequency in kHz drawn as white digits and a
// white box that moves kBoxStep pixels to the right every frame (BoxLeft below). The picture's
// two fields are half a frame apart in time, as a camera's are: the bottom field (odd rows) is
// the older, as V4L2_FIELD_INTERLACED has it for NTSC, and on the top field (even rows) the box
// is kBoxStep / 2 further on, so the woven frame combs on the box's edges unless deinterlaced.
//
// Standards. VIDIOC_ENUMSTD lists the family's standards as the kernel does, in its table's order
// and by its names ("NTSC", "NTSC-M", ..., "PAL", "PAL-BG", "PAL-B", ..., "SECAM", ...; the sets
// NTSC, PAL and SECAM first, then each member): every standard on saa7134, saa7134-cos, bttv
// and em28xx; cx88 and no-svideo without NTSC-M-KR, PAL-H and SECAM-Lc; usbtv the 525-line
// ones, PAL, PAL-Nc and SECAM; stk1160 the 525-line and 625-line ones; hdmi none (the four
// standard ioctls answer ENOTTY and no input has V4L2_IN_CAP_STD). A card starts in NTSC-M.
// VIDIOC_S_STD sets the geometry too; a standard other than the one set answers EBUSY while any
// process's buffer queue holds buffers (as em28xx, stk1160 and cx231xx do while streaming).
// VIDIOC_QUERYSTD answers on the camera feed V4L2EMU_SOURCE_STD (saa7134, saa7134-cos, em28xx,
// stk1160), only its line rate as V4L2_STD_525_60 or V4L2_STD_625_50 (bttv), or ENOTTY (cx88,
// no-svideo, usbtv, hdmi); on the tuner the standard set while a station is tuned; V4L2_STD_UNKNOWN
// without a signal (S-video, the tuner between stations). The camera feed shows what a decoder in
// the wrong standard makes of it: in full when the set standard shares the source's lines and
// colour system; without colour (chroma at 128 throughout) when only the lines agree; without
// colour and rolling up kRollStep rows a frame when the line counts differ. The tuner's stations
// always show in full.
//
// A tuned frequency without a
// station shows snow (random luma, neutral chroma). Brightness, contrast, saturation and hue
// adjust the bars and band (Y' = (Y - 16) * contrast + 16 + brightness; chroma rotated by hue and
// scaled by saturation); the defaults leave the picture exactly as above.
//
// Mechanics. Every open of the path gives a real descriptor: an eventfd, so poll, ppoll, select,
// epoll, fcntl(F_GETFL/F_SETFL) and close work on it natively. Raw syscall(SYS_ioctl, ...) and
// its kin (SYS_read, SYS_mmap, SYS_close, SYS_open, SYS_openat), which libv4l2 uses, reach the
// card as the C library's calls do. The eventfd is signalled while a
// VIDIOC_DQBUF or read() would not block (a frame is done, or the descriptor does not stream). dup,
// dup2, dup3 and fcntl(F_DUPFD*) copies share the open handle, as copies of a kernel file do.
// Buffers live in one memfd; mmap of the emulated descriptor maps that memfd, so munmap, fork and
// orphaned buffers behave as real mappings and need no interception. A thread per streaming card
// fills the oldest queued buffer at each frame time. Calls on any other descriptor or path go
// straight to the C library (dlsym(RTLD_NEXT)).
//
// Unplugging. A test makes the card vanish as a pulled USB device does, and come back, with
//   extern "C" void v4l2emu_unplug(void);  extern "C" void v4l2emu_replug(void);
// exported by the library; a preloaded test finds them with dlsym(RTLD_DEFAULT, kUnplugSymbol).
// Once unplugged, every descriptor open on the card is dead for good: ioctl and read() fail
// with ENODEV, mmap with ENODEV, poll and ppoll report POLLERR | POLLHUP (the eventfd is
// signalled, so a poll or ppoll already waiting for POLLIN wakes and reports them too; one that
// waits for POLLPRI alone sleeps on), a blocked VIDIOC_DQBUF, VIDIOC_DQEVENT or read() returns
// ENODEV; streaming stops. close() still works. The path is gone: open() and stat() of
// it (and of its sysfs uevent file) fail with ENOENT. After v4l2emu_replug() the path opens
// again, with the tuner and controls as they were; descriptors from before stay dead.
//
// A refused size. After v4l2emu_refuse_size() the card lists only 320x240 among its frame
// sizes (VIDIOC_ENUM_FRAMESIZES) while VIDIOC_G_FMT still reports 640x480, so a client that
// asks for the reported size cannot negotiate a format; v4l2emu_accept_size() ends it.
//
// Sanitizers: the library is always built without sanitizer flags so it can be preloaded into
// programs that are not ours (v4l2-compliance, gst-launch-1.0). In an AddressSanitizer build the
// tests put the sanitizer runtime first in LD_PRELOAD when they start a process that carries
// ASan-instrumented code; the external programs carry none, so they get only this library.
//
// Deliberately left out (each returns ENOTTY or EINVAL as a card without the feature does):
// USERPTR and DMABUF memory, VIDIOC_EXPBUF, cropping and selection (G/S_SELECTION, CROPCAP),
// VBI, overlay, the radio, frequency bands and hardware seek, sizes and frame rates other than
// the standard's, debug registers, request API, sound (V4L2 has none; an ALSA device
// of the card is not emulated), and sysfs beyond the device's uevent file and its
// /sys/class/video4linux/<name>/ entries (name, dev, index, uevent, the device link; opendir
// of the class directory lists the one name, realpath of an entry gives a place under
// /sys/devices/platform/v4l2emu).
//
// fork(): the library holds its locks across fork (pthread_atfork), so a child never inherits a
// lock held by a thread it lacks. A child's descriptors of the card stay the parent's open files:
// closing them in the child lets nothing go.
// v4l2-compliance passes with no failures; see tests/support/v4l2emu/tests.

namespace v4l2emu {

constexpr const char* kDefaultPath = "/dev/video-emu0";
constexpr const char* kCardName = "Vondra Emulated TV Card";
constexpr unsigned kDefaultStationsKHz[] = {61250, 181250, 513250};
constexpr unsigned kStationToleranceKHz = 1000;
constexpr unsigned kDefaultLockMs = 100;

// The library's exported controls (see "Unplugging" and "A refused size" above), each a
// void(void) function.
constexpr const char* kUnplugSymbol = "v4l2emu_unplug";
constexpr const char* kReplugSymbol = "v4l2emu_replug";
constexpr const char* kRefuseSizeSymbol = "v4l2emu_refuse_size";
constexpr const char* kAcceptSizeSymbol = "v4l2emu_accept_size";

// The character device the path claims to be; /sys/dev/char/81:<kMinor>/uevent names it.
constexpr unsigned kMajor = 81;
constexpr unsigned kMinor = 250;

// The picture of the 525-line standards (and of a card without standards).
constexpr unsigned kWidth = 640;
constexpr unsigned kHeight = 480;
constexpr unsigned kBytesPerLine = kWidth * 2;
constexpr unsigned kSizeImage = kBytesPerLine * kHeight;
// The picture of the 625-line standards, at 25 frames a second.
constexpr unsigned k625Width = 720;
constexpr unsigned k625Height = 576;
constexpr unsigned k625SizeImage = k625Width * 2 * k625Height;
// A picture decoded with the wrong line count rolls up by this many rows a frame.
constexpr unsigned kRollStep = 24;

// Picture layout in pixels.
constexpr unsigned kBarsHeight = 320;
constexpr unsigned kBarWidth = kWidth / 7; // 91; the seventh bar runs to the right edge
                                           // (102 in the 625-line picture: width / 7)
constexpr unsigned kDigitTop = 344;        // digits: 3x5 cells of kDigitScale pixels
constexpr unsigned kDigitLeft = 32;
constexpr unsigned kDigitScale = 8;
constexpr unsigned kBoxTop = 408;
constexpr unsigned kBoxSize = 48;
constexpr unsigned kBoxStep = 8;
static_assert(kBoxStep % 4 == 0, "half a step must not split a YUYV pair");

// The moving box's left edge in frame `sequence` (counted from the stream's start), in the
// field `field` of it: 0 the older field (the bottom one, odd rows), 1 the newer one (even rows),
// half a step further on. The box wraps to the left edge before it leaves the picture.
constexpr unsigned BoxLeft(unsigned long long sequence, unsigned field, unsigned width = kWidth) {
    return unsigned((sequence * 2 + field) * (kBoxStep / 2) % (width - kBoxSize));
}

struct Yuv {
    unsigned char y, u, v;
};
// The bars at default controls, left to right (ITU-R BT.601, 75 % amplitude).
constexpr Yuv kBars[7] = {
    {180, 128, 128}, // white
    {162, 44, 142},  // yellow
    {131, 156, 44},  // cyan
    {112, 72, 58},   // green
    {84, 184, 198},  // magenta
    {65, 100, 212},  // red
    {35, 212, 114},  // blue
};
constexpr Yuv kBlack = {16, 128, 128};
constexpr Yuv kWhite = {235, 128, 128};

} // namespace v4l2emu
