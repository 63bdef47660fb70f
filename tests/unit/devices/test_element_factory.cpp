#include "TestPrint.h"
#include "project/ElementXml.h"
#include "radio/Telegram.h"
#include "base/AppPaths.h"
#include "base/LanguageTexts.h"
#include "model/Element.h"
#include "model/ElementList.h"
#include "model/Route.h"
#include "devices/ElementFactory.h"
#include "model/InitRecord.h"
#include "devices/actuators/RPulseElement.h"
#include "devices/actuators/Relay8Element.h"
#include "devices/actuators/RelayDesignElement.h"
#include "devices/actuators/Roll6Element.h"
#include "devices/actuators/RollDesignElement.h"
#include "devices/actuators/TR2Element.h"
#include "devices/actuators/TRnVEKElement.h"
#include "devices/datatrx/TRDataElement.h"
#include "devices/dali/DaliAC.h"
#include "devices/dimmers/DimmElement.h"
#include "devices/heating/JvRegElement.h"
#include "devices/heating/ValveElement.h"
#include "devices/gateways/PCBElement.h"
#include "devices/gateways/RPIGateElement.h"
#include "devices/lightreg/TrVz2Element.h"
#include "devices/lightreg/TrVzElement.h"
#include "devices/lightreg/VZHXElement.h"
#include "devices/sensors/ButtonElement.h"
#include "devices/sensors/CO2TempRhElement.h"
#include "devices/sensors/TAnalogElement.h"
#include "devices/sensors/TCntElement.h"
#include "devices/sensors/TKeyboardElement.h"
#include "devices/sensors/TOjElement.h"
#include "devices/sensors/TR2AccessElement.h"
#include "devices/sensors/TRJVBBElement.h"
#include "devices/sensors/TVZElement.h"
#include "devices/sensors/TempRhElement.h"
#include "devices/sensors/Tk4x8Element.h"
#include "devices/sensors/TqMElement.h"
#include "devices/sensors/UniSensElement.h"
#include "devices/sensors/uDavenRFElement.h"
#include "catalogue/DeviceNameFile.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <pugixml.hpp>

#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <typeinfo>

namespace {

// The real catalogue with its built-in table, read from an installation without catalogue
// files unless a folder is given; leaves an empty catalogue, no hooks and no project behind.
struct FactoryCatalogue {
    QTemporaryDir empty;
    explicit FactoryCatalogue(const QString &programFolder = QString())
    {
        InstallDeviceCatalogue();
        AppPaths::SetProgramFolder(programFolder.isEmpty() ? empty.path() : programFolder);
        AppPaths::SetDataFolder(empty.path()); // no device-name file
        TZRF8InitElement::FillInitElements();
    }
    ~FactoryCatalogue()
    {
        TZRF8InitElement::ClearInitElements();
        TZRF8InitElement::SetBuiltInFiller(nullptr);
        TZRF8InitElement::SetFallbackRowFinder(nullptr);
        TZRF8InitElement::SetElementFactory(nullptr);
        TZRF8InitElement::SetTypeNameMaker(nullptr);
        TZRF8InitElement::SetAfterFill(nullptr);
        SetDeviceNameLookup(nullptr);
        ClearDeviceNames();
        SetXmlElementReader(nullptr);
        SetProjectElements(nullptr);
        AppPaths::SetProgramFolder(QString());
        AppPaths::SetDataFolder(QString());
    }
};

std::vector<TZRF8InitElement *> Entries()
{
    std::vector<TZRF8InitElement *> all;
    for (TZRF8InitElement *e = TZRF8InitElement::FirstInitElement(); e; e = e->Dalsi)
        all.push_back(e);
    return all;
}

// The full rows are the entries that carry memory templates.
std::vector<TZRF8InitElement *> FullRows()
{
    std::vector<TZRF8InitElement *> rows;
    for (TZRF8InitElement *e : Entries())
        if (e->InitDataStr.contains(QLatin1String(";DM0")))
            rows.push_back(e);
    return rows;
}

TBytes Hex(const char *hex)
{
    const QByteArray b = QByteArray::fromHex(QByteArray(hex).replace(' ', ""));
    return TBytes(b.begin(), b.end());
}

TBytes Slice(const TBytes &b, size_t from, size_t n)
{
    if (from + n > b.size())
        return {};
    return TBytes(b.begin() + long(from), b.begin() + long(from + n));
}

std::vector<int32_t> ObjectTypes(TZRF8Element *e)
{
    std::vector<int32_t> types;
    for (TZRF8Object *o = e->Objects; o; o = o->Dalsi)
        types.push_back(o->ObjType);
    return types;
}

// What the device kinds' own descriptions ask of a device created from the catalogue.
struct KindRule {
    std::function<bool(TZRF8Element *)> isClass;
    bool configMemory; // the kind keeps a configuration memory
    bool linkTable;    // the kind is a receiver with a 512-byte link table
    std::function<bool(const std::vector<int32_t> &types)> objectTypes;
    std::function<void(TZRF8Element *)> more; // further checks of the kind
};

template <class T>
bool Is(TZRF8Element *e)
{
    return dynamic_cast<T *>(e) != nullptr;
}

bool AllOf(const std::vector<int32_t> &t, std::set<int32_t> allowed)
{
    for (int32_t v : t)
        if (!allowed.count(v))
            return false;
    return !t.empty();
}

int32_t CfgLen(TZRF8Element *e, int index)
{
    TZRF8Object *o = e->ObjectOfIndex(index);
    return o ? int32_t(o->MemConfig.size()) : -1;
}

void LightSensorObjects(TZRF8Element *e)
{
    // Lengths the light-sensor setup windows accept without a warning.
    for (TZRF8Object *o = e->Objects; o; o = o->Dalsi) {
        const int32_t n = int32_t(o->MemConfig.size());
        switch (o->ObjType) {
        case 67:
            EXPECT_LE(n, 8) << o->Index;
            break;
        case 83:
            EXPECT_LE(n, 12) << o->Index;
            break;
        case 19:
            EXPECT_LE(n, 14) << o->Index;
            break;
        case 20:
            EXPECT_TRUE(n >= 22 && n <= 23) << o->Index;
            break;
        case 8:
            EXPECT_GE(n, 10) << o->Index;
            break;
        default:
            ADD_FAILURE() << "object type " << o->ObjType;
        }
    }
    EXPECT_EQ(ObjectTypes(e)[0], 67);
    if (e->ObjNum > 1) {
        EXPECT_EQ(ObjectTypes(e)[1], 83);
    }
    // A DALI controller is the last object of a seven-object device.
    if (e->ObjNum == 7) {
        EXPECT_EQ(ObjectTypes(e)[6], 8);
    }
}

const std::map<TElementClassType, KindRule> &Rules()
{
    static const std::map<TElementClassType, KindRule> rules = {
        {ectRelay8, {Is<TZRF8ElementRelay8>, false, true, [](auto &t) { return AllOf(t, {1}); }, {}}},
        {ectRPulse,
         {Is<TZRF8ElementRPulse>, true, true, [](auto &t) { return AllOf(t, {1}) && t.size() == 2; },
          [](TZRF8Element *e) {
              EXPECT_EQ(Slice(e->MemConfig.Mem, 0, 3), Hex("000064")); // longest pulse 10 s
              EXPECT_EQ(e->ObjectOfIndex(0)->MemConfig, Hex("01800A00"));
          }}},
        {ectRoll6,
         {Is<TZRF8ElementRoll6>, false, true, [](auto &t) { return AllOf(t, {2}); },
          [](TZRF8Element *e) { EXPECT_EQ(CfgLen(e, 0), 10); }}},
        {ectRelayDesign,
         {Is<TZRF8ElementRelayDesign>, true, true, [](auto &t) { return AllOf(t, {1}); },
          [](TZRF8Element *e) {
              ASSERT_GE(e->MemConfig.Mem.size(), 32u); // both button records
              EXPECT_EQ(Slice(e->MemConfig.Mem, 0, 9), Hex("010000C00FFFFF0121"));
          }}},
        {ectRollDesign,
         {Is<TZRF8ElementRollDesign>, true, true, [](auto &t) { return AllOf(t, {2}); },
          [](TZRF8Element *e) {
              ASSERT_GT(e->MemConfig.Mem.size(), 30u); // the local buttons are shown
              EXPECT_EQ(Slice(e->MemConfig.Mem, 3, 13), Hex("C00FFFFF0131050000 0E100000"));
          }}},
        {ectTRData,
         {Is<TZRF8ElementTRDATA>, true, true,
          // The DIN module with three DATA-Tx objects and two relays; the small one with one relay.
          [](auto &t) {
              return t == std::vector<int32_t>{24, 25, 25, 25, 1, 1} || t == std::vector<int32_t>{24, 1};
          },
          [](TZRF8Element *e) {
              EXPECT_EQ(CfgLen(e, 0), 15);
              if (e->ObjNum == 6) {
                  EXPECT_EQ(CfgLen(e, 1), 8);
                  EXPECT_LE(CfgLen(e, 4), 7);
              } else {
                  EXPECT_LE(CfgLen(e, 1), 7);
              }
              // Records in a chain; the header record (type 0) comes first.
              EXPECT_EQ(e->MemConfig.DataAllocType, 511);
              EXPECT_EQ(e->MemConfig.Mem[1] & 0x70, 0);
          }}},
        {ectTR2,
         {Is<TZRF8ElementTR2>,
          false,
          true,
          [](auto &t) {
              return t == std::vector<int32_t>{0x41, 0x41, 1, 1};
          },
          {}}},
        {ectTRnVEK,
         {Is<TZRF8ElementTRnVEK>, true, false, [](auto &t) { return AllOf(t, {0x41}) && t.size() == 8; },
          [](TZRF8Element *e) {
              EXPECT_EQ(Slice(e->MemConfig.Mem, 8, 4), Hex("82031919"));
              EXPECT_EQ(e->ObjectOfIndex(7)->MemConfig, Hex("41D4010B0000"));
          }}},
        {ectTAnalog,
         {Is<TZRF8ElementTANALOG>, true, true,
          [](auto &t) {
              return t == std::vector<int32_t>{0x54, 0x54, 0x58, 0x58};
          },
          [](TZRF8Element *e) {
              EXPECT_EQ(e->MemConfig.Length, 160);
              EXPECT_EQ(e->MemOBJ.Length, 56);
              float block[6] = {};
              std::memcpy(block, e->MemConfig.Mem.data() + 0x80, sizeof block);
              EXPECT_FLOAT_EQ(block[3], 4.5f);
              EXPECT_EQ(e->ObjectOfIndex(2)->MemConfig, Hex("58 80 68 0A 00 00 00 00 00 00 20 41"));
          }}},
        {ectTCnt,
         {Is<TZRF8ElementCounter>, false, false,
          [](auto &t) {
              return t == std::vector<int32_t>{0x55, 0x55};
          },
          [](TZRF8Element *e) { EXPECT_EQ(e->ObjectOfIndex(1)->MemConfig, Hex("55D4C50000803F000C")); }}},
        {ectDimm1,
         {Is<TZRF8ElementDimm1>, true, true,
          [](auto &t) {
              return AllOf(t, {3, 4, 8});
          },
          [](TZRF8Element *e) {
              // Channels of 7 bytes, or 11 on dimmers of the third definition.
              const size_t channel = static_cast<TZRF8ElementDimm1 *>(e)->isDimmDefineV3() ? 11 : 7;
              for (TZRF8Object *o = e->Objects; o; o = o->Dalsi)
                  EXPECT_TRUE(o->ObjType == 8 ? o->MemConfig.size() >= 10 : o->MemConfig.size() == channel);
          }}},
        {ectValve,
         {Is<TZRF8ElementValve>, true, true, [](auto &t) { return t == std::vector<int32_t>{7}; },
          [](TZRF8Element *e) { EXPECT_EQ(CfgLen(e, 0), 7); }}},
        {ectTRVZ,
         {Is<TZRF8ElementTRVZ>, true, true,
          [](auto &t) {
              return t == std::vector<int32_t>{67, 83, 19};
          },
          LightSensorObjects}},
        {ectTRVZ2,
         {Is<TZRF8ElementTRVZ2>, true, true,
          [](auto &t) {
              return AllOf(t, {67, 83, 19, 20, 8});
          },
          LightSensorObjects}},
        {ectVZHX,
         {Is<TZRF8ElementVZHX>, true, true,
          [](auto &t) {
              return t == std::vector<int32_t>{67, 83, 8};
          },
          LightSensorObjects}},
    };
    return rules;
}

std::unique_ptr<TZRF8Element> FromEntry(TZRF8InitElement *entry, int32_t id)
{
    std::unique_ptr<TZRF8Element> e(TZRF8InitElement::CreateElementByInit(ectUnknown, entry));
    if (!e)
        return nullptr;
    e->ID = id;
    EXPECT_EQ(entry->InitElement(e.get(), ElementList::Real), 0);
    return e;
}

void ExpectSameDevice(TZRF8Element *a, TZRF8Element *b)
{
    for (int32_t id = MemID::Base; id <= MemID::Servis; ++id) {
        SCOPED_TRACE(id);
        const TZRF8Mem *ma = a->GetMemP(id);
        const TZRF8Mem *mb = b->GetMemP(id);
        EXPECT_EQ(ma->Mem, mb->Mem);
        EXPECT_EQ(ma->Length, mb->Length);
        EXPECT_EQ(ma->DataSize, mb->DataSize);
        EXPECT_EQ(ma->DataAllocType, mb->DataAllocType);
        EXPECT_EQ(ma->State, mb->State);
    }
    EXPECT_EQ(a->IDNum, b->IDNum);
    EXPECT_EQ(a->ObjNum, b->ObjNum);
    EXPECT_EQ(a->CMDIMode, b->CMDIMode);
    EXPECT_EQ(ObjectTypes(a), ObjectTypes(b));
    for (TZRF8Object *o = a->Objects; o; o = o->Dalsi) {
        TZRF8Object *p = b->ObjectOfIndex(o->Index);
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(o->MemConfig, p->MemConfig);
        EXPECT_EQ(o->MemConfigState, p->MemConfigState);
    }
}

} // namespace

TEST(BuiltInTable, StartUpFillsTransmitterAndFullRows)
{
    FactoryCatalogue cat;
    EXPECT_EQ(TZRF8InitElement::InitElementCount(), 146);
    EXPECT_EQ(BuiltInTxRowCount(), 72);
    EXPECT_EQ(BuiltInFullRowCount(), 74);
    int tx = 0, full = 0;
    for (TZRF8InitElement *e : Entries()) {
        if (e->CMDIMode == cmdiTxOnly) {
            ++tx;
            // One object per channel word, and as many IDs; the zeroed name memory follows.
            EXPECT_GT(e->ObjNum, 0) << std::hex << e->IDbits;
            EXPECT_TRUE(e->InitDataStr.contains(QLatin1String(";DM3S3$")));
        } else {
            ++full;
            EXPECT_EQ(e->CMDIMode, cmdiNormal);
        }
        EXPECT_FALSE(e->IsFallback());
    }
    EXPECT_EQ(tx, 72);
    EXPECT_EQ(full, 74);

    // Overrides applied to the entry just added.
    TZRF8InitElement *pcb = TZRF8InitElement::SearchInitFull(0xE00010, 0);
    ASSERT_NE(pcb, nullptr);
    EXPECT_EQ(pcb->ElementClassType, ectPCB);
    EXPECT_EQ(pcb->IDNum, 4);
    EXPECT_EQ(pcb->GetIDStep(), 16);
    TZRF8InitElement *rpi = TZRF8InitElement::SearchInitFull(0xED0000, 0);
    ASSERT_NE(rpi, nullptr);
    EXPECT_EQ(rpi->IDNum, 3);
    EXPECT_EQ(rpi->VirtualAvailable, 1u);
    TZRF8InitElement *glass = TZRF8InitElement::SearchInitFull(0xB40013, 0);
    ASSERT_NE(glass, nullptr);
    EXPECT_EQ(glass->TypeName, "TuDaven/Info/DeviceTypeDef3");
    EXPECT_EQ(glass->VirtualAvailable, 1u);
    EXPECT_EQ(glass->IDStep, 16);
    TZRF8InitElement *tqm = TZRF8InitElement::SearchInitFull(0x880001, 0);
    ASSERT_NE(tqm, nullptr);
    EXPECT_EQ(tqm->InitDataStr, ";OC0=62D0000C;OC1=41D0020C;OC2=41D0020C;DM3S3$83=..8000;");
    EXPECT_EQ(tqm->IDNum, 3);
    TZRF8InitElement *temp = TZRF8InitElement::SearchInitFull(0x810001, 0);
    ASSERT_NE(temp, nullptr);
    EXPECT_EQ(temp->InitDataStr, ";OC0=50D006;DM3S3$43=..4000;");
    // Full rows with their availability overrides.
    TZRF8InitElement *data = TZRF8InitElement::SearchInitFull(0xAE0001, 0);
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(data->VirtualAvailable, 0x7FFFu);
    TZRF8InitElement *light = TZRF8InitElement::SearchInitFull(0x9E1001, 0x010000);
    ASSERT_NE(light, nullptr);
    EXPECT_EQ(light->VirtualAvailable, 17u);
    EXPECT_EQ(light->ObjNum, 4);
}

TEST(BuiltInTable, LookupsOfTheTableAndAFileThatOverridesARow)
{
    FactoryCatalogue cat(QStringLiteral(FENDRAL_FIXTURES "/catalogue"));
    EXPECT_EQ(TZRF8InitElement::InitElementCount(), 148); // 146 built in, 2 lines of the file taken

    // The file's row has the built-in two-channel relay's mask, bits, template and range: it wins.
    std::unique_ptr<TZRF8Element> relay(TZRF8InitElement::NewElement(0x200123, 0x000401));
    ASSERT_NE(relay, nullptr);
    EXPECT_TRUE(dynamic_cast<TZRF8ElementRelay8 *>(relay.get()));
    EXPECT_EQ(relay->ArrayIdent, ElementList::NewFromCatalogue);
    EXPECT_EQ(relay->ObjectOfIndex(1)->MemConfig, Hex("0181"));
    // ... and the built-in row's neighbours are untouched.
    std::unique_ptr<TZRF8Element> four(TZRF8InitElement::NewElement(0x270040, 0x000401));
    ASSERT_NE(four, nullptr);
    EXPECT_EQ(four->ObjNum, 4);
    EXPECT_EQ(four->MemTx.Length, 512);
    EXPECT_EQ(four->ObjectOfIndex(3)->MemConfig, Hex("0180"));

    // The pulse relay: the full row for bit 15 clear; for bit 15 set the known block's minimal
    // entry, which later devices with bit 15 clear do not take over.
    TZRF8InitParam p;
    TZRF8InitElement *full = TZRF8InitElement::SetInitParam(p, 0x2C0010, 0x00000115, true, false);
    ASSERT_NE(full, nullptr);
    EXPECT_FALSE(full->IsFallback());
    TZRF8InitElement *minimal = TZRF8InitElement::SetInitParam(p, 0x2C8010, 0x00000115, true, false);
    ASSERT_NE(minimal, nullptr);
    EXPECT_TRUE(minimal->IsFallback());
    EXPECT_EQ(minimal->IDMask, 0xFF0000);
    EXPECT_EQ(minimal->Description, "?K5RP2");
    EXPECT_EQ(TZRF8InitElement::LastInitElement(), minimal);
    EXPECT_EQ(TZRF8InitElement::SetInitParam(p, 0x2C0011, 0x00000115, true, false), full);
    std::unique_ptr<TZRF8Element> pulse(TZRF8InitElement::NewElement(0x2C0012, 0x00000115));
    ASSERT_NE(pulse, nullptr);
    EXPECT_EQ(pulse->ObjectOfIndex(0)->MemConfig, Hex("01800A00"));

    // One light-sensor row serves neighbouring blocks; 0x9E6 is no known block.
    TZRF8InitElement *light = TZRF8InitElement::SetInitParam(p, 0x9E5123, 0, true, false);
    ASSERT_NE(light, nullptr);
    EXPECT_EQ(light->IDbits, 0x9E1000);
    EXPECT_EQ(light->IDMask, 0xFE9000);
    const int32_t before = TZRF8InitElement::InitElementCount();
    EXPECT_EQ(TZRF8InitElement::SetInitParam(p, 0x9E6123, 0, true, false), nullptr);
    EXPECT_EQ(TZRF8InitElement::InitElementCount(), before);

    // A known block without a full row: a minimal entry, an element without templates.
    std::unique_ptr<TZRF8Element> gate(TZRF8InitElement::NewElement(0x140010, 0));
    ASSERT_NE(gate, nullptr);
    EXPECT_TRUE(dynamic_cast<TZRF8ElementRPIGate *>(gate.get()));
    EXPECT_EQ(gate->CMDIMode, cmdiTxOnly);
    EXPECT_EQ(gate->ObjNum, 3);
    EXPECT_EQ(gate->ID, 0x140010);
    // Variants of one block: the glass panel's low nibble.
    std::unique_ptr<TZRF8Element> glass(TZRF8InitElement::NewElement(0xB40124, 0));
    ASSERT_NE(glass, nullptr);
    EXPECT_TRUE(dynamic_cast<TZRF8ElementUDavenRF *>(glass.get()));
    EXPECT_EQ(glass->ObjNum, 3);
    EXPECT_EQ(glass->ObjectOfIndex(2)->ObjType, 0x61);
}

// Every ID of a known block gets a device of the block's kind, also where the block's row
// leaves the ID out under its own mask (bit 15 under 0xFF8000), and looking such a device up
// again takes the entry made the first time instead of making one more.
TEST(BuiltInTable, EveryIDOfAKnownBlockGetsItsDevice)
{
    FactoryCatalogue cat;
    struct Case {
        int32_t id;
        TElementClassType kind;
        uint8_t objects;
        bool minimal;  // made from the block's row, not a full row
        bool newEntry; // the first lookup of the block and word appends its entry
    };
    const Case cases[] = {
        {0x948120, ectTRVZ, 3, true, true},   // row 0x94 under 0xFF8000: bit 15 outside the row
        {0x940120, ectTRVZ, 3, false, false}, // the same block's full row
        {0x2C8010, ectRPulse, 1, true, true}, // full row under 0xFF8000, block row under 0xFF0000
        {0x148000, ectRPIGate, 3, true, true},
        {0x9A8010, ectTRVZ2, 6, true, true},  // rows 0x98/0x9A/0xD8/0xDA: one row, bits 0x980000
        {0xDA8010, ectTRVZ2, 6, true, false}, // ... so they share one entry
        {0xAE8010, ectTRData, 6, true, true},
        {0xBD8010, ectTRData, 2, true, true},
        {0xD48010, ectTRVZ2, 4, true, true},
        {0xD40120, ectTRVZ2, 4, false, false}, // the light sensor with two regulators: its full row
        {0x9E4120, ectTRVZ2, 7, false, false}, // four regulators and a DALI controller: its full row
        {0xDB8010, ectTRVZ2, 2, true, true},
        {0x9F7010, ectTRVZ2, 4, false, false}, // the light-sensor row 0x9E1000/0xFE9000
    };
    for (const Case &c : cases) {
        const int32_t before = TZRF8InitElement::InitElementCount();
        std::unique_ptr<TZRF8Element> e(TZRF8InitElement::NewElement(c.id, 0));
        ASSERT_NE(e, nullptr) << std::hex << c.id;
        EXPECT_EQ(e->ElementClassType, c.kind) << std::hex << c.id;
        EXPECT_EQ(e->ID, c.id);
        EXPECT_EQ(e->ObjNum, c.objects) << std::hex << c.id;
        TZRF8InitParam p;
        TZRF8InitElement *entry = TZRF8InitElement::SetInitParam(p, c.id, 0, true, false);
        ASSERT_NE(entry, nullptr);
        EXPECT_EQ(entry->IsFallback(), c.minimal) << std::hex << c.id;
        const int32_t after = TZRF8InitElement::InitElementCount();
        EXPECT_EQ(after, before + (c.newEntry ? 1 : 0)) << std::hex << c.id;
        // Later lookups of the device and of its neighbours in the block take the same entry.
        EXPECT_EQ(TZRF8InitElement::SetInitParam(p, c.id, 0, true, false), entry);
        EXPECT_EQ(TZRF8InitElement::SetInitParam(p, c.id + 1, 0, true, false), entry);
        std::unique_ptr<TZRF8Element> again(TZRF8InitElement::NewElement(c.id + 2, 0));
        ASSERT_NE(again, nullptr);
        EXPECT_EQ(again->ElementClassType, c.kind);
        EXPECT_EQ(TZRF8InitElement::InitElementCount(), after) << std::hex << c.id;
    }

    // Every known block, with bit 15 clear and set (and each sub-block of 0x1C, 0x9E and 0x9F):
    // a device of the row's kind, and a second pass over the same IDs adds no entry.
    std::vector<std::pair<int32_t, TElementClassType>> known;
    for (int32_t top = 0; top <= 0xFF; ++top) {
        for (int32_t low = 0; low <= 0xF; ++low) {
            const int32_t id = (top << 16) | (low << 12) | 0x21;
            TZRF8FallbackRow row;
            if (FindKnownIDBlock(id, row))
                known.emplace_back(id, row.ElementClassType);
        }
    }
    EXPECT_GT(known.size(), 100u);
    for (const auto &[id, kind] : known) {
        std::unique_ptr<TZRF8Element> e(TZRF8InitElement::NewElement(id, 0));
        ASSERT_NE(e, nullptr) << std::hex << id;
        EXPECT_EQ(e->ElementClassType, kind) << std::hex << id;
    }
    const int32_t filled = TZRF8InitElement::InitElementCount();
    for (const auto &[id, kind] : known) {
        TZRF8InitParam p;
        EXPECT_NE(TZRF8InitElement::SetInitParam(p, id, 0, true, false), nullptr) << std::hex << id;
    }
    EXPECT_EQ(TZRF8InitElement::InitElementCount(), filled);
}

TEST(BuiltInTable, EveryFullRowMakesTheDeviceItsKindExpects)
{
    FactoryCatalogue cat;
    const std::vector<TZRF8InitElement *> rows = FullRows();
    ASSERT_EQ(rows.size(), 74u);
    for (TZRF8InitElement *row : rows) {
        SCOPED_TRACE(row->GetEntryText().left(60).toStdString());
        const auto rule = Rules().find(row->ElementClassType);
        ASSERT_NE(rule, Rules().end());
        std::unique_ptr<TZRF8Element> e = FromEntry(row, row->IDbits);
        ASSERT_NE(e, nullptr);
        EXPECT_TRUE(rule->second.isClass(e.get()));
        EXPECT_EQ(e->ElementClassType, row->ElementClassType);
        EXPECT_EQ(e->CMDIMode, cmdiNormal);
        EXPECT_EQ(e->ID, row->IDbits);

        // Base memory: 40 bytes read, firmware word, counts and template where the model reads them.
        const TBytes &base = e->MemBase.Mem;
        ASSERT_EQ(base.size(), 40u);
        EXPECT_EQ(e->MemBase.Length, 40);
        EXPECT_EQ(e->MemBase.State, MemState::Read);
        EXPECT_EQ((uint32_t(base[13]) << 16) | (uint32_t(base[14]) << 8) | base[15], row->VarVerBuild);
        EXPECT_EQ(base[24], row->IDNum);
        EXPECT_EQ(base[25], row->ObjNum);
        EXPECT_EQ(base[38], row->Template);
        EXPECT_EQ(base[29] & 0xC3, 0x82); // repeating off, as every window writes it
        EXPECT_GE(base[16], 9);

        // Objects: the count of the row, the types of the kind, configuration state "read".
        EXPECT_EQ(e->ObjNum, row->ObjNum);
        const std::vector<int32_t> types = ObjectTypes(e.get());
        EXPECT_EQ(types.size(), size_t(row->ObjNum));
        EXPECT_TRUE(rule->second.objectTypes(types));
        for (TZRF8Object *o = e->Objects; o; o = o->Dalsi) {
            EXPECT_EQ(o->MemConfigState, MemState::Read);
            EXPECT_EQ(o->MemConfig.at(0), o->ObjType);
        }

        // Object memory: two header bytes, then each object's configuration after its length.
        TBytes objMem = {3, 3};
        for (TZRF8Object *o = e->Objects; o; o = o->Dalsi) {
            objMem.push_back(uint8_t(o->MemConfig.size()));
            objMem.insert(objMem.end(), o->MemConfig.begin(), o->MemConfig.end());
        }
        while (objMem.size() % 8)
            objMem.push_back(0);
        EXPECT_EQ(e->MemOBJ.Mem, objMem);

        // Names: one label per object and the device's own; memory 5; the link table.
        EXPECT_EQ(e->MemOBJName.Length, (row->ObjNum + 1) * 32);
        EXPECT_EQ(e->MemLowBat.Length, 32);
        EXPECT_EQ(e->MemConfig.Length > 0, rule->second.configMemory);
        if (rule->second.linkTable) {
            EXPECT_EQ(e->MemTx.Length, 512);
            EXPECT_EQ(e->MemTx.DataAllocType, MemAlloc::FreeFF);
            EXPECT_EQ(e->MemTx.Mem, TBytes(512, 0xFF));
        } else {
            EXPECT_EQ(e->MemTx.Length, 0);
        }
        // The DALI tables go with a DALI controller object.
        const bool controller = std::count(types.begin(), types.end(), 8) > 0;
        EXPECT_EQ(e->MemType6.Length > 0, controller);
        if (controller) {
            EXPECT_EQ(e->MemType6.DataAllocType, MemAlloc::Header);
        }
        for (int32_t id = MemID::Base; id <= MemID::Tx; ++id) {
            if (e->GetMemP(id)->Length > 0) {
                EXPECT_EQ(e->GetMemP(id)->State, MemState::Read) << id;
            }
        }
        if (rule->second.more)
            rule->second.more(e.get());
    }
}

TEST(BuiltInTable, EveryFullRowRoundTripsThroughItsInitData)
{
    FactoryCatalogue cat;
    for (TZRF8InitElement *row : FullRows()) {
        SCOPED_TRACE(row->GetEntryText().left(60).toStdString());
        std::unique_ptr<TZRF8Element> made = FromEntry(row, row->IDbits | 0x10);
        ASSERT_NE(made, nullptr);
        // The device written out as an entry and made again is the same device.
        TZRF8InitElement copy;
        copy.IDMask = row->IDMask;
        copy.GetTemplateFromElement(made.get());
        EXPECT_EQ(copy.ElementClassType, row->ElementClassType);
        EXPECT_EQ(copy.VarVerBuild, row->VarVerBuild);
        EXPECT_EQ(copy.Template, row->Template);
        std::unique_ptr<TZRF8Element> again = FromEntry(&copy, row->IDbits | 0x10);
        ASSERT_NE(again, nullptr);
        ExpectSameDevice(made.get(), again.get());
        // The entry text (the source-line form without its literal joints) reads back to the same entry.
        const QString text = row->GetEntryText().remove(QStringLiteral("'+'"));
        std::unique_ptr<TZRF8InitElement> parsed(TZRF8InitElement::CreateByStr(text));
        EXPECT_EQ(parsed->InitDataStr, row->InitDataStr);
        EXPECT_EQ(parsed->GetEntryText(), row->GetEntryText());
    }
}

TEST(ElementFactory, ClassTypesMakeTheirClasses)
{
    FactoryCatalogue catalogue; // the factory installed as the start installs it
    using Check = std::function<bool(TZRF8Element *)>;
    const std::pair<TElementClassType, Check> cases[] = {
        {ectUniSens, Is<TZRF8ElementUniSens>},
        {ectButton4, Is<TZRF8ElementButton4>},
        {ectTk4x8, Is<TZRF8ElementTk4x8>},
        {ectUDavenRF, Is<TZRF8ElementUDavenRF>},
        {ectTKBD, Is<TZRF8ElementTKBD>},
        {ectTqM, Is<TZRF8ElementTqM>},
        {ectTR2, Is<TZRF8ElementTR2>},
        {ectTVZ, Is<TZRF8ElementTVZ>},
        {ectTempRH, Is<TZRF8ElementTempRH>},
        {ectTOJ, Is<TZRF8ElementTOJ>},
        {ectTAnalog, Is<TZRF8ElementTANALOG>},
        {ectTCnt, Is<TZRF8ElementCounter>},
        {ectCO2TempRh, Is<TZRF8ElementCO2TempRH>},
        {ectRelay8, Is<TZRF8ElementRelay8>},
        {ectRelayDesign, Is<TZRF8ElementRelayDesign>},
        {ectRPulse, Is<TZRF8ElementRPulse>},
        {ectRoll6, Is<TZRF8ElementRoll6>},
        {ectRollDesign, Is<TZRF8ElementRollDesign>},
        {ectDimm1, Is<TZRF8ElementDimm1>},
        {ectValve, Is<TZRF8ElementValve>},
        {ectTRVZ, Is<TZRF8ElementTRVZ>},
        {ectTRVZ2, Is<TZRF8ElementTRVZ2>},
        {ectPCB, Is<TZRF8ElementPCB>},
        {ectTR2Acc, Is<TZRF8ElementTR2Acc>},
        {ectRPIGate, Is<TZRF8ElementRPIGate>},
        {ectTRJVBB, Is<TZRF8ElementTRJVBB>},
        {ectTRData, Is<TZRF8ElementTRDATA>},
        {ectJVReg, Is<TZRF8ElementJVReg>},
        {ectVZHX, Is<TZRF8ElementVZHX>},
        {ectTRnVEK, Is<TZRF8ElementTRnVEK>},
    };
    std::set<std::string> names;
    for (const auto &[ect, isClass] : cases) {
        std::unique_ptr<TZRF8Element> e(TZRF8InitElement::CreateElementByInit(ect, nullptr));
        ASSERT_NE(e, nullptr);
        EXPECT_TRUE(isClass(e.get())) << int(ect);
        EXPECT_EQ(e->ElementClassType, ect);
        const TZRF8Element &made = *e;
        names.insert(typeid(made).name());
    }
    EXPECT_EQ(names.size(), std::size(cases)); // thirty distinct classes

    // Class types without a class of their own make the base element.
    for (int32_t ect : {0, 1, 40}) {
        std::unique_ptr<TZRF8Element> e(TZRF8InitElement::CreateElementByInit(TElementClassType(ect), nullptr));
        ASSERT_NE(e, nullptr);
        const TZRF8Element &made = *e;
        EXPECT_EQ(typeid(made), typeid(TZRF8Element));
        EXPECT_EQ(e->ElementClassType, ect);
    }
    // ectUnknown with an entry takes the entry's class type.
    TZRF8InitElement entry(ectValve, 0xFF8000, 0x3D0000, 0, "*");
    std::unique_ptr<TZRF8Element> valve(TZRF8InitElement::CreateElementByInit(ectUnknown, &entry));
    EXPECT_TRUE(Is<TZRF8ElementValve>(valve.get()));
    EXPECT_EQ(valve->ElementClassType, ectValve);
}

TEST(ElementFactory, AnEntryWithoutIDCountKeepsTheDevicesID)
{
    FactoryCatalogue cat;
    // A transmitter kind without channel words has an ID count of 0; its devices keep their
    // own ID instead of losing the low 8 bits.
    TZRF8InitElement::AddTxToArray(ectUniSens, 0xFF0000, 0x120000, 0, 0, 0, 0, 0, "*");
    std::unique_ptr<TZRF8Element> e(TZRF8InitElement::NewElement(0x1200AB, 0));
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->IDNum, 0);
    EXPECT_EQ(e->ID, 0x1200AB);
    // A kind of three IDs starts its devices at the block of four.
    std::unique_ptr<TZRF8Element> tqm(TZRF8InitElement::NewElement(0x8800AB, 0));
    ASSERT_NE(tqm, nullptr);
    EXPECT_EQ(tqm->ID, 0x8800A8);
    EXPECT_EQ(tqm->ObjectOfIndex(2)->ID, 0x8800AA);
}

TEST(ElementFactory, VirtualCopiesTakeFreeSlotsAndStopAtTheLast)
{
    FactoryCatalogue cat;
    TZRF8Elements project;
    SetProjectElements(&project);
    const int32_t v = ConvertIDtoVirtual(0xE00000);

    // The first free copy slot, in steps of the kind's ID step.
    std::vector<TZRF8Element *> made;
    for (int i = 0; i < 2; ++i) {
        std::unique_ptr<TZRF8Element> e = TZRF8InitElement::NewElementVirtual(0xE00000, 0, -1);
        ASSERT_NE(e, nullptr);
        EXPECT_EQ(e->ID, v + i * 16);
        EXPECT_TRUE(IsVirtualID(e->ID));
        EXPECT_EQ(e->ArrayIdent, ElementList::Virtual);
        EXPECT_TRUE(dynamic_cast<TZRF8ElementPCB *>(e.get()));
        made.push_back(project.Add(std::move(e), false));
    }
    std::unique_ptr<TZRF8Element> third = TZRF8InitElement::NewElementVirtual(0xE00000, 0, -1);
    ASSERT_NE(third, nullptr);
    EXPECT_EQ(third->ID, v + 2 * 16);
    // A given slot is taken as asked.
    std::unique_ptr<TZRF8Element> slot5(TZRF8InitElement::NewElementVirtual(0xE00000, 0, 5));
    ASSERT_NE(slot5, nullptr);
    EXPECT_EQ(slot5->ID, v + 5 * 16);

    // All 16 slots held: no more copies (no ID outside the block).
    for (int i = 2; i < 16; ++i) {
        std::unique_ptr<TZRF8Element> e = TZRF8InitElement::NewElementVirtual(0xE00000, 0, -1);
        ASSERT_NE(e, nullptr);
        EXPECT_EQ(e->ID, v + i * 16);
        project.Add(std::move(e), false);
    }
    EXPECT_EQ(TZRF8InitElement::NewElementVirtual(0xE00000, 0, -1), nullptr);
    EXPECT_EQ(TZRF8InitElement::NewElementVirtual(0xE00000, 0, 16), nullptr);
    EXPECT_EQ(project.Count(ElementList::All), 16);
    // Another kind of the project is not affected; an unknown kind gives nothing.
    std::unique_ptr<TZRF8Element> relay(TZRF8InitElement::NewElementVirtual(0x200000, 0x000400, -1));
    ASSERT_NE(relay, nullptr);
    EXPECT_EQ(relay->ID, ConvertIDtoVirtual(0x200000));
    EXPECT_EQ(relay->MemTx.Length, 512);
    EXPECT_EQ(TZRF8InitElement::NewElementVirtual(0x120000, 0, -1), nullptr);
}

TEST(ElementFactory, DevicesFromTelegrams)
{
    FactoryCatalogue cat;
    // A search answer describes the device: counts and status bits, then variant and firmware.
    TZRF8Message answer;
    answer.MsgType = 0x85;
    answer.DevID = 0x2C0123;
    const TBytes d = Hex("12 00 00 00 00 00 00 01 02 00 00 00 01 02 00 00 01 16 09");
    std::copy(d.begin(), d.end(), answer.MsgData);
    std::unique_ptr<TZRF8Element> pulse(TZRF8InitElement::NewElementFromSDR(0, &answer));
    ASSERT_NE(pulse, nullptr);
    EXPECT_TRUE(dynamic_cast<TZRF8ElementRPulse *>(pulse.get()));
    EXPECT_EQ(pulse->ID, 0x2C0123);
    EXPECT_EQ(pulse->ArrayIdent, ElementList::Search1);
    EXPECT_EQ(Slice(pulse->MemBase.Mem, 24, 8), Hex("0102000000010200"));
    EXPECT_EQ(Slice(pulse->MemBase.Mem, 13, 4), Hex("00011609"));

    // A device telegram of a transmitter.
    TZRF8Message telegram;
    telegram.MsgType = 3;
    telegram.DevID = 0x400010;
    std::unique_ptr<TZRF8Element> button(TZRF8InitElement::NewElementFromSDR(0x400010, &telegram));
    ASSERT_NE(button, nullptr);
    EXPECT_TRUE(dynamic_cast<TZRF8ElementButton4 *>(button.get()));
    EXPECT_EQ(button->ArrayIdent, ElementList::Search2);
    EXPECT_EQ(button->CMDIMode, cmdiTxOnly);
    EXPECT_EQ(button->ObjectOfIndex(0)->MemConfig, Hex("60D0000F"));

    // Other telegrams, unknown devices and no telegram give nothing.
    TZRF8Message other;
    other.MsgType = 0x91;
    EXPECT_EQ(TZRF8InitElement::NewElementFromSDR(0x400010, &other), nullptr);
    EXPECT_EQ(TZRF8InitElement::NewElementFromSDR(0x120010, &telegram), nullptr);
    EXPECT_EQ(TZRF8InitElement::NewElementFromSDR(0x400010, nullptr), nullptr);
}

TEST(ElementFactory, DevicesFromTheProjectFile)
{
    FactoryCatalogue cat;
    pugi::xml_document doc;
    ASSERT_TRUE(doc.load_string("<Project>"
                                "<Element ArrayIdent='2'><ID>240011</ID><Mem00 Length='40'>"
                                "<MemData Block='1'>00000000000000000000000000000000</MemData>"
                                "<MemData Block='0'>4B354A41314630200000000000F00405</MemData>"
                                "</Mem00></Element>"
                                "<Element><ID>240012</ID></Element>"
                                "</Project>"));
    const pugi::xml_node first = doc.child("Project").child("Element");

    // Without the project file's reader nothing is made.
    EXPECT_EQ(TZRF8InitElement::NewElementFromXml(0x240011, first, 4), nullptr);

    int calls = 0;
    SetXmlElementReader([&calls](const pugi::xml_node &node, TZRF8Element *e, int32_t format) {
        ++calls;
        // The catalogue's templates are in place before the file's data are read.
        EXPECT_EQ(e->MemBase.Length, 40);
        EXPECT_EQ(e->ArrayIdent, ElementList::Project);
        EXPECT_EQ(format, 4);
        e->ArrayIdent = node.attribute("ArrayIdent").as_int(2);
        return 1;
    });
    // Bytes 13-15 of the file's base memory choose the variant row (0xF0 here).
    std::unique_ptr<TZRF8Element> roll(TZRF8InitElement::NewElementFromXml(0x240011, first, 4));
    ASSERT_NE(roll, nullptr);
    EXPECT_TRUE(dynamic_cast<TZRF8ElementRoll6 *>(roll.get()));
    EXPECT_EQ(roll->ObjectOfIndex(0)->MemConfig, Hex("02A0300200B4060510A0"));
    EXPECT_EQ(roll->ArrayIdent, ElementList::Real);
    // Without a base block the word is 0: the variant-0 row.
    std::unique_ptr<TZRF8Element> plain(
        TZRF8InitElement::NewElementFromXml(0x240012, first.next_sibling("Element"), 4));
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(plain->ObjectOfIndex(0)->MemConfig, Hex("02A0000200B406051020"));
    EXPECT_EQ(calls, 2);
    EXPECT_EQ(TZRF8InitElement::NewElementFromXml(0x240012, pugi::xml_node(), 4), nullptr);
    EXPECT_EQ(TZRF8InitElement::NewElementFromXml(0x120012, first, 4), nullptr);
    EXPECT_EQ(calls, 2);

    // The reader's step code reaches the caller; the element stays as far as it was read.
    SetXmlElementReader([](const pugi::xml_node &, TZRF8Element *, int32_t) { return -3; });
    int32_t readResult = 1;
    std::unique_ptr<TZRF8Element> broken(TZRF8InitElement::NewElementFromXml(0x240011, first, 4, &readResult));
    ASSERT_NE(broken, nullptr);
    EXPECT_EQ(readResult, -3);
}

TEST(ElementFactory, ProjectFileReaderOverwritesWhatTheFileHolds)
{
    FactoryCatalogue cat;
    SetXmlElementReader(
        [](const pugi::xml_node &node, TZRF8Element *e, int32_t format) { return XmlReadElement(node, e, format); });
    // A two-channel relay in the file: its base memory and one object's configuration; the
    // memories the file does not hold keep the catalogue's templates.
    pugi::xml_document doc;
    ASSERT_TRUE(doc.load_string("<Element ArrayIdent='2' PassState='0' CMDIMode='0' CMDIState='0'><ID>200010</ID>"
                                "<Mem00 Length='40' DataSize='3' State='8'>"
                                "<MemData Block='0'>4B355245322020200000000000000709</MemData>"
                                "<MemData Block='1'>09000000000000000102004500820000</MemData>"
                                "<MemData Block='2'>0000000000000000</MemData></Mem00>"
                                "<Obj Index='1' ObjType='1' State='-1'><MemConfig State='8'>01A0</MemConfig></Obj>"
                                "</Element>"));
    int32_t readResult = 0;
    std::unique_ptr<TZRF8Element> relay(
        TZRF8InitElement::NewElementFromXml(0x200010, doc.child("Element"), 4, &readResult));
    ASSERT_NE(relay, nullptr);
    EXPECT_EQ(readResult, 1);
    EXPECT_TRUE(dynamic_cast<TZRF8ElementRelay8 *>(relay.get()));
    EXPECT_EQ(relay->ArrayIdent, ElementList::Real);
    EXPECT_EQ(Slice(relay->MemBase.Mem, 13, 4), Hex("00070909"));
    EXPECT_EQ(relay->ObjectOfIndex(1)->MemConfig, Hex("01A0"));
    EXPECT_EQ(relay->ObjectOfIndex(0)->MemConfig, Hex("0180"));
    EXPECT_EQ(relay->MemTx.Length, 512);
    EXPECT_EQ(relay->MemOBJName.Length, 96);
}

TEST(BuiltInTable, TypeNamePathsAreInBothLanguageFiles)
{
    FactoryCatalogue cat;
    for (const char *file : {"EN.lng", "CZ.lng"}) {
        pugi::xml_document doc;
        ASSERT_TRUE(
            doc.load_file((QStringLiteral(FENDRAL_SOURCE_DIR "/lang/") + QLatin1String(file)).toUtf8().constData()));
        int paths = 0;
        for (TZRF8InitElement *e : Entries()) {
            // Paths: neither "*" (made by the element model) nor a literal (leading blank).
            if (e->TypeName.isEmpty() || e->TypeName == QLatin1String("*") || e->TypeName.startsWith(QLatin1Char(' ')))
                continue;
            ++paths;
            const QString text = LngGetText(&doc, e->TypeName);
            EXPECT_FALSE(text.isEmpty() || text == LNG_MISSING) << file << " " << e->TypeName.toStdString();
        }
        EXPECT_EQ(paths, 7);
    }
}

// The dimmer families with a DALI controller come from the catalogue with their controller
// object, its dimming channels and the 176-byte controller tables of memory 6.
// The newer DALI dimmers by firmware: up to 4.xx the older definition, from 5.00 on the third
// with its 11-byte channels (maximum 100 %) and the configuration memory as records.
TEST(BuiltInTable, NewerDimmersTakeTheirDefinitionFromTheFirmware)
{
    FactoryCatalogue cat;
    const int32_t families[] = {0x32, 0x33, 0x39, 0x3A, 0x3B};
    for (int32_t fc : families) {
        for (uint32_t firmware : {0x0400u, 0x04FFu, 0x0500u, 0x0516u}) {
            SCOPED_TRACE(QStringLiteral("%1 %2").arg(fc, 0, 16).arg(firmware, 0, 16).toStdString());
            std::unique_ptr<TZRF8Element> e(TZRF8InitElement::NewElement(fc << 16 | 0x10, firmware));
            ASSERT_NE(e, nullptr);
            auto *d = dynamic_cast<TZRF8ElementDimm1 *>(e.get());
            ASSERT_NE(d, nullptr);
            const bool v3 = firmware >= 0x500;
            EXPECT_EQ(d->isDimmDefineV3(), v3) << "the new device's own firmware word decides";
            EXPECT_EQ(d->MemConfig.DataAllocType >= MemAlloc::ChainFirst, v3);
            int32_t dimmers = 0;
            for (TZRF8Object *o = d->Objects; o; o = o->Dalsi) {
                ASSERT_FALSE(o->MemConfig.empty());
                if (o->MemConfig[0] != 4)
                    continue;
                ++dimmers;
                ASSERT_EQ(o->MemConfig.size(), v3 ? 11u : 7u);
                if (v3) {
                    EXPECT_EQ(o->MemConfig[5], 200) << "maximum level 100 %";
                }
            }
            EXPECT_GT(dimmers, 0);
            // The object memory holds the same configurations as the objects.
            const TBytes &objMem = d->GetMemP(MemID::OBJ)->Mem;
            ASSERT_GE(objMem.size(), 3u);
            EXPECT_EQ(objMem[2], v3 ? 11 : 7);
        }
    }
}

TEST(BuiltInTable, DaliDimmerFamiliesCarryTheirController)
{
    FactoryCatalogue cat;
    const struct {
        int32_t id;
        int32_t controller, channels;
        uint16_t channel0;
        bool dt8;
    } cases[] = {
        {0x320010, 4, 4, 0x80, false}, {0x330010, 1, 1, 0x80, false},  {0x390010, 2, 4, 0xC080, true},
        {0x3A0010, 4, 4, 0x80, false}, {0x3B0010, 4, 4, 0xC080, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.id);
        std::unique_ptr<TZRF8Element> e(TZRF8InitElement::NewElement(c.id, 0));
        ASSERT_NE(e, nullptr);
        EXPECT_EQ(e->ElementClassType, ectDimm1);
        e->FWVer = 0x516;
        TDALIAC ac(e.get());
        ASSERT_TRUE(ac.HasDaliACObj());
        EXPECT_EQ(ac.DaliACObject->Index, c.controller);
        EXPECT_EQ(ac.Mem6Size, 176);
        EXPECT_EQ(ac.GetNumOfDDimm(), c.channels);
        EXPECT_EQ(ac.GetDimmAppCh(0, 0), c.channel0);
        EXPECT_EQ(ac.IsDeviceWithDT8, c.dt8);
    }
}
