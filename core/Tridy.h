// The device model: elements, objects, memory images, sub-channels, the element list,
// identifiers and routes.
#pragma once

#include "core/Tridy_Element.h"
#include "core/Tridy_Elements.h"
#include "core/Tridy_Mem.h"
#include "core/Tridy_Object.h"
#include "core/Tridy_Place.h"
#include "core/Tridy_Route.h"
#include "core/Tridy_SensPanel.h"
#include "core/Tridy_SubChannel.h"
#include "core/Tridy_TreeItem.h"
#include "core/Tridy_TxRec.h"
