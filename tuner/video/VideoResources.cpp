/*
 * Wrappers that hand a numeric resource id, cast to UINT, to the tuner resource loader.
 */
#include "tuner/video/VideoResources.h"

#include "tuner/resources/TunerResources.h"

namespace videores {

QString String(int id) {
    return tunerres::LoadString(static_cast<UINT>(id));
}

QImage Bitmap(int id) {
    return tunerres::LoadBitmap(static_cast<UINT>(id));
}

} // namespace videores
