#pragma once

// Everything a user of the media layer calls: statuses, objects and interfaces, media types,
// device enumeration and the DeviceSet that makes the objects.

#include "platform/media/api/DeviceEnumeration.h"
#include "platform/media/api/DeviceInterfaces.h"
#include "platform/media/api/DeviceSet.h"
#include "platform/media/api/FilterInterfaces.h"
#include "platform/media/api/GraphInterfaces.h"
#include "platform/media/core/MediaTypes.h"
#include "platform/media/core/Unknown.h"
