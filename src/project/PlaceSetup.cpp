/*
 * Holds the working copy of one device's or channel's place, label and device group while a user
 * edits them, and builds device names from a macro text. Open loads the copy from the element, the
 * setters change it and raise change flags, and Apply writes back the parts whose flag is set.
 * Places travel as packed words: the same section, floor and room layout serves the copy store,
 * the name generator and the filters of the place lists. The room for the label depends on whether
 * the place is enabled, so steps that can enable it cut the label afterwards. The copy store is
 * shared by all models, while macro changes go straight into the project's configuration.
 */
#include "project/PlaceSetup.h"

#include "base/LanguageTexts.h"
#include "model/Element.h"
#include "model/Object.h"
#include "project/ProjectFile.h"

#include <QStringList>

namespace {

// The copy store: place word (section << 16 | floor << 8 | room, 0x80 cabinet) and group word
// (column << 28 | row << 24 | default groups << 16 | user groups). Both 0: nothing stored, or
// a device without a place was copied.
uint32_t g_copyPlace = 0;
uint32_t g_copyGroups = 0;

QString Hex(uint32_t value, int digits) { return QStringLiteral("%1").arg(value, digits, 16, QChar('0')).toUpper(); }

QString WithoutK5(const QString &type) { return type.startsWith(QLatin1String("K5 ")) ? type.mid(3) : type; }

// Packs a place into one word. Section 2, floor 3, cabinet 5 gives 0x020385: the number takes
// seven bits and 0x80 tells a cabinet from a room. Each part is masked first, so an oversized
// number cannot spill into its neighbour.
uint32_t PlaceWord(const TZRF8Place &p)
{
    return uint32_t(p.Section & 0xFF) * 0x10000u + uint32_t(p.Floor & 0xFF) * 0x100u + uint32_t(p.Room & 0x7F) +
           (p.Cabinet ? 0x80u : 0u);
}

} // namespace

bool NameMacroValid(const QString &macro)
{
    for (qsizetype i = 0; i < macro.size(); ++i) {
        if (macro[i] != QLatin1Char('%'))
            continue;
        int dots = 0;
        // From here i walks over the macro itself and stops on its letter, which the loop's own
        // increment then skips. So in "%%" the second sign closes the macro and does not start a
        // new one.
        ++i;
        while (i < macro.size() && (macro[i].isDigit() || macro[i] == QLatin1Char('.'))) {
            if (macro[i] == QLatin1Char('.'))
                ++dots;
            ++i;
        }
        // The dots are counted per macro: "%1.2.3.4.5i" has four and passes, one more refuses the
        // whole text. Dots in plain text do not count.
        if (dots > 4)
            return false;
    }
    return true;
}

// Expands the macro text character by character. A refused text skips the loop and leaves out
// empty, so it ends in the same default name as an empty text or one whose macros all gave
// nothing.
QString GenerateDeviceName(const QString &macro, const TNameGenInput &in)
{
    const uint32_t P = in.PlaceID;
    // The name callbacks may be unset; the part is then empty and simply drops out of the name.
    auto groupName = [&] { return in.GroupName ? in.GroupName(in.Group) : QString(); };
    auto placeName = [&](uint32_t mask) { return in.PlaceName ? in.PlaceName(P, mask) : QString(); };
    const bool hasSection = (P & 0xFF0000) != 0, hasFloor = (P & 0xFF00) != 0, hasRoom = (P & 0x7F) != 0;

    QString out;
    if (NameMacroValid(macro)) {
        for (qsizetype i = 0; i < macro.size(); ++i) {
            const QChar c = macro[i];
            if (c != QLatin1Char('%')) {
                out += c;
                continue;
            }
            ++i;
            // Digits and "." after "%" are accepted and not used.
            while (i < macro.size() && (macro[i].isDigit() || macro[i] == QLatin1Char('.')))
                ++i;
            // A text that ends inside a macro, such as "Hall %2", has no letter to expand, so the
            // unfinished macro is dropped.
            if (i >= macro.size())
                break;
            switch (macro[i].unicode()) {
            case '%':
                out += QLatin1Char('%');
                break;
            case 'i':
                out += Hex(uint32_t(in.DeviceID) & 0xFFFFFF, 6);
                break;
            case 'I':
                // Splits the six digits after the first two: ID 0x123456 gives "12 3456", where
                // "%i" gives "123456".
                out += Hex((uint32_t(in.DeviceID) >> 16) & 0xFF, 2) + QLatin1Char(' ') +
                       Hex(uint32_t(in.DeviceID) & 0xFFFF, 4);
                break;
            case 't':
                out += in.TypeName;
                break;
            case 'T':
                out += WithoutK5(in.TypeName);
                break;
            case 'd':
                // Here group 0 counts as a group; "%D" below leaves it out. Both give nothing for
                // -1, no group chosen.
                if (in.Group >= 0)
                    out += groupName();
                break;
            case 'D':
                if (in.Group > 0)
                    out += groupName();
                break;
            case 's':
                if (hasSection)
                    out += placeName(0xFF0000);
                break;
            case 'f':
                // A floor number without a section, such as 0x000300, names no place and gives
                // nothing.
                if (P > 0x10000 && hasFloor)
                    out += placeName(0xFFFF00);
                break;
            case 'r':
                // The test takes in bit 0x80, so a cabinet counts here even with number 0, while
                // hasRoom looks at the number alone.
                if (P > 0x10100 && (P & 0xFF))
                    out += placeName(0xFFFFFF);
                break;
            case 'p':
                if (P >= 0x10000)
                    out += placeName((P & 0xFF) ? 0xFFFFFF : hasFloor ? 0xFFFF00 : 0xFF0000);
                break;
            default:
                out += QLatin1Char('?');
                break;
            }
        }
    }
    if (!out.isEmpty())
        return out;

    // The default name: group, section, floor, room or cabinet, and the type.
    auto append = [&out](const QString &part, const QString &sep) {
        if (part.isEmpty())
            return;
        if (!out.isEmpty())
            out += sep;
        out += part;
    };
    if (in.Group >= 0)
        append(groupName(), QStringLiteral(" "));
    if (hasSection) {
        append(placeName(0xFF0000), QStringLiteral(" "));
        if (hasFloor) {
            append(placeName(0xFFFF00), QStringLiteral(" "));
            if (hasRoom)
                append(placeName(0xFFFFFF), QStringLiteral(" "));
        }
    }
    append(WithoutK5(in.TypeName), QStringLiteral(" - "));
    return out;
}

// ---------------------------------------------------------------------------------------------

QString TPlaceSetupModel::PresetMacro(int preset)
{
    // Preset 0 falls to the default branch: its macro text is empty, which makes
    // GenerateDeviceName build the default name.
    switch (preset) {
    case 1:
        return QStringLiteral("%i - %t ");
    case 2:
        return QStringLiteral("%p");
    default:
        return QString();
    }
}

// Looked up anew on each call, so a model that was not given a project follows the main one. The
// callers check the result for null.
TZRF8ProjectFile *TPlaceSetupModel::project() const { return AProject ? AProject : TZRF8ProjectFile::GetMainProject(); }

void TPlaceSetupModel::Open(TZRF8ProjectFile *projectFile, TZRF8Element *element, TZRF8Object *object, bool dbgMode,
                            bool betaFcn)
{
    AProject = projectFile ? projectFile : TZRF8ProjectFile::GetMainProject();
    AllPlaces = dbgMode;
    GeneratorMacros = dbgMode || betaFcn;
    AObject = object;
    AElement = object ? object->Parent : element;
    EditPlace = TZRF8Place{};
    Label.clear();
    DeviceGroup = 0;
    if (AElement) {
        TZRF8Place *p = nullptr;
        if (AObject) {
            p = AElement->GetUmisteni(AObject->Index, true);
            // A channel without a record of its own is edited as its device.
            if (!p || !p->Channel) {
                // Dropping the object turns the whole model over to the device: LabelIndex becomes
                // -1, so the label is read from the device and Apply writes the label and place
                // there too.
                AObject = nullptr;
                p = nullptr;
            }
        }
        if (!p)
            p = AElement->GetUmisteni(-1, true);
        if (p)
            EditPlace = *p;
        Label = AElement->Nazev(LabelIndex(), false);
        DeviceGroup = AElement->DeviceGroup();
    }
    // A stored label longer than the place allows is cut (and so is a change).
    LabelChange = false;
    // Needs EditPlace already loaded, since its Enabled decides between 24 and 31 characters. The
    // raised flag makes Apply store the shortened label even when the user edits nothing.
    if (Label.size() > LabelMaxLength()) {
        Label.truncate(LabelMaxLength());
        LabelChange = true;
    }
    PlaceChange = DeviceGroupChange = false;
}

int32_t TPlaceSetupModel::LabelIndex() const { return AObject ? AObject->Index : -1; }

QStringList TPlaceSetupModel::DeviceGroupItems() const
{
    QStringList items;
    const TZRF8ProjectFile *p = project();
    // The position in the list is the group number, so unnamed groups must keep their entry.
    for (int n = 0; n < 256; ++n) {
        const QString name = p ? p->Config.DeviceGroupName[size_t(n)] : QString();
        items << (name.isEmpty() ? QString::number(n) : name);
    }
    return items;
}

QStringList TPlaceSetupModel::UserGroupItems() const
{
    QStringList items;
    const TZRF8ProjectFile *p = project();
    for (int n = 0; n < 16; ++n) {
        const QString name = p ? p->Config.UserGroupName[size_t(n)] : QString();
        // Unnamed user groups are shown counting from 1, while the position in the list counts
        // from 0.
        items << (name.isEmpty() ? QString::number(n + 1) : name);
    }
    return items;
}

QString TPlaceSetupModel::UnnamedPlaceText(const char *kindText, int32_t number)
{
    return LngText(QLatin1String(kindText)) + QLatin1Char(' ') + QString::number(number);
}

// Builds one list level. parentMask and parentID pick the places below one parent, kindMask and
// kindValue pick the level, and kindMask also tells which byte holds the number. For the cabinets
// of section 2, floor 3 the parent is 0x020300 and the kind 0x80, so 0x020385 is listed as number
// 5.
TPlaceSetupModel::TItems TPlaceSetupModel::PlaceItems(uint32_t parentMask, uint32_t parentID, int32_t maxNumber,
                                                      uint32_t kindMask, uint32_t kindValue, const char *unnamed) const
{
    TItems items{{QStringLiteral("-"), 0}};
    // With all places on, each number first gets a generic text, which the project's own name
    // replaces below.
    if (AllPlaces)
        for (int32_t n = 1; n <= maxNumber; ++n)
            items.emplace_back(UnnamedPlaceText(unnamed, n), n);
    const TZRF8ProjectFile *p = project();
    for (PZRF8PlaceElement e = p ? p->Config.PlaceArray : nullptr; e; e = e->Dalsi) {
        if ((e->ID & parentMask) != parentID || (e->ID & kindMask) != kindValue)
            continue;
        int32_t number = 0;
        if (kindMask == 0xFFFF)
            number = int32_t((e->ID >> 16) & 0xFF);
        else if (kindMask == 0xFF)
            number = int32_t((e->ID >> 8) & 0xFF);
        else
            number = int32_t(e->ID & 0x7F);
        // Number 0 belongs to the "-" entry. The parent itself can pass the filters, as floor
        // 0x020300 does in the room list, and is dropped here.
        if (number == 0)
            continue;
        // Keeps one entry per number: a later place with the same number overwrites the text
        // instead of adding a second line.
        auto it = std::find_if(items.begin(), items.end(), [number](const auto &i) { return i.second == number; });
        if (it != items.end())
            it->first = e->Text;
        else
            items.emplace_back(e->Text, number);
    }
    return items;
}

TPlaceSetupModel::TItems TPlaceSetupModel::SectionItems() const
{
    // Sections: bits 0-15 zero.
    return PlaceItems(0, 0, 255, 0xFFFF, 0, "PlaceSetup/Section");
}

TPlaceSetupModel::TItems TPlaceSetupModel::FloorItems() const
{
    // Floors of the section: bits 8-15 set, bits 0-7 zero. PlaceItems tells floors by the room
    // byte being zero and drops the section itself (number 0).
    const uint32_t section = uint32_t(EditPlace.Section & 0xFF) << 16;
    return PlaceItems(0xFF0000, section, 255, 0xFF, 0, "PlaceSetup/Floor");
}

TPlaceSetupModel::TItems TPlaceSetupModel::RoomItems(bool cabinet) const
{
    const uint32_t floor = (uint32_t(EditPlace.Section & 0xFF) << 16) | (uint32_t(EditPlace.Floor & 0xFF) << 8);
    TItems items =
        PlaceItems(0xFFFF00, floor, 127, 0x80, cabinet ? 0x80 : 0, cabinet ? "PlaceSetup/Cabinet" : "PlaceSetup/Room");
    return items;
}

void TPlaceSetupModel::SetLabel(const QString &text)
{
    Label = text.left(LabelMaxLength());
    LabelChange = true;
}

void TPlaceSetupModel::SetOwnPlace(bool on)
{
    if (on) {
        EditPlace.Enabled = true;
    } else {
        // Channel marks whose record this is, not where the device stands, so it outlives the
        // clearing.
        const bool channel = EditPlace.Channel;
        EditPlace = TZRF8Place{};
        EditPlace.Channel = channel;
        // A channel without its own place follows its device: the device's place is shown.
        if (AObject && AElement) {
            if (const TZRF8Place *dev = AElement->GetUmisteni(-1, true)) {
                EditPlace = *dev;
                EditPlace.Channel = channel;
            }
            // Must follow the copy above, which brings the device's own Enabled along; the channel
            // would otherwise count as having its own place.
            EditPlace.Enabled = false;
        }
    }
    PlaceChange = true;
    // Switching the place on shortens the room for the label.
    if (Label.size() > LabelMaxLength()) {
        Label.truncate(LabelMaxLength());
        LabelChange = true;
    }
}

void TPlaceSetupModel::SetSection(int32_t section)
{
    if (!EditPlace.Enabled)
        return;
    // Compared before the new number is stored, because floor and room numbers mean something else
    // in another section. Choosing the same section again keeps them.
    if (section != EditPlace.Section) {
        EditPlace.Floor = 0;
        EditPlace.Room = 0;
    }
    EditPlace.Section = section;
    PlaceChange = true;
}

void TPlaceSetupModel::SetFloor(int32_t floor)
{
    // The place is filled from the top down: a floor needs a section, and SetRoom needs a floor.
    // After a change of section, room calls are ignored until a floor is set again.
    if (!EditPlace.Enabled || EditPlace.Section == 0)
        return;
    if (floor != EditPlace.Floor)
        EditPlace.Room = 0;
    EditPlace.Floor = floor;
    PlaceChange = true;
}

void TPlaceSetupModel::SetCabinet(bool cabinet)
{
    if (!EditPlace.Enabled)
        return;
    // Rooms and cabinets are numbered apart, so a number chosen for one kind does not carry over
    // to the other.
    if (cabinet != EditPlace.Cabinet)
        EditPlace.Room = 0;
    EditPlace.Cabinet = cabinet;
    PlaceChange = true;
}

void TPlaceSetupModel::SetRoom(int32_t room)
{
    if (!EditPlace.Enabled || EditPlace.Floor == 0)
        return;
    // 127 is the most that fits the seven bits below the cabinet flag in the place word.
    EditPlace.Room = std::clamp(room, 0, 127);
    PlaceChange = true;
}

void TPlaceSetupModel::SetRow(int32_t row)
{
    if (!EditPlace.Enabled)
        return;
    // Row and column each get four bits in the copied group word, hence 0 to 15.
    EditPlace.Row = std::clamp(row, 0, 15);
    PlaceChange = true;
}

void TPlaceSetupModel::SetCol(int32_t col)
{
    if (!EditPlace.Enabled)
        return;
    EditPlace.Col = std::clamp(col, 0, 15);
    PlaceChange = true;
}

void TPlaceSetupModel::SetGroups(uint8_t defGroups, uint16_t userGroups)
{
    if (!EditPlace.Enabled)
        return;
    EditPlace.DefGroup = defGroups;
    EditPlace.UserGroup = userGroups;
    PlaceChange = true;
}

void TPlaceSetupModel::SetDeviceGroup(int32_t group)
{
    // The device group does not depend on the place being enabled. The range matches the 256 list
    // items and the one byte that Apply passes on.
    DeviceGroup = std::clamp(group, 0, 255);
    DeviceGroupChange = true;
}

void TPlaceSetupModel::Copy()
{
    if (EditPlace.Enabled) {
        g_copyPlace = PlaceWord(EditPlace);
        // Column 1, row 2, default groups 0x03 and user groups 0x0010 give 0x12030010. The
        // unsigned factors keep column 15 from overflowing a signed number.
        g_copyGroups = uint32_t(EditPlace.Col & 0xF) * 0x10000000u + uint32_t(EditPlace.Row & 0xF) * 0x1000000u +
                       uint32_t(EditPlace.DefGroup) * 0x10000u + EditPlace.UserGroup;
    } else {
        g_copyPlace = g_copyGroups = 0;
    }
}

// Replaces the edited place with the stored one, or clears it when nothing is stored. Unlike the
// setters it also works on a place that is switched off, and switches it on.
void TPlaceSetupModel::Paste()
{
    const bool channel = EditPlace.Channel;
    if (g_copyPlace == 0 && g_copyGroups == 0) {
        EditPlace = TZRF8Place{};
    } else {
        EditPlace.Enabled = true;
        EditPlace.Section = int32_t((g_copyPlace >> 16) & 0xFF);
        EditPlace.Floor = int32_t((g_copyPlace >> 8) & 0xFF);
        EditPlace.Room = int32_t(g_copyPlace & 0x7F);
        EditPlace.Cabinet = (g_copyPlace & 0x80) != 0;
        EditPlace.Col = int32_t((g_copyGroups >> 28) & 0xF);
        EditPlace.Row = int32_t((g_copyGroups >> 24) & 0xF);
        EditPlace.DefGroup = uint8_t((g_copyGroups >> 16) & 0xFF);
        EditPlace.UserGroup = uint16_t(g_copyGroups & 0xFFFF);
    }
    // The stored words do not hold Channel; the target keeps its own, so a place copied from a
    // device can go to a channel and the other way round.
    EditPlace.Channel = channel;
    PlaceChange = true;
    // The paste may have enabled the place, which leaves 24 characters where 31 were allowed.
    if (Label.size() > LabelMaxLength()) {
        Label.truncate(LabelMaxLength());
        LabelChange = true;
    }
}

void TPlaceSetupModel::ClearCopyStore() { g_copyPlace = g_copyGroups = 0; }
uint32_t TPlaceSetupModel::CopyPlaceWord() { return g_copyPlace; }
uint32_t TPlaceSetupModel::CopyGroupWord() { return g_copyGroups; }

QString TPlaceSetupModel::PasteHint(const QString &noneCaption) const
{
    QString hint = LngText(QStringLiteral("PlaceSetup/PasteHint")) + QLatin1Char('\n');
    const TZRF8ProjectFile *p = project();
    // The same test as in Paste, so the hint tells apart the two cases a paste does.
    if (g_copyPlace != 0 || g_copyGroups != 0)
        hint += QStringLiteral(" >> ") + PlaceFullName(p ? p->Config.PlaceArray : nullptr, g_copyPlace, true, true)
                                             .replace('\r', QStringLiteral(" / "));
    else
        hint += QStringLiteral(">> ") + noneCaption;
    return hint;
}

QString TPlaceSetupModel::MacroText() const
{
    const TZRF8ProjectFile *p = project();
    // Empty without GeneratorMacros, even when the project holds a macro text; the generator then
    // gives the default name.
    return GeneratorMacros && p ? p->Config.DevNameGenerator : QString();
}

void TPlaceSetupModel::GenerateLabel()
{
    if (!AElement)
        return;
    TNameGenInput in;
    in.DeviceID = AElement->ID;
    in.TypeName = AElement->Nazev(63, false);
    in.Group = DeviceGroup;
    // Uses the edited place and group, not those stored in the device, so a name can be generated
    // before Apply.
    in.PlaceID = PlaceWord(EditPlace);
    const TZRF8ProjectFile *p = project();
    in.GroupName = [p](int32_t g) {
        if (g < 0 || g > 255)
            return QString();
        const QString name = p ? p->Config.DeviceGroupName[size_t(g)] : QString();
        if (!name.isEmpty())
            return name;
        // An unnamed group adds nothing to the name, except group 0, which has a text of its own.
        return g == 0 ? LngText(QStringLiteral("PlaceSetup/DeviceGroup0")) : QString();
    };
    in.PlaceName = [p](uint32_t id, uint32_t mask) { return p ? p->GetProjectPlaceName(id, mask, true) : QString(); };
    // SetLabel cuts the generated name to the length allowed and marks the change.
    SetLabel(GenerateDeviceName(MacroText(), in));
}

int TPlaceSetupModel::CheckedPreset() const
{
    const TZRF8ProjectFile *p = project();
    // Without a project the macro counts as empty, which equals preset 0.
    const QString macro = p ? p->Config.DevNameGenerator : QString();
    for (int i = 0; i < PresetCount; ++i)
        if (PresetMacro(i) == macro)
            return i;
    return -1;
}

void TPlaceSetupModel::SetProjectMacro(const QString &macro)
{
    TZRF8ProjectFile *p = project();
    // An unchanged text returns early, so the project is not marked changed for nothing.
    if (!p || p->Config.DevNameGenerator == macro)
        return;
    // The macro text is the project's: it changes now, not at OK, and the project must say so.
    p->Config.DevNameGenerator = macro;
    p->SendDataChange(nullptr);
}

void TPlaceSetupModel::ChoosePreset(int preset)
{
    // PresetMacro gives an empty text for numbers it does not know, so without this check a wrong
    // number would wipe the project's macro.
    if (preset >= 0 && preset < PresetCount)
        SetProjectMacro(PresetMacro(preset));
}

bool TPlaceSetupModel::SetUserMacro(const QString &macro)
{
    if (!NameMacroValid(macro))
        return false;
    SetProjectMacro(macro);
    return true;
}

// Writes the flagged parts alone, so untouched values in the device stay as they are. The flags
// are not reset here; Open does that for the next edit.
void TPlaceSetupModel::Apply()
{
    if (!AElement)
        return;
    if (LabelChange)
        AElement->NastavNazev(LabelIndex(), Label);
    if (DeviceGroupChange)
        AElement->SetDeviceGroup(uint8_t(DeviceGroup));
    if (PlaceChange)
        AElement->NastavUmisteni(LabelIndex(), EditPlace);
}
