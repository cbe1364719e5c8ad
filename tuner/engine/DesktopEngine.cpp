// The engine over the machine's own devices, with the picture painted into widgets. Kept
// apart so that the engine's tests link without the widget renderer.

#include "tuner/engine/CaptureEngine.h"

#include "platform/media/drivers/DriverTable.h"
#include "platform/media/render/WidgetVideoHost.h"

CCaptureEngine::CCaptureEngine(QWidget* videoWnd)
    : CCaptureEngine(videoWnd, SystemDeviceSet(std::make_shared<WidgetVideoHost>())) {}
