// The replies of a DALI dimmer's driver: the controller object's reply bytes (frame results,
// state and search progress, reply-cache records of the scans, forward batches and flashing,
// diagnostics blocks) and its state, as the commissioning machine takes them in, and what it
// derives from them (the cache's records of the scans, the slots, the search report, the grids).
// Input: a byte for the driver's features, the controller's table of gear (128 bytes), then
// steps: a byte for the kind of step and its bytes. Besides not crashing: the cache's count of
// records read stays within its 64 records, the slots keep their count, and what the slots keep
// is stored in the project and read back the same.
#include "FuzzSupport.h"
#include "base/LanguageTexts.h"
#include "devices/dali/DaliSearch.h"
#include "model/Element.h"
#include "model/Object.h"

#include <memory>
#include <pugixml.hpp>

namespace {

// The machine's states whose replies are read in their own way.
constexpr int32_t kStates[] = {0, 1, 3, 4, 7, 16, 17, 18, 48, 0x400, 0x401, 0x500, 0x5D0, 0x5DF};

struct TInput {
    const uint8_t *data;
    size_t size;
    uint8_t Byte()
    {
        if (size == 0)
            return 0;
        --size;
        return *data++;
    }
};

void Derived(TDALISEARCH &s, uint8_t how)
{
    FUZZ_CHECK(s.RCRecRead <= 64);
    (void)s.RCRAUsed();
    (void)s.RCSAUsed(how & 1);
    for (int32_t mode : {0, 1, 2, 3, 4, 9})
        (void)s.RCRAGetScanStatus(mode);
    s.RCRAAnalyseSA(how & 2);
    if (how & 4)
        (void)s.RCRAAssignSA(how >> 3 & 3);
    (void)s.RCRASearchNewSA(how >> 5 & 3);
    for (int32_t i = 0; i < 64; ++i) {
        (void)s.RCSAGetStatus(i);
        (void)s.RCRAGetStatus(i);
        (void)s.RCSAGetRecIndex(i);
        (void)s.AddrUsedPanelCell(i, i % 3);
    }
    (void)s.SearchReportText();
    (void)s.RCShowInGrid();
    (void)s.LampsToGrid();
    (void)s.dDiagRows();
    QString text;
    s.GetDbgStateStr(0xFF, text);
    FUZZ_CHECK(s.Lamps.size() == size_t(DaliSlot::Count));
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    auto doc = std::make_unique<pugi::xml_document>();
    doc->load_file(FENDRAL_SOURCE_DIR "/lang/EN.lng");
    LngSetDocument(std::move(doc));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size > 4096)
        return 0;
    TInput in{data, size};
    // A DALI dimmer: two dimmer objects and the driver's controller object (type 8), driver 6.x.
    TZRF8Element e(nullptr, 1);
    e.ID = 0x3A1200;
    e.IDNum = e.ObjNum = 3;
    e.CheckObjectCount(true, true, false);
    e.ObjectOfIndex(0)->MemConfig = TBytes{0x04, 0x80};
    e.ObjectOfIndex(1)->MemConfig = TBytes{0x04, 0x80};
    TZRF8Object *ac = e.ObjectOfIndex(2);
    ac->MemConfig = TBytes{0x08, 0x80, 0, 0, 0, 0xC0, 0x03, 0x02, 0};
    ac->MemState = TBytes{0x0E, 0x00, 0x06, in.Byte(), 0x03, 0xC1, 0, 0, 0, 0, 0, 0, 0, 0};
    ac->MemStateState = MemState::Read;
    ac->MemSlaveData = TBytes(256, 0);
    e.MemType6.Mem = TBytes(176, 0);
    for (size_t i = 0; i < 128; ++i)
        e.MemType6.Mem[16 + i] = in.Byte();
    e.MemType6.Length = 176;
    e.MemType6.State = MemState::Read;

    TDALISEARCH s(&e, true);
    s.LogEnabled = true;
    int32_t steps = 0, derived = 0;
    while (in.size > 0 && ++steps < 64) {
        const uint8_t kind = in.Byte();
        switch (kind % 5) {
        case 0: { // a reply
            TBytes r(size_t(in.Byte() % 17));
            for (uint8_t &b : r)
                b = in.Byte();
            ac->MemSlaveState = r;
            s.ReceiveProcess(true);
            break;
        }
        case 1: // the machine in another state
            s.AState = kStates[in.Byte() % std::size(kStates)];
            break;
        case 2: { // the controller's state read anew
            TBytes st(14, 0);
            for (size_t i = 0; i < 6; ++i)
                st[i] = in.Byte();
            ac->MemState = st;
            ac->MemStateState = MemState::Read;
            s.ReceiveProcess(false);
            break;
        }
        case 3: // the engine carried the buffer out; the machine takes a step
            ac->CMD.clear();
            s.TimeProcess(100);
            break;
        default: // (the derived views are costly: a few per input)
            if (++derived <= 2)
                Derived(s, in.Byte());
            break;
        }
        FUZZ_CHECK(s.RCRecRead <= 64);
    }
    Derived(s, 0);
    s.SaveLampsToElement();
    TDALISEARCH back(&e, false);
    for (int32_t i = 0; i < DaliSlot::Group0; ++i) {
        const TDaliLamp &a = s.Lamps[size_t(i)];
        if (a.ShortAddr == 0)
            continue;
        TDaliLamp b(i);
        b.LoadDataFromElement(&e);
        FUZZ_CHECK(a.ShortAddr == b.ShortAddr);
        FUZZ_CHECK((a.GroupsRead & 0xFFFF00) == (b.GroupsRead & 0xFFFF00));
        FUZZ_CHECK(a.Name == b.Name);
    }
    return 0;
}
