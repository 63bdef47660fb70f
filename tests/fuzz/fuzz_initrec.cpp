// Init-data texts: they come from catalogue files, settings (device templates) and pasted text.
// Input: the text. Every record is decoded, checked, applied to a memory image and written
// again; what is written must decode to the same record.
#include "FuzzSupport.h"
#include "model/InitRecord.h"

#include <vector>

namespace {

void CheckSameRecord(const TZRF8InitRec &a, const TZRF8InitRec &b)
{
    FUZZ_CHECK(a.recType == b.recType);
    FUZZ_CHECK(a.recIndex == b.recIndex);
    FUZZ_CHECK(a.recState == b.recState);
    FUZZ_CHECK(a.recExtData == b.recExtData);
    FUZZ_CHECK(a.recMemSize == b.recMemSize);
    FUZZ_CHECK(a.recOffset == b.recOffset);
    FUZZ_CHECK(a.recDataMask == b.recDataMask);
    // Bits outside a byte's mask are not written, so they need not survive.
    FUZZ_CHECK(a.recData.size() == b.recData.size());
    for (size_t i = 0; i < a.recData.size(); ++i)
        FUZZ_CHECK((a.recData[i] & a.recDataMask[i]) == (b.recData[i] & b.recDataMask[i]));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    TZRF8InitRec text;
    text.InitDataStr = QString::fromUtf8(fuzz::Rest(data, size));
    const int32_t count = text.RecCount();
    QStringList items;
    TZRF8InitRec::ExpandDataStrToStrings(text.InitDataStr, items);
    FUZZ_CHECK(items.size() == count);

    std::vector<uint8_t> mem(16, 0x55);
    for (int32_t i = 0; i < count && i < 64; ++i) {
        QString rec;
        FUZZ_CHECK(text.SearchRec(i, true, rec));
        FUZZ_CHECK(rec == items[i]);
        FUZZ_CHECK(text.recData.size() == text.recDataMask.size());
        if (text.recType == 0)
            continue;
        text.GetRecDataMaskMode();
        text.GetRecDataFirstWrOffset(-1);
        if (text.recError == 0) {
            FUZZ_CHECK(text.GetRecDataLastWrOffset(-1) < InitRecMaxMemSize);
            const int32_t n = text.RecDataToDynamicMem(mem, true);
            FUZZ_CHECK(n == text.GetRecDataLen());
            FUZZ_CHECK(mem.size() <= size_t(InitRecMaxMemSize));
            uint8_t fixed[32] = {};
            text.RecDataToStaticMem(fixed, int32_t(sizeof fixed));
        }

        // Written again, the record reads back the same (every mode of the data text too).
        TZRF8InitRec again;
        const QString encoded = again.DecodeRec(rec) ? again.EncodeRec(0) : QString();
        FUZZ_CHECK(!encoded.isEmpty());
        TZRF8InitRec back;
        back.DecodeRec(encoded);
        CheckSameRecord(again, back);
        if (again.recError == 0)
            FUZZ_CHECK(back.recError == 0);
        for (int32_t mode = 0; mode < 8; ++mode) {
            const QString dataText = again.GetRecDataStr(mode | 1);
            TZRF8InitRec parsed;
            parsed.SetRecDataByStr(dataText, true);
            FUZZ_CHECK(parsed.recDataMask == again.recDataMask || again.recError != 0);
        }

        // Sub-channel texts travel as UTF-8 hex.
        if (text.recType == IRT::SC || text.recType == IRT::CP) {
            const QString bare = text.GetRecDataStr(0);
            const QString decoded = TZRF8InitRec::UTF8HEXToString(bare, 0);
            TZRF8InitRec::StringToUTF8HEX(decoded, 0);
        }
    }

    // The text grows record by record with exactly one separator between them.
    TZRF8InitRec built;
    for (const QString &item : items.mid(0, 16))
        built.AddRec(item, 1);
    FUZZ_CHECK(built.RecCount() == std::min<int32_t>(count, 16));
    return 0;
}
