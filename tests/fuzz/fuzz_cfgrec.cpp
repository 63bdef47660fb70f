// Configuration-record chains: the configuration memory comes from a device or a project file.
// Input: the memory image. Every record read must lie inside the memory exactly as read; the
// list written back (when it fits) must read back as the same records of types 0-6.
#include "FuzzSupport.h"
#include "devconfig/CfgRecord.h"
#include "model/Memory.h"

#include <vector>

namespace {

// The records of types 0-6, each as its bytes, in the order the writer puts them.
std::vector<std::vector<uint8_t>> Written(const TZRF8CfgRecList &l)
{
    std::vector<std::vector<uint8_t>> v;
    for (int type = 0; type <= 6; ++type)
        for (const TZRF8CfgRecord *r = l.First(); r; r = r->Dalsi())
            if (r->GetRecType() == type && r->iRecLen > 1)
                v.push_back(r->Bytes());
    return v;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size > 4096)
        return 0;
    SetCfgRecRandom([] { return uint16_t(0x4321); });
    TZRF8Mem mem;
    mem.Mem.assign(data, data + size);
    mem.Length = int32_t(size);
    TZRF8CfgRecList list;
    const int32_t n = TZRF8CfgRecList::DeCodeMem(list, mem, 0);
    FUZZ_CHECK(n == list.Count());
    for (const TZRF8CfgRecord *r = list.First(); r; r = r->Dalsi()) {
        FUZZ_CHECK(r->MemAddr >= 0 && r->MemAddr + r->iRecLen <= int32_t(size) - 1);
        FUZZ_CHECK(r->GetHeaderLen() >= 1 && r->GetHeaderLen() <= r->iRecLen - 1);
        FUZZ_CHECK(r->GetDataLen() == int32_t(r->iData.size()));
        const std::vector<uint8_t> b = r->Bytes();
        FUZZ_CHECK(std::equal(b.begin(), b.end(), mem.Mem.begin() + r->MemAddr));
        r->ReadStringEx(ZRF8crsAUTO, true);
        r->ReadString(-3);
    }

    TZRF8Mem out = mem;
    const int32_t end = TZRF8CfgRecList::EnCodeMem(list, out, 0);
    if (end < 0) {
        FUZZ_CHECK(out.Mem == mem.Mem);
    } else {
        FUZZ_CHECK(end <= int32_t(size) - 1);
        TZRF8CfgRecList back;
        TZRF8CfgRecList::DeCodeMem(back, out, 0);
        FUZZ_CHECK(Written(back) == Written(list));
    }
    SetCfgRecRandom(nullptr);
    return 0;
}
