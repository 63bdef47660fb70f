// The device model: elements, objects, memory images, sub-channels, the element list,
// identifiers and routes.
#pragma once

#include "model/Element.h"
#include "model/ElementList.h"
#include "model/Memory.h"
#include "model/Object.h"
#include "model/Place.h"
#include "model/Route.h"
#include "model/SubChannel.h"
#include "model/TreeItem.h"
#include "model/LinkRecord.h"
