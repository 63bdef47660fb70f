// Preset files of the data transceiver: a preset is any XML file someone put in the preset
// folder. Input: the file's text. It is read, its parts offered to a device with small limits
// and all of them applied (with and without clearing first) to a chain that holds a header
// record. Besides not crashing: no part beyond the device's limits is offered, every record
// applied fits a record (header at most 15 bytes, data at most 253, 255 bytes in all), the
// slots keep their lengths, and the chain goes through the memory encoder and back unchanged
// or is refused whole.
#include "FuzzSupport.h"
#include "devconfig/CfgRecord.h"
#include "devices/datatrx/TRDataPresets.h"
#include "model/Memory.h"

namespace {

void Check(const TTrDataPresetFile &file, bool clear)
{
    TTrDataLimits limits;
    limits.MaxTxMsg = 5;
    limits.MaxRxMsg = 3;
    limits.MaxVar = 7;
    TZRF8CfgRecList chain;
    TZRF8CfgRecord *header = TZRF8CfgRecList::AddRec(chain, TrDataRecType::Header, 1);
    header->SetRecType(TrDataRecType::Header, false, 4, 0);
    TZRF8CfgRecord *old = TZRF8CfgRecList::AddRec(chain, TrDataRecType::TxMsg, 5);
    old->WriteData(reinterpret_cast<const uint8_t *>("old"), 3);
    TTrDataPresetRows rows{};
    rows[0][0] = 15;
    rows[1][0] = 8;
    std::vector<int32_t> values;
    for (const TTrDataPresetFile::TPart &p : file.Parts(nullptr, limits, 2)) {
        const int32_t v = p.Value;
        FUZZ_CHECK((v >= 1 && v <= 2) || (v > TrDataPresetPart::TxMsg && v <= TrDataPresetPart::TxMsg + 5) ||
                   (v > TrDataPresetPart::RxMsg && v <= TrDataPresetPart::RxMsg + 3) ||
                   (v > TrDataPresetPart::Var && v <= TrDataPresetPart::Var + 7));
        values.push_back(v);
    }
    TrDataApplyPresetParts(file, values, clear, rows, chain, limits);
    TrDataRenumber(chain);
    FUZZ_CHECK(rows[0][0] == 15 && rows[1][0] == 8 && rows[2][0] == 0 && rows[3][0] == 0);
    FUZZ_CHECK(chain.First() == header);
    int32_t counts[4] = {};
    for (const TZRF8CfgRecord *r = chain.First(); r; r = r->Dalsi()) {
        FUZZ_CHECK(r->GetHeaderLen() <= 15);
        FUZZ_CHECK(r->iData.size() <= size_t(TrDataMaxRecordData));
        FUZZ_CHECK(r->Bytes().size() <= 255);
        if (r->GetRecType() <= TrDataRecType::Variable)
            ++counts[r->GetRecType()];
    }
    FUZZ_CHECK(counts[TrDataRecType::TxMsg] <= 5 && counts[TrDataRecType::RxMsg] <= 3 &&
               counts[TrDataRecType::Variable] <= 7);
    TZRF8Mem mem;
    mem.Mem.assign(4096, 0xFF);
    mem.Length = 4096;
    if (TZRF8CfgRecList::EnCodeMem(chain, mem, 0) < 0)
        return;
    TZRF8CfgRecList back;
    TZRF8CfgRecList::DeCodeMem(back, mem, 0);
    for (int32_t type : {TrDataRecType::TxMsg, TrDataRecType::RxMsg, TrDataRecType::Variable})
        for (int32_t n = 1; n <= counts[type]; ++n) {
            const TZRF8CfgRecord *a = TrDataRecOfIndex(chain, type, n);
            const TZRF8CfgRecord *b = TrDataRecOfIndex(back, type, n);
            FUZZ_CHECK(a && b && a->iData == b->iData && a->iHeaderData == b->iHeaderData);
        }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size > 16384)
        return 0;
    SetCfgRecRandom([] { return uint16_t(0x4321); });
    TTrDataPresetFile file;
    if (!file.LoadText(fuzz::Rest(data, size)))
        return 0;
    (void)file.Name();
    Check(file, false);
    Check(file, true);
    return 0;
}
