// The video window on the machine's own capture devices, with the picture painted into
// widgets. Kept apart from the rest of the window so that tests that pass their own engine
// do not pull in the machine's drivers and their on-screen renderers.

#include "tuner/video/VideoWnd.h"

#include "platform/media/drivers/DriverTable.h"
#include "platform/media/render/WidgetVideoHost.h"
#include "tuner/engine/CaptureEngine.h"

CVideoWnd::CVideoWnd()
    : CVideoWnd([](std::unique_ptr<EngineHost> host) {
          return std::make_unique<CCaptureEngine>(
              std::move(host), SystemDeviceSet(std::make_shared<WidgetVideoHost>()));
      }) {}
