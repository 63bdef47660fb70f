/*
 * Decodes and edits the controller configuration held in the setup model's shadow. Shadow byte 0
 * is the length, so both functions shift configuration addresses up by one.
 */
#include "devices/lightreg/TrVz2DaliAc.h"

#include "devices/lightreg/TrVz2SetupModel.h"

#include <algorithm>

namespace TrVz2DaliAc {

TDaliACSetup::TAdvanced Advanced(const TTrVz2SetupModel &m)
{
    const auto &s = m.NastaveniDaliAc;
    TDaliACSetup::TAdvanced a =
        TDaliACSetup::Decode([&s](int32_t i) { return i + 1 < int32_t(s.size()) ? int32_t(s[size_t(i + 1)]) : 0; });
    a.raw = QStringLiteral("DaliACCfg:");
    // A controller configuration longer than the shadow was cut at loading: show what is kept.
    const size_t n = std::min<size_t>(size_t(s[0]) + 1, s.size());
    for (size_t i = 0; i < n; ++i)
        a.raw += QStringLiteral(" %1").arg(s[i], 2, 16, QLatin1Char('0')).toUpper();
    return a;
}

bool Click(TTrVz2SetupModel &m, TDaliACSetup::Field field, int32_t tag, int32_t value)
{
    auto &s = m.NastaveniDaliAc;
    if (s[0] < 3)
        return false;
    const TDaliACSetup::TByteEdit edit = TDaliACSetup::Edit(field, tag, value);
    uint8_t &b = s[size_t(edit.address + 1)];
    // Bits outside the mask survive: with mask 0x0C and value 0x04, a byte 0xF9 becomes 0xF5.
    b = uint8_t((b & ~edit.mask) | (edit.value & edit.mask));
    m.ChangeObjDaliAC = true;
    return true;
}

} // namespace TrVz2DaliAc
