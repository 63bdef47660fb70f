/*
 * Holds the DALI side of the dimmer setup: the device map, the addressing of a channel, the search
 * for control-gear errors and the visibility of the DALI buttons. Open creates the controller
 * access daliAC_ and keeps a copy that Restore goes back to. Device map choices edit the model's
 * channel shadows and, depending on whether a controller object exists, the controller or the
 * configuration memory. Addressing runs through follow_: AssignDaliAddress starts it,
 * PollAddressing asks on, and WatchAddressing reads the answers and ends it. The error search
 * counts down in Tick and finishes with a read of the states.
 */
#include "devices/dimmers/DimmSetup2Dali.h"

#include "base/LanguageTexts.h"
#include "devconfig/ReceiverState.h"
#include "devices/dali/DaliAC.h"
#include "devices/dimmers/DimmSetup2Model.h"
#include "model/AppSetup.h"
#include "model/Element.h"
#include "model/Object.h"

#include <algorithm>

namespace {

// The device-map items: level channels only (n = 1..6), level and colour pairs (n = 1..3), and
// for developers n level channels beside n colour channels (n = 2..3).
constexpr uint32_t kMapLevel[6] = {0x1000100, 0x2000500, 0x3001500, 0x4005500, 0x5015500, 0x6055500};
// Two bits per channel from bit 8 up, 1 for level and 2 for colour, then the active count in bits
// 24-27 and the map index in bits 28-29. 0x12009900 is level, colour, level, colour with 2 active
// and index 1.
constexpr uint32_t kMapPairs[3] = {0x11000900, 0x12009900, 0x13099900};
constexpr uint32_t kMapSplit[2] = {0x2200A500, 0x230A9500};
// Leaves out the low byte, which ChooseDeviceMap reads as settings for newly switched channels and
// DeviceMapWord leaves at 0.
constexpr uint32_t kMapCompare = 0x3FFFFF00; // bits 8-29

uint8_t setBit(uint8_t b, uint8_t mask, bool on) { return on ? uint8_t(b | mask) : uint8_t(b & ~mask); }

} // namespace

TDimmSetup2Dali::TDimmSetup2Dali(TDimmSetup2Model &model, TReceiverStateFollow &follow) : m_(model), follow_(follow) {}

TDimmSetup2Dali::~TDimmSetup2Dali() = default;

void TDimmSetup2Dali::Open()
{
    // Without an element daliAC_ stays null; methods such as DeviceMapWord and Restore test for
    // that and return early.
    if (!m_.Prvek())
        return;
    daliAC_ = std::make_unique<TDALIAC>(m_.Prvek());
    daliAC_->ShadowDaliAcCfgCreate();
    KeepDaliChanges();
}

bool TDimmSetup2Dali::HasDaliACObj() const { return TDALIAC::HasDaliACObj(daliAC_.get()); }

// ---------------------------------------------------------------------------------------------
// Device map

std::vector<TDimmSetup2Dali::TMapItem> TDimmSetup2Dali::DeviceMapItems() const
{
    std::vector<TMapItem> items;
    if (!daliAC_ || !m_.Prvek())
        return items;
    const pugi::xml_document *doc = m_.Prvek()->lngSoubor;
    const QString power = LngText(doc, QStringLiteral("Dimm/Config/PowerControl"));
    const QString colour = LngText(doc, QStringLiteral("Dimm/Config/ColorControl"));
    const int32_t count = daliAC_->AppObjCount;
    const bool dev = IsDbgFcnEnabled();
    // The upper limits on n in these loops keep the index inside the tables. A pair takes two
    // application channels, hence count / 2: four channels offer at most two pairs.
    if (!daliAC_->IsDeviceWithDT8 || dev)
        for (int32_t n = 1; n <= count && n <= 6; ++n)
            items.push_back({QStringLiteral("%1x ").arg(n) + power, kMapLevel[n - 1]});
    if (daliAC_->IsDeviceWithDT8) {
        for (int32_t n = 1; n <= count / 2 && n <= 3; ++n)
            items.push_back({QStringLiteral("%1x (").arg(n) + power + QStringLiteral(" + ") + colour + QLatin1Char(')'),
                             kMapPairs[n - 1]});
        if (dev)
            for (int32_t n = 2; n <= count / 2 && n <= 3; ++n)
                items.push_back({QStringLiteral("%1x ").arg(n) + power + QStringLiteral(", %1x ").arg(n) + colour,
                                 kMapSplit[n - 2]});
    }
    return items;
}

// Builds the map word from the present settings so that it can be compared with the items. Channel
// 0 on as level and channel 1 on as colour give 0x900; with 1 active and map index 1 the word is
// 0x11000900, the first pair item.
uint32_t TDimmSetup2Dali::DeviceMapWord() const
{
    if (!daliAC_)
        return 0;
    uint32_t m = 0;
    // The shadows hold four channels: a controller with more application channels maps only them.
    const int32_t apps = std::min(daliAC_->AppObjCount, TDimmSetup2Model::Channels);
    for (int32_t i = 0; i < apps; ++i) {
        const TDimmSetup2Model::TCfg &s = m_.Cfg(i);
        if (s[0] != 0 && (s[1] & 0x80))
            m |= ((s[2] & 0x80) ? 2u : 1u) << (8 + 2 * i);
    }
    int32_t active = 0;
    if (HasDaliACObj()) {
        active = daliAC_->GetNumOfDDActive();
    } else {
        // Without a controller object, a record counts as active when both top bits of its first
        // byte are set.
        for (int32_t i = 0; i < 4; ++i)
            if (m_.CfgMem[size_t(8 + 2 * i)] >= 0xC0)
                ++active;
        active = std::min(active, daliAC_->GetNumOfDDimm());
    }
    m |= uint32_t(active & 0x0F) << 24;
    m |= uint32_t(daliAC_->GetDDMapIndex() & 3) << 28;
    return m;
}

// Gives -1 when the settings match none of the offered items, as after channels were switched one
// by one into another arrangement.
int32_t TDimmSetup2Dali::DeviceMapIndex() const
{
    const uint32_t m = DeviceMapWord() & kMapCompare;
    const std::vector<TMapItem> items = DeviceMapItems();
    for (size_t i = 0; i < items.size(); ++i)
        if ((items[i].Value & kMapCompare) == m)
            return int32_t(i);
    return -1;
}

bool TDimmSetup2Dali::DeviceMapVisible() const { return m_.Advanced() && !DeviceMapItems().empty(); }

// Applies a map word to the channel shadows. Channels already on in the wanted mode keep their
// settings; only those switched on or changed between level and colour take new ones from the low
// byte of v. Channels whose first configuration byte is 0 are passed over.
void TDimmSetup2Dali::ChooseDeviceMap(uint32_t v)
{
    if (!m_.Prvek() || !daliAC_)
        return;
    const bool ac = HasDaliACObj();
    daliAC_->SetDDMap(int32_t(v >> 28) & 3);
    daliAC_->SetNumOfDDActive(int32_t(v >> 24) & 0x0F);
    uint32_t mask = 0;
    const int32_t apps = std::min(daliAC_->AppObjCount, TDimmSetup2Model::Channels);
    for (int32_t i = 0; i < apps; ++i) {
        TDimmSetup2Model::TCfg &s = m_.NastaveniKanalu[size_t(i)];
        if (s[0] == 0)
            continue;
        const uint32_t k = (v >> (8 + 2 * i)) & 3;
        const bool on = s[1] & 0x80;
        const bool colour = s[2] & 0x80;
        if (k == 1) {
            if (!on || colour) {
                // Bit 3 of v becomes bit 5 of byte 1, and bits 0-2 become bits 4-6 of byte 2,
                // whose bit 7 is cleared for level. The colour branch uses bit 7 and bits 4-6 of v
                // in the same way.
                s[1] = setBit(uint8_t(s[1] | 0x80), 0x20, v & 0x08);
                s[2] = uint8_t((s[2] & 0x0F) | ((v << 4) & 0x70));
                m_.ChangeObjConfig[size_t(i)] = true;
                m_.CfgMem[size_t(8 + 2 * i)] |= 0xC0;
                m_.ChangeCfgMem = true;
            }
            mask |= 1u << i;
        } else if (k == 2) {
            if ((!on || !colour) && ac) {
                s[1] = setBit(uint8_t(s[1] | 0x80), 0x20, v & 0x80);
                s[2] = uint8_t((v & 0x70) | 0x80 | (s[2] & 0x0F));
                m_.ChangeObjConfig[size_t(i)] = true;
            }
            // Level channels are marked in the low half of the mask and colour channels in the
            // high half: channel 1 as colour is 0x20000.
            mask |= 0x10000u << i;
        } else if (k == 0 && on) {
            s[1] &= uint8_t(~0x80);
            m_.ChangeObjConfig[size_t(i)] = true;
            if (!ac) {
                m_.CfgMem[size_t(8 + 2 * i)] &= 0x3F;
                m_.ChangeCfgMem = true;
            }
        }
    }
    // Done after the loop, as the mask has to hold every mapped channel.
    if (ac)
        daliAC_->CheckAssignedCmdAddr(mask, false);
    m_.ShowChannelTabs(2);
    m_.Advance();
}

void TDimmSetup2Dali::SetChannelActive(int32_t c, bool on)
{
    c &= 3;
    if (HasDaliACObj()) {
        daliAC_->SetDDActive(c, on);
        const uint32_t mask = !on ? 0u : (m_.Cfg(c)[2] & 0x80) ? (0x10000u << c) : (1u << c);
        daliAC_->CheckAssignedCmdAddr(mask, false);
    } else {
        uint8_t &record = m_.CfgMem[size_t(8 + 2 * c)];
        // Sets or clears the same two top bits that DeviceMapWord counts when there is no
        // controller object.
        record = on ? uint8_t(record | 0xC0) : uint8_t(record & 0x3F);
        m_.ChangeCfgMem = true;
    }
}

// ---------------------------------------------------------------------------------------------
// Cancel

void TDimmSetup2Dali::Restore()
{
    TZRF8Element *prvek = m_.Prvek();
    if (!prvek || !daliAC_)
        return;
    daliAC_->ShadowDaliAcCfgRestore();
    // Memory 6 is put back only when a copy was taken; otherwise the empty initial copy would
    // replace it.
    if (mem6Kept_) {
        prvek->MemType6.Mem = mem6Copy_;
        prvek->MemType6.State = mem6State_;
    }
}

// Makes the present state the one Restore returns to, so a call after changes gives up the way
// back to the state before them.
void TDimmSetup2Dali::KeepDaliChanges()
{
    const TZRF8Element *prvek = m_.Prvek();
    if (!prvek || !daliAC_)
        return;
    daliAC_->ShadowDaliAcCfgCreate();
    mem6Copy_ = prvek->MemType6.Mem;
    mem6State_ = prvek->MemType6.State;
    mem6Kept_ = true;
}

// ---------------------------------------------------------------------------------------------
// DALI addressing

bool TDimmSetup2Dali::DaliAddrButtonVisible(int32_t c) const
{
    if (!m_.Online() || m_.Kind(c) != DimmKind::Dali)
        return false;
    if (HasDaliACObj())
        return true;
    // The two bytes form one big-endian number that must be above 0x103: 1 and 4 show the button,
    // 1 and 3 do not.
    return (m_.CfgMem[2] << 8 | m_.CfgMem[3]) > 0x103;
}

bool TDimmSetup2Dali::DaliAddrButtonEnabled(int32_t c) const
{
    const TZRF8Object *o = m_.Object(c);
    return DaliAddrButtonVisible(c) && DaliAdresace != c && o && o->MemConfig.size() > 1 && (o->MemConfig[1] & 0x80) &&
           m_.ChannelOn(c);
}

QString TDimmSetup2Dali::DaliAddrHint() const
{
    return DaliAdresaceState ? QStringLiteral("%1").arg(DaliAdresaceState & 0xFF, 2, 16, QLatin1Char('0')).toUpper()
                             : QString();
}

bool TDimmSetup2Dali::AssignDaliAddress(int32_t c)
{
    TZRF8Object *o = m_.Object(c);
    // The range check also guards the shift below, which makes 0xB1, 0xB2, 0xB4 and 0xB8 for
    // channels 0 to 3. The addressing fields change only once the command is accepted.
    if (!m_.Online() || !o || c < 0 || c >= TDimmSetup2Model::Channels)
        return false;
    if (!follow_.SendCommand(o, c, {4, 0xFE, 0x92, uint8_t(0xB0 + (1 << c)), 0x80}, 1800, 0, 0))
        return false;
    DaliAdresace = c;
    DaliAdresaceState = 0;
    DaliAdresaceIndex = 0;
    return true;
}

void TDimmSetup2Dali::StateRead(int32_t c)
{
    if (DaliAdresace == c)
        DaliAdresace = -1;
}

void TDimmSetup2Dali::WatchAddressing(int32_t c)
{
    const TZRF8Object *o = m_.Object(c);
    if (DaliAdresace != c || !o || o->MemStateState != MemState::Read)
        return;
    const TBytes &st = o->MemState;
    auto at = [&](size_t i) { return i < st.size() ? st[i] : uint8_t(0); };
    // Only a state that carries the addressing report (bit 4 of byte 0) tells how the addressing
    // stands; any other state says nothing about it, and the bus may still be addressing.
    if (!(at(0) & 0x10))
        return;
    // A byte 2 of 0x80-0x8F means the addressing is under way, and byte 4 is kept as its state.
    // Another value ends it only after a nonzero state was seen, so a report from before the start
    // does not end it early.
    if (at(2) >= 0x80 && at(2) <= 0x8F) {
        DaliAdresaceState = at(4);
    } else if (DaliAdresaceState != 0) {
        DaliAdresace = -1;
        DaliAdresaceState = 0;
    }
}

void TDimmSetup2Dali::PollAddressing(TZRF8Object *o, int32_t c)
{
    if (DaliAdresace != c)
        return;
    // Counted up before use, so the first poll sends 1; the low four bits then run to 15 and start
    // again at 0.
    ++DaliAdresaceIndex;
    follow_.SendCommand(o, c, {4, 0xFE, uint8_t(DaliAdresaceIndex & 0x0F), 0, 0}, 0, 0,
                        follow_.Channel(c).ReadStateLastLevel);
}

// ---------------------------------------------------------------------------------------------
// Control-gear errors

bool TDimmSetup2Dali::RescanVisible() const { return m_.Online() && TDALIAC::IsDaliDevice(daliAC_.get(), 3); }

QString TDimmSetup2Dali::RescanText() const
{
    if (RescanTag <= 0)
        return LngText(m_.Prvek() ? m_.Prvek()->lngSoubor : nullptr, QStringLiteral("Dimm/Config/LampErrStart"));
    // Rounds the remaining time up to whole seconds: 1500 ms shows as 2 s, and a running countdown
    // does not show 0 s.
    return QStringLiteral("%1 s").arg((RescanTag * TDimmSetup2Model::TimerMs + 999) / 1000);
}

// Starts the search, or, while one is counting down, ends the wait at once and reads the states. A
// start that returns no positive duration begins no countdown.
void TDimmSetup2Dali::Rescan(bool ctrl)
{
    if (!RescanVisible())
        return;
    if (RescanTag <= 0) {
        const int32_t d = ctrl ? daliAC_->cmdCGErrStart(0, 64) : daliAC_->cmdCGErrStart(-1, 0);
        if (d > 0)
            RescanTag = d / TDimmSetup2Model::TimerMs;
        return;
    }
    m_.Control().ReadAllStates();
    RescanTag = 0;
}

void TDimmSetup2Dali::Tick()
{
    if (RescanTag <= 0 || !RescanVisible())
        return;
    // The states are read on the last tick: from 3, two ticks count down to 1 and the third reads.
    // While the search is not available the countdown stands still.
    if (RescanTag == 1) {
        m_.Control().ReadAllStates();
        RescanTag = 0;
    } else {
        --RescanTag;
    }
}

// ---------------------------------------------------------------------------------------------
// DALI windows

bool TDimmSetup2Dali::DaliCfgBtnVisible() const { return m_.Kind(0) == DimmKind::Dali; }

bool TDimmSetup2Dali::DaliCfgOpensNewer() const { return m_.DefV3 || IsDbgFcnEnabled(); }

bool TDimmSetup2Dali::DaliCfgBtnEnabled() const
{
    // The comparison is strict: with the older definition 0x104 still leaves the button disabled
    // and 0x105 enables it.
    return DaliCfgBtnVisible() && ((m_.Prvek() && m_.Prvek()->FW2Ver > 0x104) || m_.DefV3);
}

bool TDimmSetup2Dali::DaliCfgOldBtnVisible() const { return m_.Kind(0) == DimmKind::Dali && !m_.DefV3; }
