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
//   V4L2EMU_FAMILY    bttv, saa7134 (default) or cx88: the picture control ranges and defaults of
//                     that card family (see kFamilies in EmuControls.cpp).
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
// DEVICE_CAPS. Inputs: 0 "Television" (tuner 0, audio input 0), 1 "Composite1" (a camera feed:
// colour bars with the moving box and no digits, always with signal), 2 "S-Video" (no signal: a
// black picture, V4L2_IN_ST_NO_SIGNAL). Audio inputs 0 "Television" and 1 "Line In". One standard,
// NTSC-M; one format, 640x480 YUYV, V4L2_FIELD_INTERLACED, 1001/30000 s a frame. Controls:
// brightness, contrast, saturation, hue (family ranges) and audio mute.
//
// Picture (rows from the top): rows [0, kBarsHeight) are the seven 75 % bars in the order white,
// yellow, cyan, green, magenta, red, blue, each kBarWidth wide (the last one takes the rest);
// below them a black band with the station's carrier frequency in kHz drawn as white digits and a
// white box that moves kBoxStep pixels to the right every frame (BoxLeft below). The picture's
// two fields are half a frame apart in time, as a camera's are: the bottom field (odd rows) is
// the older, as V4L2_FIELD_INTERLACED has it for NTSC, and on the top field (even rows) the box
// is kBoxStep / 2 further on, so the woven frame combs on the box's edges unless deinterlaced.
// A tuned frequency without a
// station shows snow (random luma, neutral chroma). Brightness, contrast, saturation and hue
// adjust the bars and band (Y' = (Y - 16) * contrast + 16 + brightness; chroma rotated by hue and
// scaled by saturation); the defaults leave the picture exactly as above.
//
// Mechanics. Every open of the path gives a real descriptor: an eventfd, so poll, ppoll, select,
// epoll, fcntl(F_GETFL/F_SETFL) and close work on it natively. The eventfd is signalled while a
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
// Sanitizers: the library is always built without sanitizer flags so it can be preloaded into
// programs that are not ours (v4l2-compliance, gst-launch-1.0). In an AddressSanitizer build the
// tests put the sanitizer runtime first in LD_PRELOAD when they start a process that carries
// ASan-instrumented code; the external programs carry none, so they get only this library.
//
// Deliberately left out (each returns ENOTTY or EINVAL as a card without the feature does):
// USERPTR and DMABUF memory, VIDIOC_EXPBUF, cropping and selection (G/S_SELECTION, CROPCAP),
// VBI, overlay, the radio, frequency bands and hardware seek, PAL/SECAM, other sizes and pixel
// formats, frame rates other than the standard's, debug registers, request API, sound (V4L2 has
// none; an ALSA device of the card is not emulated), and sysfs beyond the device's uevent file.
// v4l2-compliance passes with no failures; see tests/support/v4l2emu/tests.

namespace v4l2emu {

constexpr const char* kDefaultPath = "/dev/video-emu0";
constexpr unsigned kDefaultStationsKHz[] = {61250, 181250, 513250};
constexpr unsigned kStationToleranceKHz = 1000;
constexpr unsigned kDefaultLockMs = 100;

// The library's exported controls (see "Unplugging" above), each a void(void) function.
constexpr const char* kUnplugSymbol = "v4l2emu_unplug";
constexpr const char* kReplugSymbol = "v4l2emu_replug";

// The character device the path claims to be; /sys/dev/char/81:<kMinor>/uevent names it.
constexpr unsigned kMajor = 81;
constexpr unsigned kMinor = 250;

constexpr unsigned kWidth = 640;
constexpr unsigned kHeight = 480;
constexpr unsigned kBytesPerLine = kWidth * 2;
constexpr unsigned kSizeImage = kBytesPerLine * kHeight;

// Picture layout in pixels.
constexpr unsigned kBarsHeight = 320;
constexpr unsigned kBarWidth = kWidth / 7; // 91; the seventh bar runs to the right edge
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
constexpr unsigned BoxLeft(unsigned long long sequence, unsigned field) {
    return unsigned((sequence * 2 + field) * (kBoxStep / 2) % (kWidth - kBoxSize));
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
