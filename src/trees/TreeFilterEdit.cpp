/*
 * Keeps a working copy of a tree filter's user part while it is edited. Load renews the present
 * marks in the filter's tables and copies its choices out, the setters and Clear change only the
 * copy, and Apply writes the copy back and derives the filter's switches and masks from it. Edits
 * that are not applied leave the filter's choices alone, though Load has already rewritten bit 7
 * of its tables. The place setters depend on each other: the place must be on before a section, a
 * section before a floor, a floor before a room.
 */
#include "trees/TreeFilterEdit.h"

#include "base/LanguageTexts.h"
#include "model/Element.h"
#include "model/Object.h"
#include "trees/TreeFilter.h"

#include <algorithm>

namespace {
QString Hex2(int v) { return QStringLiteral("%1").arg(v & 0xFF, 2, 16, QLatin1Char('0')).toUpper(); }
} // namespace

void TTreeFilterEdit::Load(TZRF8TreeFilter *filter, TZRF8Element *first)
{
    FCItems.clear();
    ObjTypeItems.clear();
    DeviceGroups.fill(false);
    WithoutPlace = false;
    EditPlace = TZRF8Place{};
    if (!filter)
        return;
    // The old marks go first, or a type whose last device has left the project would still be
    // listed.
    for (uint32_t &w : filter->FC)
        w &= ~0x80u;
    for (uint32_t &w : filter->ObjectType)
        w &= ~0x80u;
    for (TZRF8Element *e = first; e; e = e->Dalsi()) {
        const int32_t fc = TZRF8TreeFilter::FCIndex(e);
        if (fc >= 0 && fc < 512)
            filter->FC[size_t(fc)] |= 0x80;
        for (TZRF8Object *lists : {e->Objects, e->VirtObjects})
            for (TZRF8Object *o = lists; o; o = o->Dalsi)
                if (o->ObjType >= 0 && o->ObjType < 256)
                    filter->ObjectType[size_t(o->ObjType)] |= 0x80;
    }
    // Walking the table by index gives the ascending order of the lists. Only marked types are
    // listed, whether chosen or not.
    for (int j = 0; j < 512; ++j)
        if (filter->FC[size_t(j)] & 0x80)
            FCItems.push_back({j, (filter->FC[size_t(j)] & 1) != 0});
    for (int j = 0; j < 256; ++j)
        if (filter->ObjectType[size_t(j)] & 0x80)
            ObjTypeItems.push_back({j, (filter->ObjectType[size_t(j)] & 1) != 0});
    for (size_t i = 0; i < DeviceGroups.size(); ++i)
        DeviceGroups[i] = (filter->DeviceGroup[i] & 1) != 0;

    WithoutPlace = filter->WithoutPlaceEnabled;
    // A stored section, floor, room or group also turns the place on. The setters ignore calls
    // while it is off, so such values could not be edited otherwise.
    EditPlace.Enabled =
        filter->WithPlaceEnabled || filter->Section() || filter->Floor() || filter->Room() || filter->GroupsMask != 0;
    EditPlace.Section = int32_t(filter->Section());
    EditPlace.Floor = int32_t(filter->Floor());
    // The room byte holds the number in its low seven bits and the cabinet in bit 7: 0x85 is
    // cabinet 5.
    EditPlace.Room = int32_t(filter->Room() & 0x7F);
    EditPlace.Cabinet = (filter->Room() & 0x80) != 0;
    // The default groups take the low byte and the user groups start at bit 8: 0x0302 gives
    // DefGroup 2 and UserGroup 3.
    EditPlace.DefGroup = uint8_t(filter->GroupsMask & 0xFF);
    EditPlace.UserGroup = uint16_t(filter->GroupsMask >> 8);
}

void TTreeFilterEdit::Apply(TZRF8TreeFilter &f) const
{
    f.Enabled = false;
    f.DevicegroupEnabled = false;
    for (size_t i = 0; i < DeviceGroups.size(); ++i) {
        if (DeviceGroups[i]) {
            f.DeviceGroup[i] |= 1;
            f.DevicegroupEnabled = true;
        } else {
            f.DeviceGroup[i] &= ~1u;
        }
    }
    f.FCEnabled = false;
    // All pass bits are cleared before the checked ones are set, so a type chosen earlier but no
    // longer listed loses its choice here. The present marks in bit 7 stay.
    for (uint32_t &w : f.FC)
        w &= ~1u;
    for (const TItem &it : FCItems)
        if (it.checked && it.index >= 0 && it.index < 512) {
            f.FC[size_t(it.index)] |= 1;
            f.FCEnabled = true;
        }
    f.ObjectTypeEnabled = false;
    for (uint32_t &w : f.ObjectType)
        w &= ~1u;
    for (const TItem &it : ObjTypeItems)
        if (it.checked && it.index >= 0 && it.index < 256) {
            f.ObjectType[size_t(it.index)] |= 1;
            f.ObjectTypeEnabled = true;
        }
    f.Enabled = f.DevicegroupEnabled || f.FCEnabled || f.ObjectTypeEnabled;
    f.WithoutPlaceEnabled = WithoutPlace;
    f.WithPlaceEnabled = EditPlace.Enabled;
    f.Enabled = f.Enabled || f.WithoutPlaceEnabled || f.WithPlaceEnabled;
    // Section 2, floor 3 and cabinet 5 pack to 0x020385, the layout that Load takes apart.
    f.PlaceID = uint32_t(EditPlace.Section & 0xFF) * 0x10000u + uint32_t(EditPlace.Floor & 0xFF) * 0x100u +
                uint32_t(EditPlace.Room & 0x7F) + (EditPlace.Cabinet ? 0x80u : 0u);
    // The mask spans the lowest level that is set and those above it: 0x020300 gives 0xFFFF00,
    // leaving the room byte out. A ticked cabinet with number 0 still makes the room byte 0x80 and
    // so gets the full mask.
    if (f.PlaceID & 0xFF)
        f.PlaceMask = 0xFFFFFF;
    else if (f.PlaceID & 0xFF00)
        f.PlaceMask = 0xFFFF00;
    else if (f.PlaceID & 0xFF0000)
        f.PlaceMask = 0xFF0000;
    else
        f.PlaceMask = 0;
    f.GroupsMask = uint32_t(EditPlace.DefGroup) + uint32_t(EditPlace.UserGroup) * 0x100u;
}

// Switching off drops the groups along with the place. A section or group left behind would turn
// the place on again at the next Load.
void TTreeFilterEdit::SetWithPlace(bool on)
{
    if (on)
        EditPlace.Enabled = true;
    else
        EditPlace = TZRF8Place{};
}

void TTreeFilterEdit::SetSection(int section)
{
    if (!EditPlace.Enabled)
        return;
    section = std::clamp(section, 0, 255);
    // A floor and room belong to one section, so they are reset only when the number really
    // changes. The comparison follows the clamping: 300 on top of section 255 keeps the floor.
    if (section != EditPlace.Section) {
        EditPlace.Floor = 0;
        EditPlace.Room = 0;
    }
    EditPlace.Section = section;
}

void TTreeFilterEdit::SetFloor(int floor)
{
    if (!EditPlace.Enabled || EditPlace.Section == 0)
        return;
    floor = std::clamp(floor, 0, 255);
    if (floor != EditPlace.Floor)
        EditPlace.Room = 0;
    EditPlace.Floor = floor;
}

void TTreeFilterEdit::SetRoom(int room)
{
    // The number stops at 127 because bit 7 of the packed byte is the cabinet flag.
    if (!EditPlace.Enabled || EditPlace.Section == 0 || EditPlace.Floor == 0)
        return;
    EditPlace.Room = std::clamp(room, 0, 127);
}

void TTreeFilterEdit::SetCabinet(bool cabinet)
{
    // Setting the same kind again returns early, so the number already entered is kept.
    if (!EditPlace.Enabled || cabinet == EditPlace.Cabinet)
        return;
    EditPlace.Cabinet = cabinet;
    EditPlace.Room = 0;
}

void TTreeFilterEdit::SetGroups(uint8_t defGroups, uint16_t userGroups)
{
    if (!EditPlace.Enabled)
        return;
    EditPlace.DefGroup = defGroups;
    EditPlace.UserGroup = userGroups;
}

// The bits combine: 12 clears the device groups and the place part. List items stay listed and are
// only unchecked.
void TTreeFilterEdit::Clear(int tagBits)
{
    if (tagBits & 1)
        for (TItem &it : FCItems)
            it.checked = false;
    if (tagBits & 2)
        for (TItem &it : ObjTypeItems)
            it.checked = false;
    if (tagBits & 4)
        DeviceGroups.fill(false);
    if (tagBits & 8) {
        WithoutPlace = false;
        EditPlace = TZRF8Place{};
    }
}

bool TTreeFilterEdit::ClearEnabled() const
{
    auto any = [](const std::vector<TItem> &v) {
        return std::any_of(v.begin(), v.end(), [](const TItem &i) { return i.checked; });
    };
    // EditPlace.Enabled speaks for section, floor, room and groups too, as the setters accept none
    // of them while it is off.
    return any(FCItems) || any(ObjTypeItems) ||
           std::find(DeviceGroups.begin(), DeviceGroups.end(), true) != DeviceGroups.end() || WithoutPlace ||
           EditPlace.Enabled;
}

QString TTreeFilterEdit::FCItemText(int index)
{
    // An index from 256 up shows its low byte followed by 8: 0x11A becomes 1A8 and is looked up as
    // FC1A8. Without a language text the code itself is shown, as (1A8).
    const QString hex = Hex2(index & 0xFF) + (index >= 256 ? QStringLiteral("8") : QString());
    const QString t = LngText(QStringLiteral("FC") + hex);
    return t == QLatin1String("???") ? QLatin1Char('(') + hex + QLatin1Char(')') : t;
}

QString TTreeFilterEdit::ObjTypeItemText(int type)
{
    const QString t = LngTextDef(QStringLiteral("OBJType") + Hex2(type), QString());
    return t.isEmpty() ? Hex2(type) : t;
}
