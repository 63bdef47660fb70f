// The IP gateway's register map: which holding registers one gateway application (variant and
// version) has. A fixed table of registers 0..99 found by key, and one block of configuration,
// data and coil registers per gateway object type. The maps come from the variants file that
// ships with the program and from the gateway configuration files in the data folder.
#pragma once

#include <QString>
#include <array>
#include <cstdint>

namespace pugi {
class xml_node;
}

// Gateway object types: the numbers of the register map's object blocks. They are not the radio
// object types of the device model (TZRF8Object::ObjType), which the code calls ObjType.
enum class GwObjType : int32_t {
    Relay = 1,
    Roll = 2,
    Dimm = 3,
    Button = 4,
    Contact = 5,
    Percent = 6,
    AnalogValue = 7,
    KbdEmulator = 8,
    PercentEmulator = 9,
    Curve = 10,
    CurveInput = 11,
    Zone = 12,
    DayPlan2 = 13,
    DayPlanCT = 14,
    DayPlanSendPeriod = 15,
    RData = 18,
    TData = 19,
};
inline constexpr int32_t GwObjTypeMax = 19;
inline constexpr int32_t GwFixedRegCount = 100;
// Configuration registers of the object blocks lie from here to GwCfgRegLast.
inline constexpr int32_t GwCfgRegFirst = 100;
inline constexpr int32_t GwCfgRegLast = 890;
// The newest register-map and configuration-format versions this program understands.
inline constexpr int32_t GwMapVersionSupported = 3;
inline constexpr int32_t GwMBCfgVersionSupported = 2022120100;

// Keys of the fixed registers.
namespace GwKey {
constexpr int32_t Variant = 1000;
constexpr int32_t Version = 1001;
constexpr int32_t Visible = 1002;
constexpr int32_t UnitID = 1003;
constexpr int32_t Lock = 1004;
constexpr int32_t RFID = 1005;
constexpr int32_t LockDP = 1006;
constexpr int32_t Year = 1007;
constexpr int32_t Second = 1012;
constexpr int32_t LockRTC = 1013;
constexpr int32_t LockSP = 1015;
constexpr int32_t HwType = 1020;
constexpr int32_t RestartRF = 1021;
constexpr int32_t Vbatt = 1022;
constexpr int32_t VbattLowLimit = 1023;
constexpr int32_t CorvaneConfig = 1024;
constexpr int32_t ObjCounts = 1025;
constexpr int32_t FirstCount = 1050;
constexpr int32_t LastCount = 1060;
} // namespace GwKey

struct TK5TRIPMBCrec {
    int32_t Typ = 0;
    QString CfgRegName;
    int32_t CfgAddr = 0;
    int32_t CfgSize = 0;
    bool ReadOnly = true;
};

struct TK5TRIPMBECfg {
    int32_t Index = 0;
    int32_t Typ = 0;
    QString DSObjName = QStringLiteral("?");
    int32_t Count = 0;
    int32_t ConfigOffset = 0;
    int32_t ConfigStep = 0;
    int32_t DataOffset = 0;
    int32_t DataStep = 0;
    int32_t CoilOffset = 0;
    int32_t CoilStep = 0;
};

struct TK5TRIPCfgRegMap {
    int32_t AppVariant = -1;
    int32_t AppVersionMin = -1;
    int32_t AppVersionMax = -1; // >= 0: an entry is loaded
    int32_t MapVersionMin = 0;
    int32_t MBCfgVersionMin = 0;
    int32_t CreatedDate = 0;
    QString ImageFile;
    QString TabFile;
    QString VariantName;
    QString VariantDesc;
    std::array<TK5TRIPMBCrec, GwFixedRegCount> MBCfg{};
    std::array<TK5TRIPMBECfg, GwObjTypeMax + 1> MBObjArr{}; // [0] unused; use MBObj(t)
    bool MBObjWrCfg = true;
    bool MBObjRdCfgFull = false;
    bool MBObjRdCfgOld = false;
    bool MBObjWrState = false;
    bool MBObjRdState = false;

    TK5TRIPCfgRegMap(); // a fully reset map

    // The block of type t (1..19); t outside gives an empty block of its own.
    TK5TRIPMBECfg &MBObj(int32_t t);
    const TK5TRIPMBECfg &MBObj(int32_t t) const;
    // The block is in use: Count and ConfigStep above 0.
    bool HasCfgBlock(int32_t t) const;

    bool MapVersionIsValid() const { return MapVersionMin <= GwMapVersionSupported; }
    bool MBCfgVersionIsValid() const { return MBCfgVersionMin <= GwMBCfgVersionSupported; }
    int32_t CfgRegMapValidCode() const;
    int32_t VarVerValidCode(int32_t nVariant, int32_t version) const;
    int32_t GetDSK5OTUsedMask(int32_t resMask) const;
};

void GwRegMapSetEntry(TK5TRIPCfgRegMap &map, int32_t reg, int32_t size, int32_t key, const QString &name,
                      bool readOnly);
uint16_t GwRegMapFindReg(const TK5TRIPCfgRegMap &map, int32_t key);
// The map entry of a key's register (nullptr when the key has none).
const TK5TRIPMBCrec *GwRegMapFindEntry(const TK5TRIPCfgRegMap &map, int32_t key);
void GwRegMapReset(TK5TRIPCfgRegMap &map, int32_t which);
int32_t GwRegMapObjIndexAtCfgReg(const TK5TRIPCfgRegMap &map, int32_t type, int32_t reg);
int32_t GwRegMapObjCfgReg(const TK5TRIPCfgRegMap &map, int32_t type, int32_t i);
int32_t GwRegMapObjDataReg(const TK5TRIPCfgRegMap &map, int32_t type, int32_t i);

QString XmlAttrText(const pugi::xml_node &node, const char *attr, const QString &def);
int32_t XmlAttrInt(const pugi::xml_node &node, const char *attr, int32_t def);

// Where the variants are looked for: the program folder (its "K5_TR_IP/variants.xml" and the
// pictures), the data folder (its "gateway/*.k5gcfg") and the language suffix of the texts.
struct TGwVariantsPlace {
    QString ProgramFolder;
    QString DataFolder;
    QString LangSuffix; // "EN", "CZ"
    // The program's own folders and the current language.
    static TGwVariantsPlace Current();
};

// Result codes of LoadGwVariants besides variant * 65536 + version.
namespace GwLoad {
constexpr int32_t NothingAsked = 0;
constexpr int32_t NoFile = -1;
constexpr int32_t NoUsableEntry = -2;
constexpr int32_t NoFit = -3;
constexpr int32_t BadFile = -4; // a file that is not well-formed XML ends the load
} // namespace GwLoad

int32_t LoadGwVariants(TK5TRIPCfgRegMap &map, int32_t variant, int32_t version, const TGwVariantsPlace &place);
int32_t LoadGwVariants(TK5TRIPCfgRegMap &map, int32_t variant, int32_t version);

// "2.4" for version 24.
QString GwVersionText(int32_t version);
