/*
 * Holds a dimmer's settings as shadow copies while they are edited. The constructor loads the
 * channel bytes, names, configuration memory and base bytes from the element. The setters then
 * change the shadows and raise change flags, and Apply writes the flagged groups back. The page
 * queries read the same shadows, so an edit shows up in them before it is saved. DALI controller
 * changes bypass this scheme: they go through dali_ at once, and Cancel has dali_ undo them. The
 * controller must be opened before the tabs are built, because the tab list depends on it.
 */
#include "devices/dimmers/DimmSetup2Model.h"

#include "base/Codings.h"
#include "base/LanguageTexts.h"
#include "base/Services.h"
#include "devconfig/CurveEdit.h"
#include "devconfig/ElementSetup.h"
#include "devices/dali/DaliAC.h"
#include "devices/dimmers/DimmCoding.h"
#include "model/AppSetup.h"
#include "model/Element.h"
#include "model/Object.h"

#include <algorithm>
#include <cmath>

namespace {

QString Hex2(int32_t v) { return QStringLiteral("%1").arg(v & 0xFF, 2, 16, QLatin1Char('0')).toUpper(); }

// Returns the new byte and leaves b as it is, so callers have to assign the result back.
uint8_t setBit(uint8_t b, uint8_t mask, bool on) { return on ? uint8_t(b | mask) : uint8_t(b & ~mask); }

bool serviceFlag() { return (AppSetup.DbgFcnEn & DBGFCN_ADVANCED) != 0; }

} // namespace

TDimmSetup2Model::TDimmSetup2Model(TZRF8Element *Prvek, bool Online, int32_t StartObjIndex, bool defV3)
    : DefV3(defV3), prvek_(Prvek), online_(Online), startObjIndex_(StartObjIndex), control_(*this),
      dali_(*this, control_.Follow())
{
    // Without an element the shadows stay zero and no tab is built: Page then gives -3 and Apply
    // returns at once.
    if (!prvek_)
        return;
    prvek_->GetFWParams(true);
    DeviceName = prvek_->Nazev(-1, false);
    // Comes before ShowChannelTabs, which asks for the controller object, and before any edit, so
    // that the controller is remembered as the window found it.
    dali_.Open();
    for (int32_t c = 0; c < Channels; ++c) {
        TZRF8Object *o = Object(c);
        if (!o)
            continue;
        // One long channel switches the whole model to the V3 layout, and a true passed in by the
        // caller is not taken back.
        if (o->MemConfig.size() > 7)
            DefV3 = true;
        // A 7-byte object fills bytes 0-6 and leaves 7-10 at zero; anything past 11 bytes is not
        // loaded.
        std::copy_n(o->MemConfig.begin(), std::min<size_t>(o->MemConfig.size(), CfgLen),
                    NastaveniKanalu[size_t(c)].begin());
        JmenoKanalu[size_t(c)] = prvek_->Nazev(c, false);
    }
    const TZRF8Mem &cm = prvek_->MemConfig;
    for (int32_t i = 0; i < CfgMemLen && i < cm.Usable(); ++i)
        CfgMem[size_t(i)] = cm.Mem[size_t(i)];
    // The plain image above is loaded in either case; HasCfgRec decides which of the two forms
    // Apply writes back.
    if (cm.DataAllocType >= MemAlloc::ChainFirst) {
        HasCfgRec = true;
        TZRF8CfgRecList::DeCodeCfgMem(CfgRec, prvek_, 0);
    }
    Base.Load(prvek_);

    const TZRF8Mem &base = prvek_->MemBase;
    const int32_t fam = Family();
    // Family 0x38 is judged by FW2Ver, the other two by FWVer. A device that fails these tests
    // keeps family 0, which makes SetPOnTest and Apply leave the power-on bits alone.
    if ((fam == 0x38 && prvek_->FW2Ver >= 0x201) || (fam == 0x39 && FWVer() >= 0x507) ||
        (fam == 0x3F && FWVer() >= 0x410))
        pOnTestFamily_ = fam;
    // Byte 39 needs at least 40 usable bytes. With fewer, mode25Code_ stays -1 and pOnTest_ 0.
    if (base.Usable() > 39) {
        pOnTest_ = base.Mem[39] & 0x0C;
        if (fam == 0x2D)
            mode25Code_ = base.Mem[39];
    }

    ShowChannelTabs(0);
    control_.Open();
    // Cleared after the loading steps, so that nothing they set counts as an edit of the user.
    ChangeLabels = ChangeConfig = ChangeCfgMem = false;
    ChangeObjConfig.fill(false);
    Base.Changed = false;
    // ShowChannelTabs may have replaced a start index of 100 or more by DaliController, so both
    // forms are tested here.
    if (online_ && (startObjIndex_ > 99 || startObjIndex_ == DimmTab::DaliController))
        control_.ReadAllStates();
}

TDimmSetup2Model::~TDimmSetup2Model() = default;

// The family is bits 16-23 of the code: 0x2D0000 gives 0x2D. Without an element the result is 0,
// which matches none of the families tested here.
int32_t TDimmSetup2Model::Family() const { return prvek_ ? (prvek_->GetFC(0xFF8000) >> 16) & 0xFF : 0; }

int32_t TDimmSetup2Model::FWVer() const { return prvek_ ? prvek_->FWVer : 0; }

TZRF8Object *TDimmSetup2Model::Object(int32_t c) const
{
    if (!prvek_ || c < 0 || c >= Channels)
        return nullptr;
    // The index is checked again on the object found, so one with a different index counts as
    // missing.
    TZRF8Object *o = prvek_->ObjectOfIndex(c);
    if (!o || o->Index != c)
        return nullptr;
    // The first configuration byte decides the type; ObjType stands in only while the
    // configuration is empty.
    const int32_t type = o->MemConfig.empty() ? o->ObjType : o->MemConfig[0];
    return type == 8 ? nullptr : o;
}

// ---------------------------------------------------------------------------------------------
// Tabs

int32_t TDimmSetup2Model::Page() const
{
    if (tabs_.empty())
        return -3;
    // Values outside the known tabs still lead to a page: below -2 to all states, above 3 to
    // channel 0.
    if (selected_ < DimmTab::DaliController)
        return DimmTab::AllStates;
    return selected_ > 3 ? 0 : selected_;
}

void TDimmSetup2Model::SelectTab(int32_t value)
{
    // A value without a tab is ignored and the present selection stays.
    if (std::find(tabs_.begin(), tabs_.end(), value) != tabs_.end())
        selected_ = value;
}

void TDimmSetup2Model::ShowChannelTabs(int32_t mode)
{
    tabs_.clear();
    // INT32_MIN means nothing chosen, since -1 and -2 are real tab values. Only mode 0 looks for
    // the start object; the other modes end on the first tab.
    int32_t chosen = INT32_MIN;
    for (int32_t c = 0; c < Channels; ++c) {
        const TCfg &s = NastaveniKanalu[size_t(c)];
        // Channel 0 gets its tab even when switched off, the others need the enable bit. A defined
        // but disabled channel 2 therefore appears only in mode 1.
        if (s[0] != 0 && (c == 0 || (s[1] & 0x80) || mode == 1)) {
            tabs_.push_back(c);
            if (mode == 0 && c == startObjIndex_)
                chosen = c;
        }
    }
    // With a single channel tab there is no all-states tab.
    if (tabs_.size() >= 2) {
        tabs_.push_back(DimmTab::AllStates);
        if (mode == 0 && (startObjIndex_ == -1 || startObjIndex_ >= 100))
            chosen = DimmTab::AllStates;
    }
    if (dali_.HasDaliACObj()) {
        tabs_.push_back(DimmTab::DaliController);
        // Runs after the all-states choice so that it can override it: start index 103 first
        // selects all states, then the controller if its object has index 3. The stored start
        // index becomes -2, which the constructor tests afterwards.
        if (mode == 0 && startObjIndex_ == 100 + dali_.DaliAC()->DaliACObject->Index) {
            chosen = DimmTab::DaliController;
            startObjIndex_ = DimmTab::DaliController;
        }
    }
    selected_ = chosen != INT32_MIN ? chosen : (tabs_.empty() ? 0 : tabs_.front());
}

bool TDimmSetup2Model::AdvanceVisible() const
{
    if (advanced_)
        return false;
    // Channel 0 stands for the whole device here. DALI needs no service flag, the other kinds do.
    const int32_t k = Kind(0);
    if (k == DimmKind::Dali)
        return true;
    return (k == DimmKind::Power || (k == DimmKind::Dimmer && Family() == 0x2D)) && serviceFlag();
}

bool TDimmSetup2Model::DiagAvailable() const
{
    return (Kind(0) == DimmKind::Power || (Kind(0) == DimmKind::Dimmer && Family() == 0x2D)) && serviceFlag();
}

void TDimmSetup2Model::Advance()
{
    // Nothing resets this, so the extended view lasts as long as the model. Rebuilding the tabs
    // also moves the selection to the first one.
    advanced_ = true;
    if (DiagAvailable())
        diagOpen_ = true;
    ShowChannelTabs(1);
}

// ---------------------------------------------------------------------------------------------
// Channel page

TDimmSetup2Model::TModeGroup TDimmSetup2Model::Mode27(int32_t c) const
{
    TModeGroup g;
    const TCfg &s = Cfg(c);
    g.Item = (s[2] & 0x80) ? 1 : 0;
    switch (Kind(c)) {
    case DimmKind::Dimmer:
        // On family 0x3E the group disappears once bit 7 is set, unless the service flag is on.
        g.Visible = Family() != 0x3E || !(s[2] & 0x80) || serviceFlag();
        g.Caption = QStringLiteral("Dimm/Config/LogBox");
        g.Items = {QStringLiteral("Dimm/Config/LogBox0"), QStringLiteral("Dimm/Config/LogBox1")};
        break;
    case DimmKind::Power:
        g.Visible = true;
        g.Caption = QStringLiteral("Dimm/Config/D3LogBox");
        g.Items = {QStringLiteral("Dimm/Config/D3LogBox0"), QStringLiteral("Dimm/Config/D3LogBox1")};
        break;
    default:
        break;
    }
    return g;
}

TDimmSetup2Model::TModeGroup TDimmSetup2Model::Mode26(int32_t c) const
{
    TModeGroup g;
    const TCfg &s = Cfg(c);
    g.Item = (s[2] & 0x40) ? 1 : 0;
    const int32_t fam = Family();
    switch (Kind(c)) {
    case DimmKind::Dimmer:
        if (fam == 0x2D) {
            // An option already set stays visible without the service flag, so it can be switched
            // off; once it is cleared in the shadow the group is hidden.
            g.Visible = (s[2] & 0x40) || serviceFlag();
            g.Caption = QStringLiteral("Dimm/Config/PWMMode");
            g.Items = {QStringLiteral("Dimm/Config/PWMMode0"), QStringLiteral("Dimm/Config/PWMMode1")};
        } else if (fam != 0x3E) {
            g.Visible = true;
            g.Caption = QStringLiteral("Dimm/Config/OutMode");
            if (fam == 0x3F)
                g.Items = {QStringLiteral("Dimm/Config/OutModeZ0"), QStringLiteral("Dimm/Config/OutModeZ1")};
            else
                g.Items = {QStringLiteral("Dimm/Config/OutMode0"), QStringLiteral("Dimm/Config/OutMode1")};
        }
        break;
    case DimmKind::Dali:
        g.Visible = true;
        // Bit 7 changes what bit 6 means: colour coding on a colour channel, output mode on a
        // level channel. The group has to be fetched again after bit 7 changes.
        if (s[2] & 0x80) {
            g.Caption = QStringLiteral("Dimm/Config/D2ColorMode");
            g.Items = {QStringLiteral("Dimm/Config/D2ColorMode0"), QStringLiteral("Dimm/Config/D2ColorMode1")};
            g.Tall = true;
        } else {
            g.Caption = QStringLiteral("Dimm/Config/OutMode");
            g.Items = {QStringLiteral("Dimm/Config/D2OutMode0"), QStringLiteral("Dimm/Config/D2OutMode1")};
        }
        break;
    case DimmKind::Power:
        g.Visible = true;
        g.Caption = QStringLiteral("Dimm/Config/OutMode");
        g.Items = {QStringLiteral("Dimm/Config/D3OutMode0"), QStringLiteral("Dimm/Config/D3OutMode1")};
        break;
    default:
        break;
    }
    return g;
}

TDimmSetup2Model::TModeGroup TDimmSetup2Model::Mode25(int32_t c) const
{
    TModeGroup g;
    const TCfg &s = Cfg(c);
    g.Item = (s[2] & 0x20) ? 1 : 0;
    switch (Kind(c)) {
    case DimmKind::Dimmer:
        if (Family() == 0x2D) {
            g.Visible = (s[2] & 0x20) || serviceFlag();
            g.Caption = QStringLiteral("Dimm/Config/PWMPer");
            g.Items = {QStringLiteral("Dimm/Config/PWMDef"), QStringLiteral("Dimm/Config/PWMSet")};
        }
        break;
    case DimmKind::Power:
        // The load-type choice only where the configuration memory offers it.
        g.Visible = prvek_ && prvek_->MemConfig.Usable() >= 16 && CfgMem[30] == 1;
        g.Caption = QStringLiteral("Dimm/Config/D3LoadType");
        g.Items = {QStringLiteral("Dimm/Config/D3LoadType0"), QStringLiteral("Dimm/Config/D3LoadType1")};
        break;
    default:
        break;
    }
    return g;
}

QString TDimmSetup2Model::Mode25ItemSuffix() const { return DimmPwmChangeSuffix(mode25Code_); }

bool TDimmSetup2Model::Mode25ComboVisible(int32_t c) const
{
    return Family() == 0x2D && Kind(c) == DimmKind::Dimmer && (Cfg(c)[2] & 0x20);
}

std::vector<std::pair<QString, int32_t>> TDimmSetup2Model::Mode25ComboItems() const
{
    return DimmPwmChangeItems(prvek_ ? prvek_->lngSoubor : nullptr);
}

void TDimmSetup2Model::SetMode25Code(int32_t code)
{
    // Zero and negative values are not taken as codes, and the code must fit into one byte. A
    // rejected value does not raise ChangeConfig.
    if (code <= 0 || code > 255)
        return;
    mode25Code_ = code;
    ChangeConfig = true;
}

bool TDimmSetup2Model::MinLevelForcedEnabled(int32_t c) const
{
    return DefV3 && Cfg(c)[0] == DimmKind::Dali && ChannelOn(c);
}

int32_t TDimmSetup2Model::MinLevelForcedItem(int32_t c) const
{
    // The && chain binds tighter than ?:, so the whole condition picks between 1 and 0.
    return DefV3 && Cfg(c)[0] == DimmKind::Dali && (Cfg(c)[2] & 0x20) ? 1 : 0;
}

QString TDimmSetup2Model::MinLevelForcedText(int32_t c, const QString &text) const
{
    // The group is visible from a minimum of 2, so minimum - 1 is at least 1 there. A minimum of
    // 50 gives the levels 0, 1, 49 and 50.
    const int32_t min = Cfg(c)[4];
    QString t = text;
    t.replace(QStringLiteral("%0"), LevelToStr(0));
    t.replace(QStringLiteral("%1"), LevelToStr(1));
    t.replace(QStringLiteral("%2"), LevelToStr(min - 1));
    t.replace(QStringLiteral("%3"), LevelToStr(min));
    return t;
}

int32_t TDimmSetup2Model::RampFlags() const { return dali_.HasDaliACObj() ? 0x36 : 0x33; }

int32_t TDimmSetup2Model::PwrOnFlags(int32_t c) const
{
    const TCfg &s = Cfg(c);
    // These words also serve as marks: PwrOnValue compares with 0xA000 and PwrOnComboEnabled with
    // 0x8000, so a change here must be followed there.
    if (DefV3)
        return s[0] == DimmKind::Dali && FWVer() > 0x502 ? 0xE005 : 0xE001;
    return s[0] == DimmKind::Dali && FWVer() > 0x404 ? 0xA000 : 0x8000;
}

int32_t TDimmSetup2Model::PwrOnValue(int32_t c) const
{
    const TCfg &s = Cfg(c);
    // 0x200 is added for keeping the last level, 0x100 for a given level, and the low byte is that
    // level. On V3, byte 7 = 100 with bit 4 set gives 0x164. The V2 layout has no level byte, so
    // the level is fixed at 200: 0x1C8.
    int32_t l = (s[1] & 0x20) ? 0x200 : 0;
    if (s[2] & 0x10) {
        if (DefV3)
            l += 0x100 + s[7];
        else if (PwrOnFlags(c) == 0xA000)
            l += 0x1C8;
    }
    return l;
}

int32_t TDimmSetup2Model::Timer2Value(int32_t c) const
{
    const TCfg &s = Cfg(c);
    // In the V2 layout bytes 5 and 6 form one number: 1 and 44 give 300 tenths, 30 seconds.
    return DefV3 ? s[6] : s[5] * 256 + s[6];
}

QString TDimmSetup2Model::DebugText(int32_t c, int32_t counter) const
{
    QString t = QStringLiteral("CFG[]=");
    for (int32_t i = 0; i < 8; ++i)
        t += Hex2(Cfg(c)[size_t(i)]) + QLatin1Char(' ');
    return t + QStringLiteral("[%1]").arg(counter);
}

QString TDimmSetup2Model::VoltageText(int32_t c) const
{
    const int32_t fam = Family();
    if (!IsBetaFcnEnabled() || Kind(c) != DimmKind::Dimmer || fam == 0x2D || fam == 0x3E)
        return QString();
    const uint32_t word = TypeWord(c, 3 + 8);
    return DimmVoltageText(200, word) + QLatin1Char('\n') + DimmVoltageText(100, word) + QStringLiteral("\n\n") +
           DimmVoltageText(1, word) + QStringLiteral("\n\n") + DimmVoltageText(0, word);
}

// Bits 8-15 of the object's word are replaced by shadow byte 2: 0x00120004 with mode byte 0x40
// becomes 0x00124004.
uint32_t TDimmSetup2Model::TypeWord(int32_t c, uint32_t flags) const
{
    // The shadow's mode bits: what the page shows, not yet written.
    return (DimmChannelTypeWord(Object(c), flags) & 0xFFFF00FFu) | uint32_t(Cfg(c)[2]) << 8;
}

// ---------------------------------------------------------------------------------------------
// Edits

void TDimmSetup2Model::SetPwrOnBox(int32_t c, bool keep)
{
    // The channel setters wrap the index with c & 3, so 4 edits channel 0; SetChannelName rejects
    // such an index instead.
    TCfg &s = NastaveniKanalu[size_t(c & 3)];
    s[1] = setBit(s[1], 0x20, keep);
    markChanged(c & 3);
}

void TDimmSetup2Model::SetPwrOnValue(int32_t c, int32_t v)
{
    c &= 3;
    TCfg &s = NastaveniKanalu[size_t(c)];
    // The reverse of PwrOnValue. With 0x200 only the keep bit changes, so bit 4 and the V3 level
    // survive and are there again when the box is cleared.
    if (v & 0x200) {
        s[1] |= 0x20;
    } else {
        s[1] &= uint8_t(~0x20);
        if (DefV3) {
            s[2] = setBit(s[2], 0x10, v & 0x100);
            s[7] = uint8_t(v & 0xFF);
        } else if (s[0] == DimmKind::Dali && FWVer() > 0x404) {
            // Here only the given-level bit is stored, as this layout has no byte for the level.
            // Other V2 channels lose just the keep bit.
            s[2] = setBit(s[2], 0x10, v & 0x100);
        }
    }
    markChanged(c);
}

void TDimmSetup2Model::SetMinLevelForced(int32_t c, int32_t value)
{
    c &= 3;
    // On other channel kinds bit 5 is a different option, such as the load type of a power dimmer,
    // so it must not be touched here.
    if (!(DefV3 && Cfg(c)[0] == DimmKind::Dali))
        return;
    TCfg &s = NastaveniKanalu[size_t(c)];
    s[2] = setBit(s[2], 0x20, value > 0);
    markChanged(c);
}

void TDimmSetup2Model::SetManualTime(int32_t c, int32_t code)
{
    c &= 3;
    TCfg &s = NastaveniKanalu[size_t(c)];
    // Only the low four bits are replaced. A negative code is stored as 0, and 18 would be stored
    // as 2.
    s[2] = uint8_t((s[2] & 0xF0) | (std::max(code, 0) & 0x0F));
    markChanged(c);
}

void TDimmSetup2Model::SetModeBit(int32_t c, int32_t bit, bool on)
{
    // Bits 0-4 hold the manual ramp code and the power-on flag, which have setters of their own.
    if (bit < 5 || bit > 7)
        return;
    c &= 3;
    TCfg &s = NastaveniKanalu[size_t(c)];
    s[2] = setBit(s[2], uint8_t(1 << bit), on);
    markChanged(c);
}

void TDimmSetup2Model::SetRampItem(int32_t c, int32_t v)
{
    c &= 3;
    TCfg &s = NastaveniKanalu[size_t(c)];
    // The old byte is passed in because rise and decay share it. A negative result leaves the byte
    // alone and the channel unmarked.
    const int32_t ramp = RampComboValue(s[3], v);
    if (ramp < 0)
        return;
    s[3] = uint8_t(ramp);
    markChanged(c);
}

void TDimmSetup2Model::SetMinLevel(int32_t c, int32_t level)
{
    c &= 3;
    TCfg &s = NastaveniKanalu[size_t(c)];
    s[4] = uint8_t(std::clamp(level, 0, 255));
    // The minimum pushes the maximum up: 120 against a maximum of 100 makes both 120. On V2, byte
    // 5 is the high byte of the low-level time and must stay as it is.
    if (DefV3 && s[5] < s[4])
        s[5] = s[4];
    markChanged(c);
}

void TDimmSetup2Model::SetMaxLevel(int32_t c, int32_t level)
{
    c &= 3;
    if (!DefV3)
        return;
    TCfg &s = NastaveniKanalu[size_t(c)];
    s[5] = uint8_t(std::clamp(level, 1, 255));
    // The mirror of SetMinLevel: a maximum of 80 pulls a minimum of 100 down to 80.
    if (s[4] > s[5])
        s[4] = s[5];
    markChanged(c);
}

void TDimmSetup2Model::SetTimer2(int32_t c, int32_t tenths)
{
    c &= 3;
    TCfg &s = NastaveniKanalu[size_t(c)];
    if (DefV3) {
        // V3 has one byte for the time, since byte 5 is the maximum level, so a time code is
        // stored. V2 stores the tenths themselves, and 70000 is limited to 65535.
        s[6] = ValueToTimeCode(uint32_t(std::max(tenths, 0)), 1);
    } else {
        const int32_t v = std::clamp(tenths, 0, 0xFFFF);
        s[5] = uint8_t(v >> 8);
        s[6] = uint8_t(v & 0xFF);
    }
    markChanged(c);
}

void TDimmSetup2Model::SetDisabled(int32_t c, bool ticked)
{
    c &= 3;
    TCfg &s = NastaveniKanalu[size_t(c)];
    // Bits 7 and 6 change together and the rest stays: 0xE0 becomes 0x20 when disabled, so the
    // keep-level bit survives.
    s[1] = ticked ? uint8_t(s[1] & ~0xC0) : uint8_t(s[1] | 0xC0);
    // A DALI channel is also switched on the DALI side straight away, not at Apply; the shadow is
    // already up to date by then.
    if ((s[0] & 0x7F) == DimmKind::Dali)
        dali_.SetChannelActive(c, !ticked);
    markChanged(c);
}

void TDimmSetup2Model::SetChannelName(int32_t c, const QString &name)
{
    // JmenoKanalu has room for 8 names, but only the first 4 are loaded and written back.
    if (c < 0 || c >= Channels)
        return;
    JmenoKanalu[size_t(c)] = name;
    ChangeLabels = true;
}

void TDimmSetup2Model::SetDeviceName(const QString &name)
{
    DeviceName = name;
    ChangeLabels = true;
}

// ---------------------------------------------------------------------------------------------
// Byte 39

std::vector<std::pair<QString, int32_t>> TDimmSetup2Model::POnTestItems() const
{
    // The values are bits 3-2 in their place in byte 39, so they are stored without shifting.
    // Family 0x3F offers four settings, the others three, without 4.
    if (pOnTestFamily_ == 0x3F)
        return {{QStringLiteral("Dimm/Config/DIMM1PONC"), 12},
                {QStringLiteral("Dimm/Config/DIMM1PON8"), 8},
                {QStringLiteral("Dimm/Config/DIMM1PON4"), 4},
                {QStringLiteral("Dimm/Config/DIMM1PON0"), 0}};
    if (pOnTestFamily_ != 0)
        return {{QStringLiteral("Dimm/Config/DALI2NPON0"), 0},
                {QStringLiteral("Dimm/Config/DALI2NPON8"), 8},
                {QStringLiteral("Dimm/Config/DALI2NPONC"), 12}};
    return {};
}

QString TDimmSetup2Model::POnTestLabel() const
{
    return pOnTestFamily_ == 0x3F ? QStringLiteral("Dimm/Config/DIMM1PON") : QStringLiteral("Dimm/Config/DALI2NPON");
}

void TDimmSetup2Model::SetPOnTest(int32_t value)
{
    if (!POnTestAvailable())
        return;
    pOnTest_ = value & 0x0C;
    ChangeConfig = true;
}

// ---------------------------------------------------------------------------------------------
// Curves

uint32_t TDimmSetup2Model::CurveMode() const
{
    const uint32_t mode = cemInLight16 | cemInPercent | cemInSelect | cemOutPercentNormalLow | cemShowBoth;
    return FWVer() >= 0x510 ? mode | cemInLight16DIV : mode;
}

std::pair<int32_t, int32_t> TDimmSetup2Model::CurveLimits(int32_t c) const
{
    const TCfg &s = Cfg(c);
    // V2 has no maximum level, its byte 5 being part of the time, so the upper limit is fixed at
    // 200.
    return {s[4], DefV3 ? s[5] : 200};
}

// ---------------------------------------------------------------------------------------------
// OK

QString TDimmSetup2Model::Apply()
{
    if (!prvek_)
        return QString();
    // The records first: when they do not fit nothing else is written either.
    if (ChangeCfgMem && HasCfgRec) {
        // Encoding works on the element's own memory, so bytes and state are saved first and put
        // back when it returns a negative result. The early return then leaves names, channels and
        // base bytes unwritten.
        const TBytes before = prvek_->MemConfig.Mem;
        const int32_t state = prvek_->MemConfig.State;
        if (TZRF8CfgRecList::EnCodeCfgMem(CfgRec, prvek_, 0) < 0) {
            prvek_->MemConfig.Mem = before;
            prvek_->MemConfig.State = state;
            return LngText(prvek_->lngSoubor, QStringLiteral("Base/Config/CfgRec/MemFullCaption"));
        }
        prvek_->MemConfig.State = MemState::Changed;
    } else if (ChangeCfgMem) {
        TZRF8Mem &cm = prvek_->MemConfig;
        for (int32_t i = 0; i < CfgMemLen && i < cm.Usable(); ++i)
            cm.Mem[size_t(i)] = CfgMem[size_t(i)];
        cm.State = MemState::Changed;
    }
    if (ChangeLabels) {
        // One flag covers the device name and the channel names, so they are written together,
        // skipping channels without an object.
        prvek_->NastavNazev(-1, DeviceName);
        for (int32_t c = 0; c < Channels; ++c)
            if (Object(c))
                prvek_->NastavNazev(c, JmenoKanalu[size_t(c)]);
    }
    for (int32_t c = 0; c < Channels; ++c) {
        TZRF8Object *o = Object(c);
        if (!o || !ChangeObjConfig[size_t(c)])
            continue;
        // The object's length is kept: 7 bytes stay 7, and bytes past the 11th keep their content.
        const size_t n = std::min<size_t>(o->MemConfig.size(), CfgLen);
        std::copy_n(NastaveniKanalu[size_t(c)].begin(), n, o->MemConfig.begin());
        o->MemConfigState = MemState::Changed;
    }
    if (ChangeConfig || Base.Changed) {
        TCommonBaseSetup setup;
        Base.AddTo(setup, *prvek_, Base.ManControl);
        const TZRF8Mem &base = prvek_->MemBase;
        if (base.Usable() > 39) {
            // Starts from the device's byte, so it is written back unchanged when neither case
            // below applies. With 0x5C and a power-on choice of 4 the result is 0x54.
            uint8_t b39 = base.Mem[39];
            // The power-on test owns bits 3-2 only: the other bits stay as the device has them.
            if (POnTestAvailable())
                b39 = uint8_t((b39 & ~0x0C) | (pOnTest_ & 0x0C));
            // On family 0x2D the code takes the whole byte. This cannot clash with the power-on
            // bits, since pOnTestFamily_ is never 0x2D.
            if (Family() == 0x2D && mode25Code_ > 0)
                b39 = uint8_t(mode25Code_);
            setup.Extra.push_back({39, b39});
        }
        ApplyCommonBaseSetup(*prvek_, setup);
    }
    // Set even when no change flag was raised. The flags themselves stay set, so a second Apply
    // would write the same groups again.
    prvek_->ZmenaZobrazeni = true;
    return QString();
}

// ---------------------------------------------------------------------------------------------
// State timer

void TDimmSetup2Model::Tick()
{
    // The gear-error scan counts calls, not time, so the caller's interval sets its length: 50
    // ticks at 200 ms are 10 seconds.
    control_.Tick();
    dali_.Tick();
}
