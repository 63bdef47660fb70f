/*
 * Holds an editable copy of a dimmer's names, channel configurations, base choices and
 * configuration memory, and runs the live level display and commands of its four channels. The
 * constructor fills the copies from the element, the setters alter them and raise change flags,
 * and Apply writes back the groups whose flag is up, so a model dropped without Apply leaves the
 * stored settings as they were. Tabs and option groups are worked out from the copies, while
 * levels and status come from the objects' own memory. Online, Tick refreshes the view, lets the
 * follow logic work on the channels and replaces its reads with progress polls while a DALI
 * addressing runs.
 */
#include "devices/dimmers/DimmSetupModel.h"

#include "base/Codings.h"
#include "base/LanguageTexts.h"
#include "base/TypedNote.h"
#include "devconfig/ElementSetup.h"
#include "devconfig/LinkWindow.h"
#include "devices/dimmers/DimmCoding.h"
#include "devices/dimmers/DimmSetup2Control.h"
#include "model/AppSetup.h"
#include "model/DeviceWork.h"
#include "model/Element.h"
#include "model/Object.h"

#include <algorithm>
#include <cmath>

namespace {

// The mask keeps the result at two digits: 5 gives "05" and 0x1AB gives "AB".
QString Hex2(int32_t v) { return QStringLiteral("%1").arg(v & 0xFF, 2, 16, QLatin1Char('0')).toUpper(); }

// The DALI application controller (configuration byte 0 = 8) is not a channel of this window.
constexpr int32_t kControllerType = 8;

} // namespace

TDimmSetupModel::TDimmSetupModel(TZRF8Element *Prvek, bool Online, int32_t StartObjIndex)
    : prvek_(Prvek), online_(Online), startObjIndex_(StartObjIndex), follow_(Channels, Online)
{
    // Without an element the copies stay zero, no tab is built and no read is started; the methods
    // below test for null themselves.
    if (!prvek_)
        return;
    prvek_->GetFWParams(true);
    DeviceName = prvek_->Nazev(-1, false);
    for (int32_t c = 0; c < Channels; ++c) {
        const TZRF8Object *o = Object(c);
        if (!o)
            continue;
        // The length is the smaller of both sizes. Bytes the object lacks stay 0, so an object
        // with no configuration read yet has kind 0 and gets no tab at first.
        std::copy_n(o->MemConfig.begin(), std::min<size_t>(o->MemConfig.size(), CfgLen),
                    NastaveniKanalu[size_t(c)].begin());
        JmenoKanalu[size_t(c)] = prvek_->Nazev(c, false);
        // The slider starts at the level last read.
        if (o->MemState.size() >= 5)
            newLevel_[size_t(c)] = std::min<int32_t>(o->MemState[1], 200);
    }
    const TZRF8Mem &cm = prvek_->MemConfig;
    for (int32_t i = 0; i < CfgMemLen && i < cm.Usable(); ++i)
        CfgMem[size_t(i)] = cm.Mem[size_t(i)];
    Base.Load(prvek_);
    const TZRF8Mem &base = prvek_->MemBase;
    // Byte 39 needs at least 40 usable bytes. Its code is loaded on any family, but Apply writes
    // it back as a whole on family 0x2D alone.
    if (base.Usable() > 39) {
        mode25Code_ = base.Mem[39];
        // Bits 3-2 pick the item: 0x5B & 0x0C is 8 and selects the item of value 8. A stored 4
        // matches no item, so pOnTest_ stays -1 and Apply leaves those bits alone.
        if (POnTestAvailable())
            for (const auto &[path, value] : POnTestItems())
                if (value == (base.Mem[39] & 0x0C))
                    pOnTest_ = value;
    }
    // Must follow the copying above, because without the advanced view the tabs are chosen by
    // Exists, which reads the copied bytes.
    buildTabs(false);
    for (int32_t c = 0; c < Channels; ++c)
        ShowChannelState(c);
    if (online_)
        ReadAllStates();
}

// Takes bits 23-16 of the code, so 0x2D8000 gives 0x2D. The 0 returned without an element equals
// none of the family codes tested here.
int32_t TDimmSetupModel::Family() const { return prvek_ ? (prvek_->GetFC(0xFF8000) >> 16) & 0xFF : 0; }

int32_t TDimmSetupModel::FW2Ver() const { return prvek_ ? prvek_->FW2Ver : 0; }

bool TDimmSetupModel::ServiceFlag() { return (AppSetup.DbgFcnEn & DBGFCN_ADVANCED) != 0; }

TZRF8Object *TDimmSetupModel::Object(int32_t c) const
{
    if (!prvek_ || c < 0 || c >= Channels)
        return nullptr;
    // The index is compared again, so an object that sits under another index is not taken for
    // this channel. Callers treat null as "no such channel" and can rely on c being 0-3 once they
    // hold an object.
    TZRF8Object *o = prvek_->ObjectOfIndex(c);
    if (!o || o->Index != c)
        return nullptr;
    // Until the configuration has been read, the object's type stands in for its first byte.
    const int32_t type = o->MemConfig.empty() ? o->ObjType : o->MemConfig[0];
    return type == kControllerType ? nullptr : o;
}

// ---------------------------------------------------------------------------------------------
// Tabs

std::vector<int32_t> TDimmSetupModel::BuildTabs(const std::array<bool, Channels> &shown, bool all,
                                                int32_t startObjIndex, int32_t &selected)
{
    // Example: channels 0 and 2 shown, all false. The tabs become 0, 2, -1; startObjIndex 2
    // selects 2, startObjIndex 1 has no tab and falls back to 0, and startObjIndex -1 selects
    // AllStates.
    std::vector<int32_t> tabs;
    // "Nothing chosen" needs a value of its own, since -1 already means AllStates.
    int32_t chosen = INT32_MIN;
    for (int32_t c = 0; c < Channels; ++c) {
        if (shown[size_t(c)]) {
            tabs.push_back(c);
            if (c == startObjIndex)
                chosen = c;
        }
    }
    // At this point the list holds channels alone, so the size counts channel tabs.
    if (tabs.size() >= 2 || (all && !tabs.empty())) {
        tabs.push_back(AllStates);
        if (all || startObjIndex < 0)
            chosen = AllStates;
    }
    // A lone channel tab wins even when startObjIndex is below 0. With no tab at all, AllStates is
    // selected although the list does not contain it.
    if (tabs.size() < 2 || chosen == INT32_MIN)
        chosen = tabs.empty() ? AllStates : tabs.front();
    selected = chosen;
    return tabs;
}

void TDimmSetupModel::buildTabs(bool all)
{
    const int32_t objects = prvek_ ? std::min<int32_t>(prvek_->ObjNum, Channels) : 0;
    std::array<bool, Channels> shown{};
    // The normal view goes by the edited copy (kind not 0 and enabled), the advanced one by the
    // objects the element has. Tabs are rebuilt in the constructor and in Advance, so disabling a
    // channel does not remove its tab at once.
    for (int32_t c = 0; c < Channels; ++c)
        shown[size_t(c)] = all ? (c < objects && Object(c)) : Exists(c);
    tabs_ = BuildTabs(shown, all, startObjIndex_, selected_);
}

void TDimmSetupModel::SelectTab(int32_t value)
{
    // A value without a tab is ignored, so a stale or unknown one cannot change the page.
    if (std::find(tabs_.begin(), tabs_.end(), value) != tabs_.end())
        selected_ = value;
}

bool TDimmSetupModel::AdvanceVisible() const
{
    // Advancing is one way: advanced_ is not reset, so the button stays hidden afterwards.
    if (advanced_)
        return false;
    // Channel 0 decides for the whole device. A DALI output offers the advanced tabs to everybody,
    // the power stages need the service flag.
    const int32_t k = Kind(0);
    return k == 4 || (k == 5 && ServiceFlag()) || (k == 3 && Family() == 0x2D && ServiceFlag());
}

bool TDimmSetupModel::DiagAvailable() const { return ServiceFlag() && (Kind(0) == 5 || DiagFamily4()); }

void TDimmSetupModel::Advance()
{
    advanced_ = true;
    buildTabs(true);
    refreshDiag();
}

void TDimmSetupModel::refreshDiag()
{
    if (!DiagAvailable())
        return;
    // DiagAvailable lets through just two cases, so the else branch is a channel 0 of kind 5.
    if (DiagFamily4())
        DimmDiagGridUpdate4(prvek_, diag_);
    else
        DimmDiagGridUpdate16(prvek_, diag_);
}

// ---------------------------------------------------------------------------------------------
// Channel page

TDimmSetupModel::TModeGroup TDimmSetupModel::Mode27(int32_t c) const
{
    TModeGroup g;
    const TCfg &s = Cfg(c);
    // Item is taken from the bit whether or not the group is visible, so a hidden group still
    // reports the stored setting.
    g.Item = (s[2] & 0x80) ? 1 : 0;
    switch (Kind(c)) {
    case 3:
        // On family 0x3E the group is hidden once bit 7 is set, unless the service flag is on.
        g.Visible = Family() != 0x3E || !(s[2] & 0x80) || ServiceFlag();
        g.Caption = QStringLiteral("Dimm/Config/LogBox");
        g.Items = {QStringLiteral("Dimm/Config/LogBox0"), QStringLiteral("Dimm/Config/LogBox1")};
        break;
    case 4:
        g.Caption = QStringLiteral("Dimm/Config/D2LogBox");
        g.Items = {QStringLiteral("Dimm/Config/D2LogBox0"), QStringLiteral("Dimm/Config/D2LogBox1")};
        break;
    case 5:
        g.Visible = true;
        g.Caption = QStringLiteral("Dimm/Config/D3LogBox");
        g.Items = {QStringLiteral("Dimm/Config/D3LogBox0"), QStringLiteral("Dimm/Config/D3LogBox1")};
        break;
    default:
        break;
    }
    return g;
}

TDimmSetupModel::TModeGroup TDimmSetupModel::Mode26(int32_t c) const
{
    TModeGroup g;
    const TCfg &s = Cfg(c);
    g.Item = (s[2] & 0x40) ? 1 : 0;
    switch (Kind(c)) {
    case 3:
        if (Family() == 0x2D) {
            // A bit that is already set stays visible without the service flag; a clear one is
            // offered in the service view alone.
            g.Visible = (s[2] & 0x40) || ServiceFlag();
            g.Caption = QStringLiteral("Dimm/Config/PWMMode");
            g.Items = {QStringLiteral("Dimm/Config/PWMMode0"), QStringLiteral("Dimm/Config/PWMMode1")};
        } else if (Family() != 0x3E) {
            g.Visible = true;
            g.Caption = QStringLiteral("Dimm/Config/OutMode");
            g.Items = {QStringLiteral("Dimm/Config/OutMode0"), QStringLiteral("Dimm/Config/OutMode1")};
        }
        break;
    case 4:
        g.Visible = true;
        g.Caption = QStringLiteral("Dimm/Config/OutMode");
        g.Items = {QStringLiteral("Dimm/Config/D2OutMode0"), QStringLiteral("Dimm/Config/D2OutMode1")};
        break;
    case 5:
        g.Visible = true;
        g.Caption = QStringLiteral("Dimm/Config/OutMode");
        g.Items = {QStringLiteral("Dimm/Config/D3OutMode0"), QStringLiteral("Dimm/Config/D3OutMode1")};
        break;
    default:
        break;
    }
    return g;
}

TDimmSetupModel::TModeGroup TDimmSetupModel::Mode25(int32_t c) const
{
    TModeGroup g;
    const TCfg &s = Cfg(c);
    g.Item = (s[2] & 0x20) ? 1 : 0;
    if (Kind(c) == 3 && Family() == 0x2D) {
        g.Visible = (s[2] & 0x20) || ServiceFlag();
        g.Caption = QStringLiteral("Dimm/Config/PWMPer");
        g.Items = {QStringLiteral("Dimm/Config/PWMDef"), QStringLiteral("Dimm/Config/PWMSet")};
    } else if (Kind(c) == 5) {
        // The load type only where the device's configuration memory offers it.
        g.Visible = prvek_ && prvek_->MemConfig.Usable() > 30 && prvek_->MemConfig.Mem[30] == 1;
        g.Caption = QStringLiteral("Dimm/Config/D3LoadType");
        g.Items = {QStringLiteral("Dimm/Config/D3LoadType0"), QStringLiteral("Dimm/Config/D3LoadType1")};
    }
    return g;
}

QString TDimmSetupModel::Mode25ItemSuffix() const { return DimmPwmChangeSuffix(mode25Code_); }

bool TDimmSetupModel::Mode25ComboVisible(int32_t c) const
{
    // Reads the edited copy, so the list of change times appears as soon as item 1 of the period
    // group is stored by SetRateOrMode.
    return Family() == 0x2D && Kind(c) == 3 && (Cfg(c)[2] & 0x20);
}

std::vector<std::pair<QString, int32_t>> TDimmSetupModel::Mode25ComboItems() const
{
    return DimmPwmChangeItems(prvek_ ? prvek_->lngSoubor : nullptr);
}

void TDimmSetupModel::SetMode25Code(int32_t code)
{
    // Code 0 is refused because Apply takes values above 0 as a code to write; the upper limit
    // keeps the code within one byte.
    if (code <= 0 || code > 255)
        return;
    mode25Code_ = code;
    ChangeConfig = true;
}

QString TDimmSetupModel::Delay2Text(int32_t tenths) { return SecondsToTimeStr(1, false, tenths / 10.0); }

QString TDimmSetupModel::TimeText(int32_t index)
{
    // The ramp texts without their unit: the list's values are all times.
    QString t = RampCodeText(index & 15);
    // Texts in minutes have no such ending and pass unchanged.
    if (t.endsWith(QStringLiteral(" s")))
        t.chop(2);
    return t;
}

// ---------------------------------------------------------------------------------------------
// Edits

void TDimmSetupModel::SetChannelName(int32_t c, const QString &name)
{
    if (c < 0 || c >= Channels)
        return;
    JmenoKanalu[size_t(c)] = name;
    ChangeLabels = true;
}

void TDimmSetupModel::SetDeviceName(const QString &name)
{
    DeviceName = name;
    ChangeLabels = true;
}

void TDimmSetupModel::SetRateOrMode(int32_t c, bool mode27, bool mode26, bool mode25, int32_t manual, int32_t rise,
                                    int32_t decay, bool pwrOn)
{
    if (c < 0 || c >= Channels)
        return;
    TCfg &s = NastaveniKanalu[size_t(c)];
    // A list without a selection gives -1, which the mask alone would turn into 15; max makes it
    // 0. Example: manual 5 with mode27 and mode25 set gives 0x05 | 0x80 | 0x20 = 0xA5.
    s[2] = uint8_t((std::max(manual, 0) & 0x0F) | (mode27 ? 0x80 : 0) | (mode26 ? 0x40 : 0) | (mode25 ? 0x20 : 0));
    // Rise 3 and decay 12 give 0x3C.
    s[3] = uint8_t((std::max(rise, 0) & 0x0F) << 4 | (std::max(decay, 0) & 0x0F));
    // Touches bit 5 alone, so the enable bits 7-6 that SetDisabled handles are kept.
    s[1] = uint8_t(pwrOn ? (s[1] | 0x20) : (s[1] & ~0x20));
    markChanged(c);
}

void TDimmSetupModel::SetMinLevel(int32_t c, int32_t level)
{
    if (c < 0 || c >= Channels)
        return;
    NastaveniKanalu[size_t(c)][4] = uint8_t(std::clamp(level, 0, 200));
    markChanged(c);
}

bool TDimmSetupModel::SetDelay2Text(int32_t c, const QString &text, QString *note)
{
    if (c < 0 || c >= Channels)
        return false;
    const std::optional<double> seconds = EditTimeToSeconds(text);
    // Infinity and NaN are refused here because they have no meaningful count of tenths to store.
    if (!seconds || !std::isfinite(*seconds))
        return false;
    // The smallest count of tenths that leaves at most 0.04 s of the typed time uncounted.
    const double tenths = std::ceil((*seconds - 0.04) * 10.0 - 1e-6);
    // 2.54 s gives 25 tenths and 2.55 s gives 26; the 1e-6 absorbs floating-point error at the
    // edge. Clamping comes before the conversion, as a long typed time could exceed the integer
    // range: 7000 s gives 70000 and is stored as 65535.
    const int32_t n = int32_t(std::clamp(tenths, 0.0, 65535.0));
    TCfg &s = NastaveniKanalu[size_t(c)];
    // High byte first, as Delay2Index reads it: 300 tenths (30 s) is 0x012C and is stored as 0x01,
    // 0x2C.
    s[5] = uint8_t(n >> 8);
    s[6] = uint8_t(n);
    markChanged(c);
    // The note gets the count before clamping together with the text of the stored value, so it
    // can tell the two apart.
    if (note)
        *note =
            TypedRangeNote(LngText(prvek_ ? prvek_->lngSoubor : nullptr, QStringLiteral("Dimm/Config/LowLevelTime")),
                           text, tenths, 0, 65535, Delay2Text(n));
    return true;
}

void TDimmSetupModel::StepDelay2(int32_t c, bool up)
{
    if (c < 0 || c >= Channels)
        return;
    int32_t v = Delay2Index(c);
    TimeValueStep(v, 10, up);
    // Without the clamp a step past either end would wrap in the two bytes: 65536 would be stored
    // as 0 and -1 as 65535.
    v = std::clamp(v, 0, 65535);
    TCfg &s = NastaveniKanalu[size_t(c)];
    s[5] = uint8_t(v >> 8);
    s[6] = uint8_t(v);
    markChanged(c);
}

void TDimmSetupModel::SetDisabled(int32_t c, bool ticked)
{
    if (c < 0 || c >= Channels)
        return;
    TCfg &s = NastaveniKanalu[size_t(c)];
    // Bits 7 and 6 move together and the rest is kept: 0xE0 becomes 0x20 when ticked and 0xE0
    // again when unticked.
    s[1] = uint8_t(ticked ? (s[1] & 0x3F) : (s[1] | 0xC0));
    markChanged(c);
    // A DALI channel holds the same two bits a second time, at bytes 8, 10, 12 and 14 for channels
    // 0-3. Both copies must change together, and this one needs its own flag to be written by
    // Apply.
    if (Kind(c) == 4) {
        uint8_t &flags = CfgMem[size_t(8 + 2 * c)];
        flags = uint8_t(ticked ? (flags & 0x3F) : (flags | 0xC0));
        ChangeCfgMem = true;
    }
}

// ---------------------------------------------------------------------------------------------
// DALI

std::vector<std::pair<QString, int32_t>> TDimmSetupModel::DaliGroupItems() const
{
    const QString group = LngText(prvek_ ? prvek_->lngSoubor : nullptr, QStringLiteral("Dimm/Config/D2Group"));
    std::vector<std::pair<QString, int32_t>> items;
    // Group 3 has the value 0x86 and group 15 has 0x9E.
    for (int32_t j = 0; j < 16; ++j)
        items.push_back({group + QLatin1Char(' ') + QString::number(j), 0x80 + 2 * j});
    return items;
}

void TDimmSetupModel::SetDaliGroup(int32_t c, int32_t value)
{
    // Accepts exactly the values DaliGroupItems offers: even numbers from 0x80 to 0x9E.
    if (c < 0 || c >= Channels || Kind(c) != 4 || value < 0x80 || value > 0x9E || (value & 1))
        return;
    CfgMem[size_t(9 + 2 * c)] = uint8_t(value);
    ChangeCfgMem = true;
}

bool TDimmSetupModel::DaliAddrButtonVisible(int32_t c) const
{
    // The two bytes are compared as one number, high byte first: 1 and 4 give 0x104. If the
    // configuration memory was not loaded they are 0 and the button stays hidden.
    return Kind(c) == 4 && (CfgMem[2] << 8 | CfgMem[3]) >= 0x104;
}

bool TDimmSetupModel::DaliAddrButtonEnabled(int32_t c) const
{
    const TZRF8Object *o = Object(c);
    // The enable bit is tested both in the edited copy and in the object's own configuration, so a
    // channel just enabled in the window cannot be addressed before that edit is applied. A
    // channel already being addressed cannot be started again.
    return online_ && DaliAddrButtonVisible(c) && DaliAdresace != c && ChannelOn(c) && o && o->MemConfig.size() > 2 &&
           (o->MemConfig[1] & 0x80);
}

QString TDimmSetupModel::DaliAddrHint() const { return DaliAdresaceState ? Hex2(DaliAdresaceState) : QString(); }

bool TDimmSetupModel::AssignDaliAddress(int32_t c)
{
    TZRF8Object *o = Object(c);
    if (!online_ || !o)
        return false;
    // The fourth byte carries the channel as a single bit: 0xB1, 0xB2, 0xB4 and 0xB8 for channels
    // 0-3.
    if (!follow_.SendCommand(o, c, {4, 0xFE, 0x92, uint8_t(0xB0 + (1 << c)), 0x80}, 1800, 0, 0))
        return false;
    // Set after the command went through, so a failed start leaves the previous watch untouched.
    // State 0 means that no progress code has been seen yet, which watchAddressing depends on.
    DaliAdresace = c;
    DaliAdresaceState = 0;
    DaliAdresaceIndex = 0;
    return true;
}

bool TDimmSetupModel::DaliCfgBtnVisible() const
{
    const int32_t page = Page();
    return FW2Ver() >= 0x105 && Kind(page == AllStates ? 0 : page) == 4;
}

bool TDimmSetupModel::DaliCfgBtnEnabled() const
{
    if (!DaliCfgBtnVisible())
        return false;
    // On the page of all states always; on a channel page with the device reachable or one of the
    // developer settings.
    return Page() == AllStates || online_ || AppSetup.BetaFcn || AppSetup.DbgMode ||
           (AppSetup.DbgFcnEn & DBGFCN_DEVELOPER) != 0;
}

// ---------------------------------------------------------------------------------------------
// Base byte 39

bool TDimmSetupModel::POnTestAvailable() const { return Family() == 0x38 && FW2Ver() >= 0x201; }

std::vector<std::pair<QString, int32_t>> TDimmSetupModel::POnTestItems()
{
    return {{QStringLiteral("Dimm/Config/DALI2NPON0"), 0},
            {QStringLiteral("Dimm/Config/DALI2NPON8"), 8},
            {QStringLiteral("Dimm/Config/DALI2NPONC"), 12}};
}

void TDimmSetupModel::SetPOnTest(int32_t value)
{
    // Any other value could reach beyond bits 3-2 or match no item.
    if (value != 0 && value != 8 && value != 12)
        return;
    pOnTest_ = value;
    ChangeConfig = true;
}

// ---------------------------------------------------------------------------------------------
// OK

void TDimmSetupModel::Apply()
{
    if (!prvek_)
        return;
    // One flag covers all names, so a single edit rewrites the device's name (index -1) and those
    // of the channels that have an object.
    if (ChangeLabels) {
        prvek_->NastavNazev(-1, DeviceName);
        const int32_t n = std::min<int32_t>(prvek_->ObjNum, Channels);
        for (int32_t c = 0; c < n; ++c)
            if (Object(c))
                prvek_->NastavNazev(c, JmenoKanalu[size_t(c)]);
    }
    for (int32_t c = 0; c < Channels; ++c) {
        TZRF8Object *o = Object(c);
        if (!o || !ChangeObjConfig[size_t(c)])
            continue;
        // The object's size limits the copy, so its configuration does not grow.
        const size_t n = std::min<size_t>(o->MemConfig.size(), CfgLen);
        std::copy_n(NastaveniKanalu[size_t(c)].begin(), n, o->MemConfig.begin());
        o->MemConfigState = MemState::Changed;
    }
    if (ChangeConfig || Base.Changed) {
        TCommonBaseSetup setup;
        Base.AddTo(setup, *prvek_, Base.ManControl);
        const TZRF8Mem &base = prvek_->MemBase;
        if (base.Usable() > 39) {
            // Starts from the stored byte so that bits not edited here survive: 0x57 with action 8
            // becomes 0x53 | 0x08 = 0x5B.
            uint8_t b39 = base.Mem[39];
            // The power-on action owns bits 3-2; with no item chosen the device keeps its own.
            if (POnTestAvailable() && pOnTest_ >= 0)
                b39 = uint8_t((b39 & ~0x0C) | (pOnTest_ & 0x0C));
            // Here the code fills the whole byte. It cannot clash with the power-on action, which
            // needs family 0x38.
            if (Family() == 0x2D && mode25Code_ > 0)
                b39 = uint8_t(mode25Code_);
            // Byte 39 goes along whenever the base memory has it, unchanged if neither case
            // applies.
            setup.Extra.push_back({39, b39});
        }
        ApplyCommonBaseSetup(*prvek_, setup);
    }
    if (ChangeCfgMem) {
        TZRF8Mem &cm = prvek_->MemConfig;
        // The whole copy is written, bounded by what the element can hold, not just the edited
        // bytes.
        for (int32_t i = 0; i < CfgMemLen && i < cm.Usable(); ++i)
            cm.Mem[size_t(i)] = CfgMem[size_t(i)];
        cm.State = MemState::Changed;
    }
    // Set on any Apply with an element, even when no change flag was up.
    prvek_->ZmenaZobrazeni = true;
}

// ---------------------------------------------------------------------------------------------
// State and control

QString TDimmSetupModel::LevelEditText(int32_t level) { return TDimmSetup2Control::LevelEditText(level); }

void TDimmSetupModel::SetNewLevel(int32_t c, int32_t level)
{
    if (c < 0 || c >= Channels)
        return;
    newLevel_[size_t(c)] = std::clamp(level, 0, 200);
    // Ends the following of the device's level; otherwise the next ShowChannelState could
    // overwrite the slider with a reading.
    follow_.StopFollow(c);
}

bool TDimmSetupModel::TypedLevel(int32_t c, const QString &text, QString *note)
{
    int32_t n = 0;
    if (c < 0 || c >= Channels ||
        !DimmTypedLevel(text, n, LngText(prvek_ ? prvek_->lngSoubor : nullptr, QStringLiteral("Dimm/State/NewLevel")),
                        note))
        return false;
    SetNewLevel(c, n);
    return true;
}

bool TDimmSetupModel::SendLevel(int32_t c, int32_t level)
{
    TZRF8Object *o = Object(c);
    level = std::clamp(level, 0, 200);
    // Object gives null for a channel outside 0-3, so the index below is valid once this test has
    // passed. The slider takes the level after the command was sent; on failure it keeps its old
    // one.
    if (!online_ || !o || !follow_.SendCommand(o, c, TDimmSetup2Control::LevelCommand(false, level), 1800, 0, level))
        return false;
    newLevel_[size_t(c)] = level;
    return true;
}

bool TDimmSetupModel::ReadEnabled(int32_t c) const
{
    const TZRF8Object *o = Object(c);
    // Looks at the object's own configuration, not the edited copy, so enabling a channel in the
    // window does not permit reads before Apply.
    return online_ && o && o->MemConfig.size() > 2 && (o->MemConfig[1] & 0x80);
}

void TDimmSetupModel::ReadState(int32_t c)
{
    TZRF8Object *o = Object(c);
    if (!online_ || !o)
        return;
    // Reading the addressing channel ends the watch over its addressing.
    if (DaliAdresace == c)
        DaliAdresace = -1;
    follow_.ReadState(o, c);
    // The diagnostic words of these devices lie in the configuration memory, which a channel read
    // does not cover, so it is requested as well.
    if (Kind(0) == 5 || Family() == 0x2D)
        DimmReload();
}

void TDimmSetupModel::ReadAllStates()
{
    if (!online_)
        return;
    for (int32_t c = 0; c < Channels; ++c)
        if (ReadEnabled(c))
            ReadState(c);
}

void TDimmSetupModel::DimmReload()
{
    if (!online_ || !prvek_)
        return;
    // This marks the memory for reading. Tick repeats refreshDiag, so words that arrive later are
    // shown too.
    prvek_->MemConfig.State = MemState::ReadRequested;
    DeviceWork::Left();
    refreshDiag();
}

void TDimmSetupModel::watchAddressing(int32_t c)
{
    const TZRF8Object *o = Object(c);
    // Judges only a completed reading of at least five bytes with bit 4 of byte 0 set; anything
    // else leaves the watch as it is.
    if (DaliAdresace != c || !o || o->MemStateState != MemState::Read || o->MemState.size() < 5 ||
        !(o->MemState[0] & 0x10))
        return;
    const TBytes &st = o->MemState;
    // A high nibble of 8 in byte 2 means progress: 0x81 with byte 4 = 0x2A makes the hint "2A".
    // Another nibble ends the watch only after a code was seen, so readings from before the
    // addressing got going do not stop it.
    if ((st[2] >> 4) == 8) {
        DaliAdresaceState = st[4];
    } else if (DaliAdresaceState != 0) {
        DaliAdresace = -1;
        DaliAdresaceState = 0;
    }
}

void TDimmSetupModel::ShowChannelState(int32_t c)
{
    if (c < 0 || c >= Channels)
        return;
    TStateView &v = view_[size_t(c)];
    const TZRF8Object *o = Object(c);
    // Gives st something to refer to when the channel has no object, so the length test below
    // covers both cases.
    static const TBytes none;
    const TBytes &st = o ? o->MemState : none;
    const bool known = st.size() >= 5;
    if (!known) {
        v.SelEnd = 0;
        v.Level = QStringLiteral("? %");
    } else {
        v.SelEnd = st[1];
        v.Level = LevelToStr(st[1]);
        // The slider follows the reading only when the follow logic hands it over; otherwise the
        // user's level stays. It is capped at 200, while SelEnd keeps the raw value.
        if (follow_.TakeFollow(c))
            newLevel_[size_t(c)] = std::min<int32_t>(st[1], 200);
    }
    const pugi::xml_document *doc = prvek_ ? prvek_->lngSoubor : nullptr;
    // The kind the device holds, not the one the page may be changing.
    const int32_t type = o && !o->MemConfig.empty() ? o->MemConfig[0] : 0;
    v.StatusVisible = type == 4 || type == 5;
    v.StatusError = false;
    v.Status.clear();
    if (type == 4) {
        // Runs on each refresh, so the hint and the end of an addressing are picked up by the same
        // tick that shows the status.
        watchAddressing(c);
        v.Status = known ? LngText(doc, DimmDaliStatusPath(st[0] & 0x0F)) : QStringLiteral("?");
        // Status codes 0 and 1 do not count as errors, 2 to 15 do.
        v.StatusError = known && (st[0] & 0x0F) > 1;
    } else if (type == 5) {
        v.Status =
            known ? DimmPowerStatusText(doc, st, prvek_, diag_.Tag == TDimmDiagGrid::SetUpTag) : QStringLiteral("?");
        v.StatusError = known && (st[0] & 0x02);
    }
    v.ControlsEnabled = ReadEnabled(c);
    // The group goes by the edited copy and disappears as soon as the channel is disabled, while
    // the controls above go by the stored configuration.
    v.GroupVisible = Exists(c);
}

void TDimmSetupModel::Tick()
{
    // View and diagnostics are refreshed offline too; what follows sends to the device and needs
    // the online mode.
    for (int32_t c = 0; c < Channels; ++c)
        ShowChannelState(c);
    refreshDiag();
    if (!online_)
        return;
    for (int32_t c = 0; c < Channels; ++c) {
        TZRF8Object *o = Object(c);
        if (!o || !follow_.Tick(o, c, true))
            continue;
        // While its bus is being addressed the channel is asked for the progress instead, and
        // its state never settles.
        if (DaliAdresace == c) {
            // Counted up before sending, so the first poll after a start carries 1; the low four
            // bits then run to 15 and on to 0.
            ++DaliAdresaceIndex;
            follow_.SendCommand(o, c, {4, 0xFE, uint8_t(DaliAdresaceIndex & 0x0F), 0, 0}, 0, 0,
                                follow_.Channel(c).ReadStateLastLevel);
        }
    }
}
