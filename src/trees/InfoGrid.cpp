/*
 * Turns a tree item into the texts and pictures of its grid row. InfoGridRow resolves the item to
 * a device and perhaps a channel, then joins the cells of GridStatusCells, the standing refusals
 * of GridRefusalText and the five place texts of GridPlaceCells. GridStatusCells can also work
 * with infoGrid off, where the note is read from the device's base memory instead. No state is
 * kept between calls, so a row shows the model as it is at the time of the call.
 */
#include "trees/InfoGrid.h"

#include "base/Codings.h"
#include "base/LanguageTexts.h"
#include "model/DeviceRefusals.h"
#include "model/Element.h"
#include "model/Object.h"
#include "project/ProjectFile.h"

namespace {

// The times compared here are counted in days, hence the division by the 86400 seconds of a day.
constexpr double kOldAfterDays = 10.0 / 86400.0; // a signal value older than 10 s

// Gathers signal values into one text and up to four picture numbers, packed one per byte from the
// lowest byte up. count holds the usable values, gaps the pictures stored.
class TStatusBuilder {
public:
    QString text;
    uint32_t images = 0;
    int count = 0;
    int gaps = 0;

    void AddImage(int32_t image)
    {
        // A zero byte marks a free place, so picture numbers must lie between 1 and 255. With 0x0B
        // stored, adding 0x19 gives 0x190B; a fifth picture is dropped.
        for (int b = 0; b < 4; ++b) {
            if (((images >> (8 * b)) & 0xFF) == 0) {
                images |= uint32_t(image & 0xFF) << (8 * b);
                ++gaps;
                return;
            }
        }
    }
    // One entry of the device's signal-strength history.
    void RssiAppend(const TZRF8Element &d, int slot, int32_t expectedID, const TGridOptions &o)
    {
        const TZRF8RssiRec &r = d.RssiArray[size_t(slot)];
        // The stored byte is read as signed: 0xB0 becomes -80. Zero and positive values count as
        // no measurement.
        const int32_t value = int8_t(r.Rssi);
        // An expected ID above 0 also requires that the record came from that device, so a value
        // left from another route is shown as unknown; 0 or less accepts any sender.
        if (value < 0 && (expectedID <= 0 || r.ID == expectedID)) {
            ++count;
            const bool old = r.Time < o.now - kOldAfterDays;
            const bool dbm = o.developer || o.partner;
            text += RssiToStr(value, dbm, dbm) + QLatin1Char(';');
            // Each slot's pictures start ten further on, and an old value adds 5. A level index of
            // 2 in slot 3 gives 2 + 30 + 11 = 43, or 48 when old; the unknown picture of that slot
            // is 45.
            AddImage(TZRF8Element::RssiToImgIndex(r.Rssi, -1) + 10 * slot + 11 + (old ? 5 : 0));
        } else {
            text += QStringLiteral("?;");
            AddImage(10 * slot + 15);
        }
    }
    // Three blanks go before the text for each picture stored, so two pictures give six.
    TGridCell Cell() const { return {QString(3 * gaps, QLatin1Char(' ')) + text, images}; }
};

// The width is a minimum: 5 with two digits gives "05", but a longer value is not cut.
QString Hex(uint32_t v, int digits) { return QStringLiteral("%1").arg(v, digits, 16, QLatin1Char('0')).toUpper(); }

} // namespace

TGridStatus GridStatusCells(TEIOClass *item, const TGridOptions &o)
{
    // A channel takes over its device's status in the info grid when deviceBranch is off. In other
    // cases, and for items that are neither, the cells stay empty.
    TGridStatus s;
    TZRF8Element *d = nullptr;
    if (item && item->EIOCode == EIOKind::Element)
        d = static_cast<TZRF8Element *>(item);
    else if (item && item->EIOCode == EIOKind::Object && o.infoGrid && !o.deviceBranch)
        d = static_cast<TZRF8Object *>(item)->Parent;
    if (!d)
        return s;

    // Repeater setting.
    if (d->CMDIMode == CMDIModes::Normal && d->MemBase.Mem.size() >= 32) {
        // Bits 22 and 23 must hold exactly 1: 0x00400005 passes, while 0x00800000 gives 2 and -1
        // gives 3, and both leave the cell empty.
        const int32_t r = d->GetRetrID(false, -1);
        if (((uint32_t(r) >> 22) & 3) == 1)
            s.Retr.Text = TZRF8Element::RetrConfigToStr(r, true);
    }

    // Signal strengths: direct, first hop, last hop; control and battery devices their own two.
    TStatusBuilder rssi;
    if (d->CMDIMode != CMDIModes::Normal) {
        rssi.RssiAppend(*d, 4, 0, o);
        rssi.RssiAppend(*d, 5, 0, o);
    } else {
        // Used as the number of hops, so the last one has the index hops - 1. With 2 hops, slots
        // 0, 1 and 3 are shown, the last two tied to the IDs of hops 0 and 1. With no hops it is
        // slots 0 and 2, and a negative count leaves slot 0 alone.
        const int32_t hops = d->GetRouteID(-1, -999);
        rssi.RssiAppend(*d, 0, 0, o);
        if (hops > 0)
            rssi.RssiAppend(*d, 1, d->GetRouteID(0, -999), o);
        if (hops == 0)
            rssi.RssiAppend(*d, 2, 0, o);
        if (hops > 0) {
            rssi.RssiAppend(*d, 3, d->GetRouteID(hops - 1, -999), o);
            rssi.text += QStringLiteral("      ") + d->GetRouteString(1);
        }
    }
    // With no usable value the whole cell stays empty, instead of a row of question marks.
    if (rssi.count > 0)
        s.Rssi = rssi.Cell();

    // Note.
    QString note;
    if (o.infoGrid && d->CMDIMode == CMDIModes::Normal)
        note += d->GetCMDIStateString(0x9301);
    const TBytes &base = d->MemBase.Mem;
    if (o.fwView) {
        if (o.infoGrid) {
            note += QLatin1Char(' ') + d->GetFWParamsString(false, true, false);
        } else if (d->CMDIMode != CMDIModes::TxOnly && base.size() > 17 && base[16] >= 9) {
            // The length test covers bytes 13 to 16 read here. Byte 14 and byte 15 are printed in
            // hex, the second with two digits: 0x12 and 0x03 give "FW:12.03". A byte 13 other than
            // 0 follows in decimal.
            note +=
                QStringLiteral("  FW:") + QString::number(base[14], 16).toUpper() + QLatin1Char('.') + Hex(base[15], 2);
            if (base[13] != 0)
                note += QStringLiteral(" var.") + QString::number(base[13]);
        }
    }
    if (o.infoGrid) {
        if (o.developer)
            note += d->BMGetDiagDataString(255);
        else if (o.partner)
            note += d->BMGetDiagDataString(18);
    } else {
        // The flags are in byte 26, so shorter memory gives no flag texts.
        if (base.size() >= 27) {
            // The flags of the search answer, in words; the developer's three stay as tags.
            const uint8_t f = base[26];
            QStringList flags;
            auto flag = [&flags](const char *name) {
                flags << LngText(QStringLiteral("SearchTab/DeviceFlags/") + QLatin1String(name));
            };
            if (f & 0x01)
                flag("PowerOn");
            // A menu that is active hides the flag that it was active: 0x26 gives the texts for
            // MenuIsActive and PasswordProtected, not MenuWasActive.
            if (f & 0x04)
                flag("MenuIsActive");
            else if (f & 0x02)
                flag("MenuWasActive");
            if (f & 0x20)
                flag("PasswordProtected");
            if (f & 0x10)
                flag("Empty");
            if (!flags.isEmpty())
                note += QLatin1Char(' ') + flags.join(QStringLiteral(", "));
            if (o.developer) {
                if (f & 0x80)
                    note += QStringLiteral("/#Error");
                if (f & 0x40)
                    note += QStringLiteral("/#Batt");
                if (f & 0x08)
                    note += QStringLiteral("/#3");
            }
        }
        // Needs just 17 bytes, so the developer may see this value even when the memory is too
        // short for the flags.
        if (o.developer && base.size() >= 17)
            note += QStringLiteral(" [G") + QString::number(base[16]) + QLatin1Char(']');
    }
    // Counts its base memory gave that it did not take: told here for as long as they stand.
    if (d->BaseCountsRefused)
        note += QLatin1Char(' ') + LngText(QStringLiteral("InfoTab/BaseCountsRefused"));
    s.Note.Text = note;
    return s;
}

std::array<QString, 5> GridPlaceCells(const TZRF8Place *place, const TZRF8Project *project)
{
    std::array<QString, 5> c;
    if (!place)
        return c;
    QString &section = c[0], &floor = c[1], &room = c[2], &rowCol = c[3], &groups = c[4];
    // Builds the keys under which the project lists its places. Section 2, floor 3, room 5 give
    // 0x020000, 0x020300 and 0x020305; a cabinet sets bit 7, making the last one 0x020385.
    const uint32_t sectionID = uint32_t(place->Section & 0xFF) << 16;
    const uint32_t floorID = sectionID + (uint32_t(place->Floor & 0xFF) << 8);
    const uint32_t roomID = floorID + uint32_t(place->Room & 0x7F) + (place->Cabinet ? 0x80u : 0u);
    // One pass fills all three names. Without a project the loop is skipped and the numbers below
    // stand in.
    for (const TZRF8PlaceElement *p = project ? project->PlaceArray : nullptr; p; p = p->Dalsi) {
        if (place->Section > 0 && p->ID == sectionID)
            section = p->Text;
        if (place->Floor > 0 && p->ID == floorID)
            floor = p->Text;
        if (place->Room > 0 && p->ID == roomID)
            room = p->Text;
    }
    // A place the project has no text for is shown by its number in brackets, so section 2 appears
    // as "(2)".
    if (section.isEmpty() && place->Section > 0)
        section = QLatin1Char('(') + QString::number(place->Section) + QLatin1Char(')');
    if (floor.isEmpty() && place->Floor > 0)
        floor = QLatin1Char('(') + QString::number(place->Floor) + QLatin1Char(')');
    if (room.isEmpty() && (place->Room & 0x7F) != 0) {
        // The first letter of the language's word tells rooms from cabinets, since both use the
        // same numbers.
        const QString kind = LngText(place->Cabinet ? "PlaceSetup/Cabinet" : "PlaceSetup/Room");
        room = QLatin1Char('(') + kind.left(1) + QStringLiteral(": ") + QString::number(place->Room & 0x7F) +
               QLatin1Char(')');
    }
    if (place->Row > 0)
        rowCol = QString::number(place->Row) + QStringLiteral("; ");
    // The dash holds the place of a missing row: row 2 and column 4 give "2; 4", column 4 alone
    // gives "-; 4".
    if (place->Col > 0)
        rowCol += (place->Row > 0 ? QString() : QStringLiteral("-; ")) + QString::number(place->Col);
    QStringList g;
    // Each set bit is one group, named by the project or else shown by its number: 0x0005 without
    // names gives "0, 2". The eight default groups follow with their language texts.
    for (int i = 0; i < 16; ++i)
        if (place->UserGroup & (1u << i)) {
            const QString name = project ? project->UserGroupName[size_t(i)] : QString();
            g << (name.isEmpty() ? QString::number(i) : name);
        }
    for (int i = 0; i < 8; ++i)
        if (place->DefGroup & (1u << i))
            g << LngText(QStringLiteral("PlaceSetup/GroupDef%1").arg(i));
    groups = g.join(QStringLiteral(", "));
    return c;
}

QString GridRefusalText(TEIOClass *item)
{
    TZRF8Element *e = nullptr;
    TZRF8Object *o = nullptr;
    const int32_t kind = TEIOClass::EIOtoZRF8(item, e, o);
    if ((kind != EIOKind::Element && kind != EIOKind::Object) || !e)
        return {};
    // A channel asks by its index; -1 stands for the device as a whole.
    return DeviceRefusalsStandingText(*e, kind == EIOKind::Object && o ? o->Index : -1);
}

std::array<TGridCell, InfoCol::Count> InfoGridRow(TEIOClass *item, const TGridOptions &options,
                                                  const TZRF8Project *project)
{
    std::array<TGridCell, InfoCol::Count> row;
    TZRF8Element *e = nullptr;
    TZRF8Object *o = nullptr;
    const int32_t kind = TEIOClass::EIOtoZRF8(item, e, o);
    // Items that are neither device nor channel give a row with empty texts.
    if (kind != EIOKind::Element && kind != EIOKind::Object)
        return row;
    row[InfoCol::ID].Text = o ? o->IDhexStr(15) : e->IDhexStr(15);
    const TGridStatus s = GridStatusCells(item, options);
    row[InfoCol::Retr] = s.Retr;
    row[InfoCol::Rssi] = s.Rssi;
    row[InfoCol::Note] = s.Note;
    // The reason of a red picture, for as long as it stands (the report that told it is closed).
    if (const QString refused = GridRefusalText(item); !refused.isEmpty()) {
        QString &note = row[InfoCol::Note].Text;
        // The two blanks separate the reason from a note with visible text; a note of blanks gets
        // none. Line breaks become "; " so that the reason stays on one line.
        note += (note.trimmed().isEmpty() ? QString() : QStringLiteral("  ")) +
                QString(refused).replace(QLatin1Char('\n'), QStringLiteral("; "));
    }
    // The type is filled on device rows alone, so channel rows leave that cell empty.
    if (!o)
        row[InfoCol::Type].Text = e->Nazev(63, true);
    row[InfoCol::Desc].Text = o ? e->Nazev(o->Index + 256, true) : e->Nazev(255, true);
    row[InfoCol::DeviceGroup].Text = GetDeviceGroupName(e->DeviceGroup(), true);
    const std::array<QString, 5> place = GridPlaceCells(e->GetUmisteni(o ? o->Index : -1, false), project);
    // Relies on the columns from InfoCol::Section on standing in the order of GridPlaceCells:
    // section, floor, room, row and column, groups. Moving one of them in InfoCol puts texts under
    // the wrong heading.
    for (int i = 0; i < 5; ++i)
        row[size_t(InfoCol::Section + i)].Text = place[size_t(i)];
    return row;
}

// The order must follow InfoCol, as the texts are matched to the columns by position. A text left
// out would not stop the build but shift the later headings and leave the last one empty.
std::array<QString, InfoCol::Count> InfoGridHeaders()
{
    const QString pad = QStringLiteral("   ");
    return {pad + LngText("InfoTab/ColID"),
            pad + LngText("Base/Control/Retr"),
            pad + QStringLiteral(" RSSI"),
            LngText("InfoTab/ColType"),
            LngText("InfoTab/ColDesc"),
            LngText("InfoTab/ColNote"),
            pad + QStringLiteral("  ") + LngText("InfoTab/ColDG"),
            LngText("InfoTab/ColSec"),
            LngText("InfoTab/ColFloor"),
            LngText("InfoTab/ColRoom"),
            LngText("InfoTab/ColCol"),
            LngText("InfoTab/ColGroups")};
}
