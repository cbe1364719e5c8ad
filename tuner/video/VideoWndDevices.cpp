// The video window on the machine's own capture devices. Kept apart from the rest of the
// window so that programs and tests that pass their own engine do not pull in the desktop
// device set and its on-screen renderers.

#include "tuner/video/VideoWnd.h"

#include "tuner/engine/CaptureEngine.h"

CVideoWnd::CVideoWnd()
    : CVideoWnd([](QWidget* wnd) { return std::make_unique<CCaptureEngine>(wnd); }) {}
