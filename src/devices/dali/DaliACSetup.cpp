/*
 * Backs a window that edits the application controller's configuration in place, with a shadow
 * copy to return to. Clicks become masked byte edits and raise ChangeObjDaliAC, which decides
 * whether a cancel restores the copy. A write only sets the configuration's state and takes a
 * fresh copy; FollowWrite is then called repeatedly until that state settles, and collects any
 * refusal. The shadow copy must be renewed whenever the accepted baseline moves, or a cancel would
 * bring back outdated bytes.
 */
#include "devices/dali/DaliACSetup.h"

#include "base/LanguageTexts.h"
#include "model/DeviceRefusals.h"
#include "model/DeviceWork.h"
#include "model/Element.h"
#include "model/Memory.h"
#include "model/Object.h"

TDaliACSetup::TDaliACSetup(TZRF8Element *element, bool online) : element_(element), online_(online), ac_(element)
{
    if (element_)
        element_->GetFWParams(true);
    ac_.ShadowDaliAcCfgCreate();
}

TDaliACSetup::TAdvanced TDaliACSetup::Advanced() const
{
    TAdvanced a;
    const TZRF8Object *o = ac_.DaliACObject;
    if (!o)
        return a;
    a.raw = QStringLiteral("DaliACCfg:");
    for (uint8_t b : o->MemConfig)
        a.raw += QStringLiteral(" %1").arg(b, 2, 16, QLatin1Char('0')).toUpper();
    // Decode returns a fresh structure with empty raw text, so the text is kept aside and put
    // back.
    const QString raw = a.raw;
    a = Decode([this](int32_t i) { return ac_.GetACCfgValue(i, 1, 0, 0xFF); });
    a.raw = raw;
    return a;
}

// A byte 7 of 0x94 gives 4 dimming channels, repeat value 1 and map 2.
TDaliACSetup::TAdvanced TDaliACSetup::Decode(const std::function<int32_t(int32_t)> &byte)
{
    TAdvanced a;
    a.devGroups = uint8_t(byte(2));
    a.opMode = byte(3);
    a.shortAddr = byte(4);
    a.flags = uint8_t(byte(5) & 0xE0);
    a.instances = byte(5) & 0x0F;
    a.ddActive = uint8_t(byte(6));
    a.dimms = byte(7) & 0x0F;
    a.repeatArc = byte(7) >> 4 & 3;
    a.map = byte(7) >> 6 & 3;
    return a;
}

// For check boxes the tag is itself the bit mask, so one box leaves its neighbours alone; the
// combos ignore it. Map value 2 gives address 7, bits 0x80, mask 0xC0.
TDaliACSetup::TByteEdit TDaliACSetup::Edit(Field field, int32_t tag, int32_t value)
{
    switch (field) {
    case Field::DevGroup:
        return {2, value ? tag : 0, tag};
    case Field::ShortAddr:
        return {4, value, 0xFF};
    case Field::OpMode:
        return {3, value, 0xFF};
    case Field::Flag:
        return {5, value ? tag : 0, tag};
    case Field::DDActive:
        return {6, value ? tag : 0, tag};
    case Field::Map:
        return {7, (value & 3) << 6, 0xC0};
    case Field::RepeatArc:
        return {7, (value & 3) << 4, 0x30};
    }
    return {};
}

bool TDaliACSetup::Click(Field field, int32_t tag, int32_t value)
{
    if (!ac_.HasDaliACObj())
        return false;
    const TByteEdit edit = Edit(field, tag, value);
    ac_.SetACCfgByte(edit.address, edit.value, edit.mask);
    ChangeObjDaliAC = true;
    return true;
}

bool TDaliACSetup::WriteOffered() const
{
    // This goes by the configuration's state, not ChangeObjDaliAC, so edits kept by Confirm can
    // still be written.
    return online_ && ac_.DaliACObject && ac_.DaliACObject->MemConfigState == MemState::Changed;
}

void TDaliACSetup::Write()
{
    if (!ac_.DaliACObject)
        return;
    // Taken before the write is released, so that a refusal of this write falls after the mark.
    writeFrom_ = DeviceRefusalMark();
    followed_ = true;
    writeRefusal_.clear();
    ac_.DaliACObject->MemConfigState = MemState::ToWrite;
    DeviceWork::Left();
    // The copy records the state as well, so it has to follow the change to ToWrite; taken
    // earlier, a cancel would put the old state back over the pending write.
    ac_.ShadowDaliAcCfgCreate();
    ChangeObjDaliAC = false;
}

bool TDaliACSetup::FollowWrite()
{
    if (!followed_ || !ac_.DaliACObject || !element_)
        return false;
    // A refused write is read back before it is over.
    switch (ac_.DaliACObject->MemConfigState) {
    case MemState::ToWrite:
    case MemState::Write:
    case MemState::Writing:
    case MemState::ReadRequested:
    case MemState::Known:
    case MemState::Reading:
        return true;
    default:
        break;
    }
    // Cleared before the refusals are looked up, so the end of a write is handled once.
    followed_ = false;
    std::vector<TDeviceRefusal> refused;
    for (const TDeviceRefusal &r : DeviceRefusalsSince(*element_, writeFrom_, true))
        if (r.of == RefusalOf::ChannelConfig && r.index == ac_.DaliACObject->Index)
            refused.push_back(r);
    if (refused.empty())
        return false;
    writeRefusal_ = LngText(QStringLiteral("DALIAC/DACCfgRefused"))
                        .replace(QLatin1String("%r"), DeviceRefusalsText(*element_, refused));
    // With new edits made since the write, a copy taken now would adopt them, and a cancel could
    // no longer undo them.
    if (!ChangeObjDaliAC)
        ac_.ShadowDaliAcCfgCreate();
    return false;
}

std::optional<uint64_t> TDaliACSetup::LeaveWrite()
{
    if (!followed_)
        return std::nullopt;
    followed_ = false;
    return writeFrom_;
}

void TDaliACSetup::LampWindowOpening()
{
    ac_.ShadowDaliAcCfgRestore();
    ChangeObjDaliAC = false;
}

void TDaliACSetup::LampWindowClosed() { ac_.ShadowDaliAcCfgCreate(); }

void TDaliACSetup::Confirm()
{
    if (ac_.HasDaliACObj())
        ChangeObjDaliAC = false;
    if (element_)
        element_->ZmenaZobrazeni = true;
}

void TDaliACSetup::Cancel()
{
    // Without unconfirmed edits the copy is left alone, so a cancel does not overwrite what the
    // configuration holds by now.
    if (ac_.DaliACObject && ChangeObjDaliAC)
        ac_.ShadowDaliAcCfgRestore();
    ChangeObjDaliAC = false;
}

std::vector<std::pair<QString, int32_t>> TDaliACSetup::ShortAddrRows()
{
    std::vector<std::pair<QString, int32_t>> rows{{QStringLiteral("Mask"), 255}};
    // The value is the address shifted left by one: A5 is shown as 0A and stored as 10.
    for (int32_t i = 0; i < 64; ++i)
        rows.emplace_back(QStringLiteral("0x %1 - A%2")
                              .arg(QStringLiteral("%1").arg(2 * i, 2, 16, QLatin1Char('0')).toUpper())
                              .arg(i),
                          2 * i);
    return rows;
}

std::vector<std::pair<QString, int32_t>> TDaliACSetup::OpModeRows()
{
    std::vector<std::pair<QString, int32_t>> rows{{QStringLiteral("0x00 standard mode"), 0}};
    // Values 1-127 get no row.
    for (int32_t i = 128; i < 256; ++i)
        rows.emplace_back(QStringLiteral("0x%1 - manufacturer specific mode").arg(QString::number(i, 16).toUpper()), i);
    return rows;
}
