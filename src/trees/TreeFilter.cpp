/*
 * Decides whether a channel passes a tree's filter. The settings given to the constructor and the
 * channel's own configuration are tested first; the user's choices can only narrow that result,
 * and only while Enabled is set. Clear resets the user's choices and leaves the constructor's
 * settings alone.
 */
#include "trees/TreeFilter.h"

#include "model/AppSetup.h"
#include "model/Element.h"
#include "model/Object.h"

TZRF8TreeFilter::TZRF8TreeFilter(int32_t nArrayIdent, bool nInputs, bool nOutputs, bool nDisableObjects)
    : ArrayIdent(nArrayIdent), Inputs(nInputs), Outputs(nOutputs), DisableObjects(nDisableObjects)
{
    Clear();
}

void TZRF8TreeFilter::Clear()
{
    Enabled = false;
    WithPlaceEnabled = false;
    WithoutPlaceEnabled = false;
    DevicegroupEnabled = false;
    FCEnabled = false;
    ObjectTypeEnabled = false;
    PlaceID = 0;
    PlaceMask = 0;
    GroupsMask = 0;
    DeviceGroup.fill(0);
    FC.fill(0);
    ObjectType.fill(0);
}

int32_t TZRF8TreeFilter::FCIndex(const TZRF8Element *e)
{
    if (!e)
        return -1;
    const uint32_t fc = uint32_t(e->GetFC(0xFF8000));
    // Maps a family to 0 to 511: bits 16 to 23 give the base and bit 15 adds 256, so 0x8C0000
    // gives 140 and 0x8C8000 gives 396.
    return int32_t((fc >> 16) & 0xFF) + ((fc & 0x8000) ? 256 : 0);
}

bool TZRF8TreeFilter::ViewFilterPass(const TZRF8Object *AObj) const
{
    if (!AObj || !AObj->Parent)
        return false;
    auto *obj = const_cast<TZRF8Object *>(AObj);
    TZRF8Element *e = obj->Parent;
    const TBytes &cfg = obj->MemConfig;

    // Kind of channel, from the fixed part.
    bool pass = false;
    if (Inputs && Outputs) {
        pass = true;
    } else if (Inputs) {
        if (e->DejTyp(obj, false) != -1) {
            // Both bits are required; with them set, even a channel of a family excluded below
            // passes.
            if (cfg.size() >= 2 && (cfg[1] & 0x90) == 0x90) {
                pass = true;
            } else {
                const uint32_t fc = uint32_t(e->GetFC(0xFF8000));
                const bool excluded = fc == 0x8C0000 || fc == 0x8D0000 || (fc >= 0x940000 && fc <= 0x970000);
                pass = !excluded && obj->ObjType >= 64;
            }
        }
    } else if (Outputs) {
        pass = e->OutputLinkAble(obj, 0) >= -7;
    }
    if (pass)
        pass = obj->ParentIsInArray(ArrayIdent);
    // A configuration shorter than two bytes skips this test and keeps its result, whereas the
    // 0xE00000 test below rejects it.
    if (pass && !DisableObjects && cfg.size() >= 2) {
        switch (cfg[0]) {
        case 4:
        case 15:
        case 19:
        case 20:
        case 24:
        case 25:
        case 67:
        case 83:
            pass = obj->IsObjConfigSet(0x80, 0x80);
            break;
        case 8:
            pass = IsDbgFcnEnabled();
            break;
        default:
            break;
        }
    }
    if (pass && uint32_t(e->GetFC(0xFF0000)) == 0xE00000 && (obj->ObjType == 92 || obj->Index >= 2))
        pass = cfg.size() >= 2 && (cfg[1] & 0x80);
    if (!pass || !Enabled)
        return pass;

    // User part.
    if (DevicegroupEnabled && !(DeviceGroup[e->DeviceGroup()] & 1))
        return false;
    if (FCEnabled) {
        const int32_t i = FCIndex(e);
        if (i < 0 || i >= int32_t(FC.size()) || !(FC[size_t(i)] & 1))
            return false;
    }
    if (ObjectTypeEnabled && (obj->ObjType < 0 || obj->ObjType > 255 || !(ObjectType[size_t(obj->ObjType)] & 1)))
        return false;
    // With neither place option set the channel passes here, before GroupsMask is looked at.
    if (!WithPlaceEnabled && !WithoutPlaceEnabled)
        return true;
    const uint32_t place = obj->TreeCachePlaceID;
    if ((place & 0xFFFFFF) == 0) {
        if (!WithoutPlaceEnabled)
            return false;
    } else if (!WithPlaceEnabled || (place & PlaceMask) != PlaceID) {
        // PlaceID may hold only bits inside PlaceMask. With mask 0xFF0000 and ID 0x020000, place
        // 0x020513 passes and 0x030513 fails.
        return false;
    }
    return GroupsMask == 0 || (GroupsMask & obj->TreeCacheGroups) != 0;
}
