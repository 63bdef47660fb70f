// The DALI bus records a project keeps for a DALI dimmer: one per short address, a value (address
// byte, groups, state) and a text (the gear's name, then after a tag the value pairs the scan
// read and the changes waiting for the write run). Project files come from anywhere. Input: one
// record per line: two hex digits for the slot, eight for the value, then the text. Besides not
// crashing: a slot takes the address byte of its record, and what a slot keeps is stored and
// read back the same.
#include "FuzzSupport.h"
#include "devices/dali/DaliSearch.h"
#include "model/Element.h"
#include "model/SubChannel.h"

namespace {

void Same(const TDaliLamp &a, const TDaliLamp &b)
{
    FUZZ_CHECK(a.ShortAddr == b.ShortAddr);
    FUZZ_CHECK(a.OldShortAddr == b.OldShortAddr);
    FUZZ_CHECK(a.LockShort == b.LockShort);
    FUZZ_CHECK((a.GroupsRead & 0xFFFF00) == (b.GroupsRead & 0xFFFF00));
    FUZZ_CHECK((a.Groups & 0xFFFF00) == (b.Groups & 0xFFFF00));
    FUZZ_CHECK(a.Name == b.Name);
    FUZZ_CHECK(a.Values == b.Values);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size > 16384)
        return 0;
    TZRF8Element e(nullptr, 1);
    while (size > 0) {
        const QByteArray line = fuzz::TakeLine(data, size);
        bool ok1 = false, ok2 = false;
        const int32_t slot = line.left(2).toInt(&ok1, 16);
        const uint32_t value = line.mid(2, 8).toUInt(&ok2, 16);
        if (!ok1 || !ok2 || slot < 0)
            continue;
        e.CfgPlus->SetValue(CfgPlusCode::DaliBallast0 - slot % DaliSlot::Group0, int32_t(value),
                            QString::fromUtf8(line.mid(10)));
    }
    TZRF8Element back(nullptr, 1);
    for (int32_t i = 0; i < DaliSlot::Group0; ++i) {
        TDaliLamp lamp(i);
        const int32_t v = lamp.LoadDataFromElement(&e);
        if (v == -1 && !e.CfgPlus->CodeExists(CfgPlusCode::DaliBallast0 - i))
            continue;
        FUZZ_CHECK(lamp.ShortAddr == uint8_t(v & 0xFF));
        (void)lamp.State();
        (void)lamp.GetName(true, true);
        QString hint;
        lamp.GetHintString(0x6F, QStringLiteral("\n"), hint);
        lamp.SaveDataToElement(&back);
        if (lamp.ShortAddr == 0)
            continue;
        TDaliLamp again(i);
        again.LoadDataFromElement(&back);
        Same(lamp, again);
    }
    // The bus model of a dimmer with these records (a window opening on them).
    TDALISEARCH bus(&e, false);
    FUZZ_CHECK(bus.Lamps.size() == size_t(DaliSlot::Count));
    (void)bus.LampsToGrid();
    bus.SaveLampsToElement();
    return 0;
}
