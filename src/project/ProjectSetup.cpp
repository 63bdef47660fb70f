/*
 * Numbers places by packed IDs and backs the project settings dialog. An ID holds the section in
 * bits 16-23, the floor in bits 8-15 and, in the low byte, a room (bit 7 clear) or a cabinet (bit
 * 7 set). The constructor takes a print of the settings, the place and group methods write
 * straight into the project, and Close compares a new print with the first to decide whether to
 * report a change. The four texts wait in the model until Close(true).
 */
#include "project/ProjectSetup.h"

#include "base/LanguageTexts.h"
#include "project/ProjectFile.h"

#include <QDataStream>
#include <QIODevice>

int64_t NextPlaceID(const TZRF8PlaceElement *first, TPlaceKind kind, uint32_t selectedID)
{
    uint32_t parent = 0, parentMask = 0, shift = 0, limit = 0, numberMask = 0, kindBit = 0;
    switch (kind) {
    case TPlaceKind::Section:
        parent = 0;
        parentMask = 0;
        shift = 16;
        limit = 255;
        numberMask = 0xFF;
        break;
    case TPlaceKind::Floor:
        // The selection may lie deeper than the parent: 0x020305 gives parent 0x020000, and if the
        // highest floor there is 0x020400, the result is 0x020500.
        parent = selectedID & 0xFF0000;
        if (parent == 0)
            return 0;
        parentMask = 0xFF0000;
        shift = 8;
        limit = 255;
        numberMask = 0xFF;
        break;
    case TPlaceKind::Room:
    case TPlaceKind::Cabinet:
        parent = selectedID & 0xFFFF00;
        if ((parent & 0xFF00) == 0)
            return 0;
        parentMask = 0xFFFF00;
        shift = 0;
        limit = 127;
        numberMask = 0x7F;
        // Rooms and cabinets share the low byte but count separately: on floor 0x020300 the first
        // room is 0x020301 and the first cabinet 0x020381.
        kindBit = kind == TPlaceKind::Cabinet ? 0x80 : 0;
        break;
    }
    uint32_t highest = 0;
    for (const TZRF8PlaceElement *p = first; p; p = p->Dalsi) {
        if ((p->ID & parentMask) != parent)
            continue;
        bool ofKind = false;
        switch (kind) {
        case TPlaceKind::Section:
            ofKind = (p->ID & 0xFFFF) == 0;
            break;
        case TPlaceKind::Floor:
            ofKind = (p->ID & 0xFF) == 0 && (p->ID & 0xFF00) != 0;
            break;
        default:
            ofKind = (p->ID & 0x7F) != 0 && (p->ID & 0x80) == kindBit;
            break;
        }
        if (ofKind)
            highest = std::max(highest, (p->ID >> shift) & numberMask);
    }
    // Gaps below the highest number are not filled, so a level can be full with numbers unused.
    // The check also keeps the +1 from carrying into the next field of the ID.
    if (highest >= limit)
        return PLACE_ADD_FULL;
    return int64_t(parent + kindBit + ((highest + 1) << shift));
}

QByteArray ProjectSettingsPrint(const TZRF8ProjectFile &project)
{
    const TZRF8Project &c = project.Config;
    QByteArray print;
    QDataStream out(&print, QIODevice::WriteOnly);
    // The stream writes each text with its length, so moving a character from one field to the
    // next still changes the print.
    out << c.ProjName << c.Owner << c.Version << c.Desc << c.DefPass << c.PreferedCodePage << c.DevNameGenerator;
    for (size_t g = 1; g < c.DeviceGroupName.size(); ++g)
        out << c.DeviceGroupName[g];
    for (const QString &name : c.UserGroupName)
        out << name;
    for (const TZRF8PlaceElement *p = c.PlaceArray; p; p = p->Dalsi)
        out << p->ID << p->Text;
    return print;
}

TProjectSetupModel::TProjectSetupModel(TZRF8ProjectFile *project) : project_(project)
{
    if (!project_)
        return;
    opened_ = ProjectSettingsPrint(*project_);
    ProjName = project_->Config.ProjName;
    Owner = project_->Config.Owner;
    Version = project_->Config.Version;
    Desc = project_->Config.Desc;
    // Device group 0 is "no group": its name is the language's at every opening.
    project_->Config.DeviceGroupName[0] = LngText(QStringLiteral("PlaceSetup/DeviceGroup0"));
}

TProjectSetupModel::TButtons TProjectSetupModel::ButtonsFor(uint32_t selectedID)
{
    TButtons b;
    if ((selectedID & 0xFFFFFF) == 0)
        return b;
    b.Floor = b.Delete = true;
    // A section alone (0x020000) has no floor to hold a room; 0x020300 and 0x020305 do.
    if (selectedID & 0xFFFF)
        b.Room = b.Cabinet = true;
    return b;
}

int64_t TProjectSetupModel::AddPlace(TPlaceKind kind, uint32_t selectedID)
{
    if (!project_)
        return PLACE_ADD_FAILED;
    const int64_t id = NextPlaceID(project_->Config.PlaceArray, kind, selectedID);
    // Passes on 0 and PLACE_ADD_FULL unchanged; the signed 64-bit type keeps the negative codes
    // apart from IDs.
    if (id <= 0)
        return id;
    if (!project_->AddPlaceElement(uint32_t(id)))
        return PLACE_ADD_FAILED;
    return id;
}

static PZRF8PlaceElement FindPlace(TZRF8ProjectFile *project, uint32_t id)
{
    // A null project gives an empty walk, so renaming and deleting need no check of their own.
    for (PZRF8PlaceElement p = project ? project->Config.PlaceArray : nullptr; p; p = p->Dalsi)
        if (p->ID == id)
            return p;
    return nullptr;
}

bool TProjectSetupModel::RenamePlace(uint32_t placeID, const QString &text)
{
    PZRF8PlaceElement p = FindPlace(project_, placeID);
    if (!p)
        return false;
    p->Text = text;
    return true;
}

bool TProjectSetupModel::DeletePlace(uint32_t placeID)
{
    PZRF8PlaceElement p = FindPlace(project_, placeID);
    if (!p)
        return false;
    project_->DeletePlaceElement(p);
    return true;
}

QString TProjectSetupModel::DeviceGroupName(int32_t group) const
{
    // The range is tested before the cast, which would turn a negative number into a huge index.
    return project_ && group >= 0 && group < 256 ? project_->Config.DeviceGroupName[size_t(group)] : QString();
}

QString TProjectSetupModel::UserGroupName(int32_t group) const
{
    return project_ && group >= 0 && group < 16 ? project_->Config.UserGroupName[size_t(group)] : QString();
}

bool TProjectSetupModel::SetDeviceGroupName(int32_t group, const QString &name)
{
    if (!project_ || group <= 0 || group > 255)
        return false;
    project_->Config.DeviceGroupName[size_t(group)] = name;
    return true;
}

bool TProjectSetupModel::SetUserGroupName(int32_t group, const QString &name)
{
    if (!project_ || group < 0 || group > 15)
        return false;
    project_->Config.UserGroupName[size_t(group)] = name;
    return true;
}

QStringList TProjectSetupModel::DeviceGroupItems() const
{
    QStringList items;
    // Unnamed groups are listed too, so an item's row equals its group number.
    for (int n = 0; n < 256; ++n)
        items << QString::number(n) + QLatin1Char(' ') + DeviceGroupName(n);
    return items;
}

QStringList TProjectSetupModel::UserGroupItems() const
{
    QStringList items;
    for (int n = 0; n < 16; ++n)
        items << QString::number(n) + QLatin1Char(' ') + UserGroupName(n);
    return items;
}

QStringList TProjectSetupModel::DefaultGroupItems()
{
    QStringList items;
    for (int n = 0; n < 8; ++n)
        items << QString::number(n) + QLatin1Char(' ') +
                     LngText(QStringLiteral("PlaceSetup/GroupDef") + QString::number(n));
    return items;
}

bool TProjectSetupModel::Close(bool ok)
{
    if (!project_)
        return false;
    // The texts go in before the new print is taken, or changes to them would go unnoticed.
    // Without OK they are dropped, while place and group edits stay and still count.
    if (ok) {
        project_->Config.ProjName = ProjName;
        project_->Config.Owner = Owner;
        project_->Config.Version = Version;
        project_->Config.Desc = Desc;
    }
    if (ProjectSettingsPrint(*project_) == opened_)
        return false;
    // The trees show the places and group names: they are told as the project is marked.
    project_->SendDataChange(nullptr);
    return true;
}
