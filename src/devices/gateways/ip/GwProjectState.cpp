// What the gateway window keeps in the project: the sub-channels of the gateway's object 0 (one
// per stored register or value, code = register + 1) and the element's extra store (the listened
// transmitters, the status word and the map's object counts). The gateway is not configured over
// the radio, so this is all the project knows of it.
#include "devices/gateways/ip/PCBSetupModel.h"

#include "model/Element.h"
#include "model/ElementList.h"
#include "model/Object.h"

#include <cmath>
#include <cstring>
#include <map>

namespace {

constexpr int32_t kKeyListen = -10;
constexpr int32_t kKeyExport = -20;
constexpr int32_t kKeyStatus = -21;

QString Hex(uint32_t v, int digits) { return QString::number(v, 16).toUpper().rightJustified(digits, u'0'); }

// Creates the extra store on first use. Just the saving methods call it; loading tests CfgPlus
// itself, so opening a project adds no empty store.
TZRF8SubChannelCache &Store(TZRF8Element &e)
{
    if (!e.CfgPlus)
        e.CfgPlus = std::make_unique<TZRF8SubChannelCache>();
    return *e.CfgPlus;
}

} // namespace

// May return null. Saving then writes the extra store alone, and loading leaves the image empty.
TZRF8Object *TPCBSetupModel::StateObject() const
{
    for (TZRF8Object *o = Prvek.Objects; o; o = o->Dalsi)
        if (o->Index == 0)
            return o;
    return nullptr;
}

void TPCBSetupModel::SaveGwStateToProject()
{
    TZRF8Object *o0 = StateObject();
    const uint16_t countReg = GwRegMapFindReg(Map, GwKey::FirstCount);
    const uint16_t hwReg = GwRegMapFindReg(Map, GwKey::HwType);
    if (o0) {
        // The sub-channels are rebuilt from nothing, so a register that has become 0 leaves no old
        // value behind. Loading clears the image first, which makes a missing code read as 0
        // again.
        o0->ClearSubChannel();
        // Codes are the register plus 1: register 88 is stored under 89.
        auto put = [o0](int32_t code, uint32_t value, const QString &text) {
            o0->SetSubChannel(code, int32_t(value), text);
        };
        if (ModbusTemp[88] != 0) {
            const uint32_t id = ModbusTemp.GetImageLong(88);
            put(89, id, QStringLiteral("Device ID: ") + QString::number(id));
        }
        put(91, uint32_t(ModbusAppVariant),
            ModbusAppVariant < 1 ? QString() : QStringLiteral("Variant: ") + QString::number(ModbusAppVariant));
        if (hwReg && ModbusTemp[hwReg] != 0) {
            const uint16_t hw = ModbusTemp[hwReg];
            put(hwReg + 1, hw,
                hw == 0x14   ? QStringLiteral("HW: TR_IP")
                : hw == 0x28 ? QStringLiteral("HW: HUV_DIN")
                             : QString::number(hw));
        }
        put(93, uint32_t(ModbusAppVersion),
            ModbusAppVersion < 1 ? QString() : QStringLiteral("Version: ") + GwVersionText(ModbusAppVersion));
        // The index is stored as text too, and loading takes it from the text.
        put(95, uint32_t(VisibilityIndex), QString::number(VisibilityIndex));
        put(97, ModbusTemp[96], UnitIDText);
        put(99, ModbusTemp[98], IPAddressText);
        if (countReg) {
            // The text carries all eleven counts, while the value holds just the first. Counts 3,
            // 0, 2 and so on give "NumOfK5X;3;0;2;...", and nothing is stored when all are 0.
            QString text = QStringLiteral("NumOfK5X;");
            bool any = false;
            for (int32_t i = 0; i < 11; ++i) {
                text += QString::number(ModbusTemp[countReg + i]) + QLatin1Char(';');
                any = any || ModbusTemp[countReg + i] != 0;
            }
            if (any)
                put(countReg + 1, ModbusTemp[countReg], text);
        }
        for (int32_t r = 1; r <= 98; ++r) {
            // These registers are handled above, some with a text; storing them again here would
            // replace that text with an empty one.
            if ((r >= 50 && r <= 60) || (r >= 88 && r <= 92) || r == 94 || r == 96 || r == 98)
                continue;
            const TK5TRIPMBCrec &e = Map.MBCfg[size_t(r)];
            if (e.Typ == 0 || (e.CfgSize != 1 && e.CfgSize != 2))
                continue;
            // A two-register entry is stored whole under the code of its first register.
            const uint32_t v = e.CfgSize == 2 ? ModbusTemp.GetImageLong(r) : ModbusTemp[r];
            if (v != 0)
                put(r + 1, v, QString());
        }
        for (int32_t r = GwCfgRegFirst; r < GwCfgRegLast; r += 2)
            if (const uint32_t v = ModbusTemp.GetImageLong(r))
                put(r + 1, v, QString());
        // Configuration blocks that reach past the common range are kept pair by pair too, from
        // 890 on, so a pair that starts at 890 is not lost between the two rules.
        for (int32_t t = 1; t <= GwObjTypeMax; ++t) {
            const TK5TRIPMBECfg &b = Map.MBObj(t);
            if (b.Count <= 0 || b.ConfigStep <= 0 || b.ConfigOffset <= 0)
                continue;
            const int32_t end = b.ConfigOffset + b.Count * b.ConfigStep;
            // Stepping starts at the block's own offset, so the pairs follow the block whether it
            // begins on an even or odd register. The upper limit leaves room for the second
            // register of the last pair.
            for (int32_t r = b.ConfigOffset; r < end && r < TGwRegImage::kSize - 1; r += 2)
                if (r >= GwCfgRegLast)
                    if (const uint32_t v = ModbusTemp.GetImageLong(r))
                        put(r + 1, v, QString());
        }
    }
    // Status word: bits 0-7 version, 8-15 variant, 16-23 hardware type, 24-29 change bits, 30 and
    // 31 flags. Change bits 5, hardware 0x14, variant 3 and version 12 give 0x0514030C.
    uint32_t status = (ChangedBits & 0x3F) << 24;
    if (o0) {
        const uint32_t rf = ModbusTemp.GetImageLong(88);
        // Bit 31 tells that the gateway reported a radio ID other than the project's. Just the low
        // 24 bits are compared, and an ID of 0 counts as not yet read.
        if (rf != 0 && (rf & 0xFFFFFF) != (uint32_t(Prvek.ID) & 0xFFFFFF))
            status |= 0x80000000u;
        if (ModbusTemp[98] == 0x22)
            status |= 0x40000000u;
        status |= uint32_t(hwReg ? ModbusTemp[hwReg] & 0xFF : 0) << 16;
        status |= (uint32_t(ModbusAppVariant) & 0xFF) << 8;
        status |= uint32_t(ModbusAppVersion) & 0xFF;
    }
    QString map =
        QStringLiteral("00000000;") + Hex(uint32_t(Map.GetDSK5OTUsedMask(0xFFFFFF)), 8) + QStringLiteral(";MapOfK5X=");
    // The position in the list is the object type, so a type without objects still leaves its
    // semicolon: counts 2, 0, 5 give "2;;5;".
    for (int32_t t = 1; t <= GwObjTypeMax; ++t)
        map += (Map.MBObj(t).Count < 1 ? QString() : QString::number(Map.MBObj(t).Count)) + QLatin1Char(';');
    // The export settings only once the export page showed them: a window that never showed the
    // page has nothing new to say about them.
    if (MBExportPrepared)
        Store(Prvek).SetValue(kKeyExport, MBExportPreset, ExportConfigToText(MBExportConfig));
    Store(Prvek).SetValue(kKeyStatus, int32_t(status), map);
}

void TPCBSetupModel::LoadGwStateFromProject()
{
    // Everything starts from an empty, unknown state, so nothing of a former gateway remains when
    // the project has little or nothing stored.
    ModbusTemp.Clear();
    ModbusAppVariant = ModbusAppVersion = -1;
    SetGwAppVariant(0, 0);
    if (TZRF8Object *o0 = StateObject()) {
        // Variant and version are looked up ahead of the loop because SetGwAppVariant needs both
        // together, whatever their order in the list. The loop then passes over codes 91 and 93.
        const TZRF8SubChannel *v91 = TZRF8SubChannel::Find(o0->SubChannel, 91);
        const TZRF8SubChannel *v93 = TZRF8SubChannel::Find(o0->SubChannel, 93);
        if (v91)
            ModbusTemp[90] = uint16_t(v91->ObjType);
        if (v93) {
            ModbusTemp[92] = uint16_t(v93->ObjType);
            SetGwAppVariant(v91 ? v91->ObjType : 0, v93->ObjType);
        }
        for (const TZRF8SubChannel *s = o0->SubChannel; s; s = s->Dalsi) {
            const int32_t c = s->Code, r = c - 1;
            const uint32_t value = uint32_t(s->ObjType);
            switch (c) {
            case 51: {
                ModbusTemp[50] = uint16_t(value);
                const QStringList f = s->Popis.split(QLatin1Char(';'));
                // Field 0 is the label and field 1 the count already taken from the value, so
                // field 2 belongs to register 51 and field 11 to register 60. Longer texts are cut
                // off there.
                for (int32_t i = 2; i < f.size() && 49 + i <= 60; ++i)
                    ModbusTemp[49 + i] = uint16_t(f[i].toUInt());
                break;
            }
            case 71:
            case 73:
            case 91:
            case 93:
                break;
            case 75:
            case 92:
                ModbusTemp[r] = uint16_t(value);
                break;
            case 89:
                ModbusTemp.SetImageLong(88, value);
                ShowGwRFID(int32_t(value));
                break;
            case 95: {
                bool ok = false;
                const int32_t i = s->Popis.toInt(&ok);
                // A text that is no number gives 0, and other numbers are brought into 0 to 2.
                VisibilityIndex = ok ? std::clamp(i, 0, 2) : 0;
                ModbusTemp[94] = uint16_t(value);
                break;
            }
            case 97:
                UnitIDText = s->Popis;
                ModbusTemp[96] = uint16_t(value);
                break;
            case 99:
                ModbusTemp[98] = uint16_t(value);
                IPAddressText = s->Popis;
                break;
            default:
                // Below register 99 just the codes named above are taken back. From there on each
                // sub-channel holds a register pair, and the second register must still lie inside
                // the image.
                if (r >= 99 && r + 1 < TGwRegImage::kSize && value != 0)
                    ModbusTemp.SetImageLong(r, value);
                break;
            }
        }
    }
    // Of the status word just the six change bits are read back; the rest is derived anew at each
    // save.
    ChangedBits = 0;
    if (Prvek.CfgPlus && Prvek.CfgPlus->CodeExists(kKeyStatus) && !Prvek.CfgPlus->GetText(kKeyStatus).isEmpty())
        ChangedBits = (uint32_t(Prvek.CfgPlus->GetValue(kKeyStatus)) >> 24) & 0x3F;
    ShowChangedMark(-1);
}

void TPCBSetupModel::LoadListenList()
{
    ListenList.clear();
    QString text;
    // SaveListenList stores its text with value 0, so an entry with another value is not read as a
    // list.
    if (Prvek.CfgPlus && Prvek.CfgPlus->CodeExists(kKeyListen) && Prvek.CfgPlus->GetValue(kKeyListen) == 0)
        text = Prvek.CfgPlus->GetText(kKeyListen);
    std::map<uint32_t, uint32_t> stored; // channel ID -> stored item
    for (const QString &f : text.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        bool ok = false;
        // An item is "#" and eight hex digits: bits 0-23 channel ID, 24-27 type, 28 the tick.
        // "#1300ABCD" is channel 00ABCD of type 3, ticked. Items that do not parse are skipped,
        // and of two with the same ID the later one counts.
        const uint32_t v = f.trimmed().mid(1).toUInt(&ok, 16);
        if (ok && f.trimmed().startsWith(QLatin1Char('#')))
            stored[v & 0xFFFFFF] = v;
    }
    if (!Elements)
        return;
    for (TZRF8Element *e : *Elements) {
        if (e == &Prvek || !e->IsInArray(15) || e->CMDIMode != 3)
            continue;
        const QString device = e->Nazev(-1, false);
        for (TZRF8Object *ch = e->Objects; ch; ch = ch->Dalsi) {
            TGwListenItem item;
            item.Text = e->Nazev(ch->Index, false) + QStringLiteral(" (") + device + QStringLiteral(")[#") +
                        Hex(uint32_t(ch->ObjType) & 0xFF, 2) + QLatin1Char(']');
            // The type comes from the project as it is now. From the stored item just the tick is
            // used, so a changed channel type does not lose it.
            item.Code = (uint32_t(ch->ID) & 0xFFFFFF) | ((uint32_t(e->DejTyp(ch, false)) & 0xF) << 24);
            // Ticked unless the stored list says otherwise; a channel new since then is ticked.
            const auto it = stored.find(uint32_t(ch->ID) & 0xFFFFFF);
            if (it != stored.end())
                item.Checked = (it->second & 0x10000000u) != 0;
            ListenList.push_back(item);
        }
    }
    // Channels with equal texts keep their order in the project.
    std::stable_sort(ListenList.begin(), ListenList.end(),
                     [](const TGwListenItem &a, const TGwListenItem &b) { return a.Text < b.Text; });
}

void TPCBSetupModel::SaveListenList()
{
    QString text;
    // Written from the current list, so channels that have left the project drop out of the store
    // here. Checked decides bit 28, whatever Code holds there.
    for (const TGwListenItem &i : ListenList)
        text += QStringLiteral("#") + Hex(i.Checked ? (i.Code | 0x10000000u) : (i.Code & ~0x10000000u), 8) +
                QLatin1Char(';');
    Store(Prvek).SetValue(kKeyListen, 0, text);
}

// ---------------------------------------------------------------- service presets

namespace {

// Calls fn(slot, first register, step) for every slot of a type's configuration block.
template <typename F>
void ForEachSlot(const TK5TRIPCfgRegMap &map, int32_t t, F &&fn)
{
    // A type the map lacks, or whose block has no place or size, has no slots, so presets can be
    // applied to any map.
    const TK5TRIPMBECfg &b = map.MBObj(t);
    if (b.Count <= 0 || b.ConfigStep <= 0 || b.ConfigOffset <= 0)
        return;
    // With offset 200 and step 8, slot 2 starts at register 216.
    for (int32_t i = 0; i < b.Count; ++i)
        fn(i, b.ConfigOffset + i * b.ConfigStep, b.ConfigStep);
}

void ClearSlot(TGwRegImage &img, int32_t r, int32_t cs) { img.ClearRange(r, r + cs - 1); }

// Every empty slot of the device types gets a made-up device of the type's family, so that a
// gateway can be tried with all its objects in use.
void FillEmptySlots(const TK5TRIPCfgRegMap &map, TGwRegImage &img)
{
    struct TFamily {
        uint32_t family;
        int mod;
    };
    // Indexed by object type, with entry 0 as a filler. mod 0 gives a count of 0, mod 1 gives 1,
    // and larger ones run from 1 to mod and start again.
    const TFamily fam[8] = {{0, 0}, {0x21, 8}, {0x24, 1}, {0x28, 4}, {0x40, 0}, {0x84, 0}, {0x84, 0}, {0x80, 0}};
    for (int32_t t = 1; t <= 7; ++t)
        ForEachSlot(map, t, [&](int32_t i, int32_t r, int32_t) {
            // A slot is taken as soon as its low 24 bits are not 0, and is then left as it is.
            if ((img.GetImageLong(r) & 0xFFFFFF) != 0)
                return;
            const uint32_t count = fam[t].mod == 0 ? 0 : fam[t].mod == 1 ? 1 : uint32_t(i % fam[t].mod) + 1;
            // Type 1, slot 9: count 9 % 8 + 1 = 2, family 0x21 and number 900 give 0x02210384.
            // Just the slot's first pair is written.
            img.SetImageLong(r, (count << 24) | (fam[t].family << 16) | uint32_t(100 * i));
        });
}

// The IDs of devices and of their objects both count. They are compared by their low 24 bits, so
// id must come masked the same way.
bool IsProjectID(const TZRF8Elements *elements, int32_t id)
{
    if (id == 0 || !elements)
        return false;
    for (TZRF8Element *e : *elements) {
        bool known = (e->ID & 0xFFFFFF) == id;
        for (TZRF8Object *o = e->Objects; o && !known; o = o->Dalsi)
            known = (o->ID & 0xFFFFFF) == id;
        if (known)
            return true;
    }
    return false;
}

// The slots of the device types whose radio ID no device of the project has are cleared.
void ClearUnknownSlots(const TK5TRIPCfgRegMap &map, TGwRegImage &img, const TZRF8Elements *elements)
{
    for (int32_t t = 1; t <= 7; ++t)
        ForEachSlot(map, t, [&](int32_t, int32_t r, int32_t cs) {
            const uint32_t v = img.GetImageLong(r);
            // Slots with value 0 are cleared as well, which removes settings left behind an empty
            // ID. Without an element list no ID is known, and all device slots are cleared.
            if (v == 0 || !IsProjectID(elements, int32_t(v & 0xFFFFFF)))
                ClearSlot(img, r, cs);
        });
}

// Demo zones (zone i on day plan i + 1, output bit i) and day plans.
void InitZonesAndPlans(const TK5TRIPCfgRegMap &map, TGwRegImage &img)
{
    ForEachSlot(map, 12, [&](int32_t i, int32_t r, int32_t cs) {
        ClearSlot(img, r, cs);
        if (cs < 5)
            return; // a zone block too small for the demo values stays cleared
        img[r] = uint16_t(i + 1);
        img[r + 1] = 0xC83C;
        img[r + 2] = 1;
        // Shifting a 32-bit value by 32 or more is undefined, so zones from 32 on get no output.
        // The mask is stored low word first, unlike the pairs of SetImageLong: zone 17 gives
        // 0x20000, stored as 0 and 2.
        const uint32_t m = i < 32 ? 1u << i : 0;
        img[r + 3] = uint16_t(m & 0xFFFF);
        img[r + 4] = uint16_t(m >> 16);
    });
    ForEachSlot(map, 13, [&](int32_t, int32_t r, int32_t cs) {
        ClearSlot(img, r, cs);
        // The block has four quarters: times of the first and second day, then values of the first
        // and second day. A step of 32 gives 8 stamps per day.
        const int32_t q = cs / 4;
        for (int32_t l = 0; l < q; ++l) {
            // High word time in 5 s units, low word value. 0x0F78 is 3960 * 5 s = 05:30 with value
            // 201, 0x39A8 is 20:30 with value 0. Stamps from the third on all repeat the latter.
            const uint32_t v = l == 0 ? 0u : l == 1 ? 0x0F7800C9u : 0x39A80000u;
            img[r + l] = img[r + q + l] = uint16_t(v >> 16);
            img[r + 2 * q + l] = img[r + 3 * q + l] = uint16_t(v & 0xFFFF);
        }
    });
}

// The curve points of a flat curve (100 lux to 100 %) or of the demo curve.
uint32_t CurvePoint(int32_t l, bool demo)
{
    // The high word is the input, the low word the output, where 200 stands for 100 %.
    if (l == 0)
        return 0x000000C8;
    if (l == 1)
        return 0x006400C8;
    if (!demo)
        return 0x03E80000;
    // Point 2 is 200 and 180, point 14 is 1400 and 60; from there the output stays at 60, so the
    // two formulas join without a step.
    if (l <= 14)
        return (uint32_t(100 * l) << 16) + uint32_t(200 - 10 * l);
    return (uint32_t(100 * l) << 16) + 60;
}

void InitCurves(const TK5TRIPCfgRegMap &map, TGwRegImage &img, bool demo)
{
    ForEachSlot(map, 10, [&](int32_t, int32_t r, int32_t cs) {
        ClearSlot(img, r, cs);
        // The inputs of all points fill the first half of the block and the outputs the second, so
        // each point is split over two places.
        const int32_t h = cs / 2;
        for (int32_t l = 0; l < h; ++l) {
            const uint32_t v = CurvePoint(l, demo);
            img[r + l] = uint16_t(v >> 16);
            img[r + h + l] = uint16_t(v & 0xFFFF);
        }
    });
    ForEachSlot(map, 11, [&](int32_t i, int32_t r, int32_t cs) {
        ClearSlot(img, r, cs);
        img[r] = uint16_t(i + 1);
    });
}

// A demo day plan of the second kind: times 301 apart, values falling from 1,000,000 / 500.
void InitDemoPlans(const TK5TRIPCfgRegMap &map, TGwRegImage &img)
{
    // Time and divisor run on across the slots instead of starting anew for each plan.
    uint32_t t = 0;
    int32_t d = 0;
    ForEachSlot(map, 14, [&](int32_t, int32_t r, int32_t cs) {
        for (int32_t f = 0; f < cs / 4; ++f) {
            img.SetImageLong(r + 2 * f, t);
            // The first stamp gets 0, then the divisor goes 500, 499 and on down, giving 2000,
            // 2004 and so forth. Testing d avoids the division by zero.
            const float val = d == 0 ? 0.0f : float(std::lround(1000000.0 / d));
            uint32_t bits;
            // The float's bits are copied unchanged, which is the form DayPlanValueText reads
            // back.
            std::memcpy(&bits, &val, sizeof bits);
            img.SetImageLong(r + cs / 2 + 2 * f, bits);
            d = d == 0 ? 500 : d - 1;
            t += 301;
        }
    });
    // In milliseconds: 1000, 6123, 11246 and so on.
    ForEachSlot(map, 15, [&](int32_t i, int32_t r, int32_t) { img.SetImageLong(r, uint32_t(5123 * i + 1000)); });
}

} // namespace

void TPCBSetupModel::AdvanceComboChange(int32_t code)
{
    if (code <= 0)
        return;
    // The image is first brought up to date from the grids. Without this the presets would work on
    // old registers, and ImageToGrids at the end would overwrite edits made in the grids.
    Grids.BuildRegImageFromGrids(Map, ModbusTemp, ModbusAppVariant, ModbusAppVersion, VisibilityIndex, UnitID());
    // These codes are menu choices and not object types: 12 fills types 12 and 13, codes 13 and 14
    // fill types 10 and 11, and 15 fills types 14 and 15. Just the image and the grids change;
    // nothing is sent to the gateway here.
    switch (code) {
    case 99:
        FillEmptySlots(Map, ModbusTemp);
        break;
    case 10:
        for (int32_t t = 1; t <= 7; ++t)
            ForEachSlot(Map, t, [&](int32_t, int32_t r, int32_t cs) { ClearSlot(ModbusTemp, r, cs); });
        break;
    case 11:
        ClearUnknownSlots(Map, ModbusTemp, Elements);
        break;
    case 12:
        InitZonesAndPlans(Map, ModbusTemp);
        break;
    case 13:
    case 14:
        InitCurves(Map, ModbusTemp, code == 14);
        break;
    case 15:
        InitDemoPlans(Map, ModbusTemp);
        break;
    default:
        break;
    }
    ImageToGrids();
    Notify();
}
