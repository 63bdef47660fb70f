/*
 * Keeps the choices for one regulator command and encodes them into ControlCmd. Show prepares the
 * time lists for the current Kanal and must run again when that changes; ModeChange then decides
 * which wanted-value list belongs to the mode. The three public build calls all end in Build,
 * which packs a tag word, the selected times and a shadow level into bytes. CommandBytes returns
 * the result of the latest build, and a regulator of another type than 20 gets an empty command.
 */
#include "devices/lightreg/TrVz2Cmd.h"

#include "base/Codings.h"
#include "model/Object.h"

#include <algorithm>

namespace {

constexpr int32_t kLightLow = 16, kLightHigh = 248; // the light codes a wanted value offers
constexpr int32_t kMinuteCode = 21;

// The result is a value for kind_: 1 the device's own value, 2 the light list, 3 the level list.
int32_t kindOfBits(int32_t bits)
{
    // 00 a light value, 10 an output level, 01 and 11 a curve or plain number: the device's own.
    switch (bits & 3) {
    case 0:
        return 2;
    case 2:
        return 3;
    default:
        return 1;
    }
}

} // namespace

const std::vector<TTrVz2CmdModel::TQuick> &TTrVz2CmdModel::QuickButtons()
{
    // Each tag is split by Build: bits 23-16 are command byte 1, bits 15-8 byte 4 and bits 7-0
    // byte 5. 0x500202 thus gives 0x50, 0x02 and 0x02.
    static const std::vector<TQuick> buttons = {
        {"SetModeAutoBtn", "Regli/State/ModeAuto", "Regli/Control/RegliMode1", 0x400102},
        {"SetModeOffBtn", "Regli/State/ModeOff", "Regli/Control/RegliMode2", 0x500202},
        {"SetModeDimmBtn", "Regli/State/ModeDimm", "Regli/Control/RegliMode5", 0x400502},
        {"SetModeNormalBtn", "Regli/State/ModeNormal", "Regli/Control/RegliMode4", 0x400402},
        {"SetModeLowBtn", "Regli/State/ModeLow", "Regli/Control/RegliMode3", 0x400302},
        {"SetPirRegEnabledBtn", "Regli/Control/PirAction1", nullptr, 0xA40000},
        {"SetPirRegDisabledBtn", "Regli/Control/PirAction2", nullptr, 0xA80000},
        {"SetOffsetEnabledBtn", "Regli/Control/OutputOffset1", nullptr, 0xA10000},
        {"SetOffsetDisabledBtn", "Regli/Control/OutputOffset2", nullptr, 0xA20000},
    };
    return buttons;
}

const std::vector<std::pair<QString, int32_t>> &TTrVz2CmdModel::DimmItems()
{
    static const std::vector<std::pair<QString, int32_t>> items = [] {
        std::vector<std::pair<QString, int32_t>> v;
        // Levels count in half percent, so 100% is 200, the top of the level list.
        for (int32_t p = 100; p >= 0; p -= 10)
            v.emplace_back(QStringLiteral("Dimm %1%").arg(p), 2 * p);
        return v;
    }();
    return items;
}

const std::vector<std::pair<const char *, int32_t>> &TTrVz2CmdModel::ModeItems()
{
    // The position is not the mode number: index 3 is mode 5. modeIndex_ therefore has to go
    // through this table before it is sent.
    static const std::vector<std::pair<const char *, int32_t>> items = {
        {"Regli/Control/RegliMode0", 0}, {"Regli/State/ModeAuto", 1},   {"Regli/Control/RegliMode2", 2},
        {"Regli/State/ModeDimm", 5},     {"Regli/State/ModeNormal", 4}, {"Regli/State/ModeLow", 3},
    };
    return items;
}

TTrVz2CmdModel::TTrVz2CmdModel() = default;

std::vector<uint8_t> TTrVz2CmdModel::CommandBytes() const
{
    std::vector<uint8_t> out;
    // Element 0 is the number of bytes after it, and it is sent too: 8 gives nine bytes, an empty
    // command a single 0.
    const int32_t n = std::clamp(ControlCmd[0], 0, int32_t(ControlCmd.size()) - 1);
    for (int32_t i = 0; i <= n; ++i)
        out.push_back(uint8_t(ControlCmd[size_t(i)]));
    return out;
}

void TTrVz2CmdModel::Show()
{
    regli2_ = Kanal && Kanal->ObjType == 20;
    time_[DimmTime] = RegliTimeItems(0x370, regli2_);
    // The other two lists are the first one with the mode bits moved: normal time uses bits 15-14,
    // low time bits 13-12, dimming bits 9-8.
    time_[NormalTime] = CopyRegliTimeItems(time_[DimmTime], 0xC070);
    time_[LowTime] = CopyRegliTimeItems(time_[DimmTime], 0x3070);
    for (int32_t l = 0; l < 3; ++l) {
        const TRegliItems &items = time_[size_t(l)];
        // Looks for the value last sent by BuildGo, mode bits included; if the new list lacks it,
        // the first item is selected.
        int32_t found = items.empty() ? -1 : 0;
        for (size_t i = 0; i < items.size(); ++i)
            if (items[i].second == timeTag_[size_t(l)]) {
                found = int32_t(i);
                break;
            }
        timeIndex_[size_t(l)] = found;
    }
    listKind_ = -1; // the regulator may have changed
    SetMode(modeIndex_);
}

bool TTrVz2CmdModel::PirRegVisible() const
{
    return (regli2_ || VerzeSlave > 66) && (DeviceFeatures & LightReg::FeatPirRegliCoupling);
}

bool TTrVz2CmdModel::OffsetVisible() const { return regli2_ || VerzeSlave > 66; }

void TTrVz2CmdModel::SetTimeIndex(TTimeList list, int32_t index)
{
    // -1 is allowed and means no selection: BuildGo then leaves the slot at "no change" and the
    // time byte is 0.
    if (index >= -1 && index < int32_t(time_[list].size()))
        timeIndex_[list] = index;
}

void TTrVz2CmdModel::StepTime(TTimeList list)
{
    const int32_t n = int32_t(time_[list].size());
    if (n < 4)
        return;
    // Cycles from no change to reset, device time, one minute and back to no change. It counts
    // from the end and so relies on the item order of RegliTimeItems. Any other selection goes to
    // no change first.
    const int32_t i = timeIndex_[list];
    if (i == n - 1) {
        timeIndex_[list] = n - 2;
    } else if (i == n - 2) {
        timeIndex_[list] = n - 3;
    } else if (i == n - 3) {
        int32_t to = 1;
        for (int32_t j = n - 1; j >= 2; --j)
            if ((time_[list][size_t(j)].second & 0xFF) == kMinuteCode) {
                to = j;
                break;
            }
        timeIndex_[list] = to;
    } else {
        timeIndex_[list] = n - 1;
    }
}

// Reads byte 3 without a check; ModeChange calls it only after making sure that Kanal exists and
// has at least five bytes.
int32_t TTrVz2CmdModel::RegliCfg3Kind(int bitShift) const { return kindOfBits(Kanal->MemConfig[3] >> bitShift); }

void TTrVz2CmdModel::SetMode(int32_t index)
{
    // A bad index keeps the old mode, but the wanted-value list is still brought up to date.
    if (index >= 0 && index < int32_t(ModeItems().size()))
        modeIndex_ = index;
    ModeChange();
}

void TTrVz2CmdModel::ModeChange()
{
    const int32_t m = ModeItems()[size_t(modeIndex_)].second;
    const bool cfg = regli2_ && Kanal && Kanal->MemConfig.size() >= 5;
    switch (m) {
    case 1:
        kind_ = 1;
        break;
    case 3:
        kind_ = cfg ? RegliCfg3Kind(4) : 1;
        break;
    case 4:
        kind_ = !regli2_ ? 2 : (cfg ? RegliCfg3Kind(6) : 1);
        break;
    case 5:
        kind_ = 3;
        break;
    default:
        kind_ = 0;
        break;
    }
    // The list is rebuilt only when its kind changes. Kinds 0 and 1 leave the old list in place,
    // so returning to the same kind costs nothing.
    if ((kind_ == 2 || kind_ == 3) && kind_ != listKind_) {
        setPoint_.clear();
        if (kind_ == 2) {
            for (int32_t code = kLightHigh; code >= kLightLow; --code)
                setPoint_.emplace_back(Float8ToStr(uint8_t(code)) + QStringLiteral(" lx"), code);
        } else {
            setPoint_ = RegliLevelItems(6, DeviceFeatures);
        }
        listKind_ = kind_;
    }
}

int32_t TTrVz2CmdModel::SetPointIndex() const
{
    if (kind_ != 2 && kind_ != 3)
        return -1;
    // A shadow value outside the list, such as light code 10, gives -1 but stays stored and is
    // still what Build sends.
    const int32_t want = kind_ == 2 ? ShadowLightLevel : ShadowDimmLevel;
    for (size_t i = 0; i < setPoint_.size(); ++i)
        if (setPoint_[i].second == want)
            return int32_t(i);
    return -1;
}

void TTrVz2CmdModel::SetSetPointIndex(int32_t index)
{
    if (index < 0 || index >= int32_t(setPoint_.size()) || (kind_ != 2 && kind_ != 3))
        return;
    (kind_ == 2 ? ShadowLightLevel : ShadowDimmLevel) = setPoint_[size_t(index)].second;
    ModeChange();
}

void TTrVz2CmdModel::SetNewValue(bool ticked)
{
    newTicked_ = ticked;
    ModeChange();
}

void TTrVz2CmdModel::BuildGo()
{
    uint32_t w = 0;
    if (modeIndex_ >= 0) {
        const int32_t m = ModeItems()[size_t(modeIndex_)].second;
        // Mode 5 with a new value and normal time 0xC015 gives 0x400000 + 0x500 + 0x800 + 0xC000 =
        // 0x40CD00. Only the mode bits of a time enter the word; Build fetches the time codes
        // itself.
        w = 0x400000u | uint32_t(m) << 8 | (NewValueTicked() ? 0x800u : 0u);
        for (int32_t l = 0; l < 3; ++l) {
            const int32_t i = timeIndex_[size_t(l)];
            if (i < 0)
                continue;
            const uint32_t v = uint32_t(time_[size_t(l)][size_t(i)].second);
            // Remembered so that the next Show can select the same item again.
            timeTag_[size_t(l)] = int32_t(v);
            if (l == DimmTime)
                w |= (v << 16) & 0x3000000u;
            else if (l == NormalTime)
                w |= v & 0xC000u;
            else
                w |= v & 0x3000u;
        }
    }
    Build(w, true);
}

void TTrVz2CmdModel::BuildQuick(uint32_t tag) { Build(tag, false); }

void TTrVz2CmdModel::BuildDimm(int32_t level)
{
    // Must be set before Build, which reads the level from here: 0x0D in the tag is bit 3 plus
    // mode 5, the pattern that selects the dimming level.
    ShadowDimmLevel = level;
    Build(0x400D0D, false);
}

void TTrVz2CmdModel::Build(uint32_t w, bool composed)
{
    // Clearing first means that each early return below leaves a command of length 0 or the short
    // form.
    ControlCmd.fill(0);
    if (!regli2_)
        return;
    const uint32_t b1 = (w >> 16) & 0xFF, b3 = (w >> 24) & 0x0F, b4 = (w >> 8) & 0xFF, b5 = w & 0xFF;
    if ((b1 & 0xF0) == 0xA0) {
        ControlCmd[0] = 2;
        ControlCmd[1] = int32_t(b1);
        return;
    }
    if ((b1 & 0xF0) != 0x40 && (b1 & 0xF0) != 0x50)
        return;
    // Byte 4 decides if its bit 3 is set; otherwise byte 5 is asked in the same way. Without mode
    // 5 there, byte 2 carries the light value.
    bool dimm = ((b4 & 8) && (b4 & 7) == 5) || (!(b4 & 8) && (b5 & 8) && (b5 & 7) == 5);
    // A new wanted value chosen from the level list goes out as that level.
    if (composed && (b4 & 8) && kind_ == 3)
        dimm = true;
    auto timeByte = [this](TTimeList l) {
        const int32_t i = timeIndex_[l];
        return i < 0 ? 0 : time_[l][size_t(i)].second & 0xFF;
    };
    // The length of 8 covers everything up to the dimming time; the last four zeros only fill the
    // array and are not sent. Quick tags have slot bits 00, no change, although the time bytes
    // still follow the lists.
    ControlCmd = {8,
                  int32_t(b1),
                  dimm ? ShadowDimmLevel : ShadowLightLevel,
                  int32_t(b3),
                  int32_t(b4),
                  int32_t(b5),
                  timeByte(LowTime),
                  timeByte(NormalTime),
                  timeByte(DimmTime),
                  0,
                  0,
                  0,
                  0};
}
