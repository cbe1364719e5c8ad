#pragma once

// Everything a user of the media layer calls: statuses, objects and interfaces, media types,
// device enumeration and the DeviceSet that makes the objects.

#include "platform/media/DeviceEnumeration.h"
#include "platform/media/DeviceInterfaces.h"
#include "platform/media/DeviceSet.h"
#include "platform/media/FilterInterfaces.h"
#include "platform/media/GraphInterfaces.h"
#include "platform/media/MediaTypes.h"
#include "platform/media/Unknown.h"
