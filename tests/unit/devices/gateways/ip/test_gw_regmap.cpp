// The gateway register map: the variants file that ships with the program, the search rules over
// several files, the fixed registers by key and the version checks.
#include "gw_test_util.h"

#include <gtest/gtest.h>
#include <pugixml.hpp>

namespace {

QByteArray Variants(const char *entries)
{
    return QByteArray("<gateway><variants>") + entries + "</variants></gateway>";
}

// The object blocks of a map lie in the configuration range and do not overlap.
void ExpectBlocksSound(const TK5TRIPCfgRegMap &m)
{
    std::vector<std::pair<int32_t, int32_t>> ranges;
    for (int32_t t = 1; t <= GwObjTypeMax; ++t) {
        const auto &b = m.MBObj(t);
        if (b.Count <= 0)
            continue;
        const int32_t end = b.ConfigOffset + b.Count * b.ConfigStep - 1;
        EXPECT_GE(b.ConfigOffset, GwCfgRegFirst) << "type " << t;
        EXPECT_LE(end, GwCfgRegLast) << "type " << t;
        for (const auto &[a, z] : ranges)
            EXPECT_TRUE(end < a || b.ConfigOffset > z) << "type " << t << " overlaps";
        ranges.emplace_back(b.ConfigOffset, end);
    }
}

} // namespace

TEST(GwVariantsFile, AuthoredEntriesLoadAndCheck)
{
    QTemporaryDir data;
    const TGwVariantsPlace place = AuthoredPlace(data.path());
    struct Case {
        int32_t variant, version, result;
        uint32_t typesMask;
    };
    const Case cases[] = {
        {11, 24, 11 * 65536 + 24,
         (1u << 1) | (1u << 2) | (1u << 3) | (1u << 4) | (1u << 5) | (1u << 6) | (1u << 7) | (1u << 18)},
        {11, 22, 11 * 65536 + 22, 0x400FE},
        {0, 20, 20, 0x3E},
        {40, 31, 40 * 65536 + 31, 0xC00FE},
        {99, 19, 99 * 65536 + 19, 0xCFFFE},
        {11, 25, GwLoad::NoFit, 0},        // the variant is known, the version is not
        {5, 10, GwLoad::NoUsableEntry, 0}, // no entry of the variant at all
    };
    for (const Case &c : cases) {
        TK5TRIPCfgRegMap m;
        EXPECT_EQ(LoadGwVariants(m, c.variant, c.version, place), c.result) << c.variant << "/" << c.version;
        EXPECT_EQ(uint32_t(m.GetDSK5OTUsedMask(0)), c.typesMask) << c.variant << "/" << c.version;
        if (c.result > 0) {
            EXPECT_EQ(m.VarVerValidCode(c.variant, c.version), 1);
            EXPECT_EQ(m.VarVerValidCode(c.variant, m.AppVersionMax + 1), -1);
            EXPECT_FALSE(m.VariantName.isEmpty());
            ExpectBlocksSound(m);
        }
    }
}

TEST(GwVariantsFile, AuthoredFixedRegistersAndModes)
{
    QTemporaryDir data;
    TK5TRIPCfgRegMap m;
    ASSERT_GT(LoadGwVariants(m, 40, 30, AuthoredPlace(data.path())), 0);
    EXPECT_EQ(m.VariantName, QStringLiteral("K5 HUV DIN with transmitted data"));
    EXPECT_TRUE(m.MBObjRdCfgFull);
    EXPECT_EQ(GwRegMapFindReg(m, GwKey::RFID), 88);
    EXPECT_EQ(GwRegMapFindReg(m, GwKey::LockRTC), 86);
    EXPECT_EQ(GwRegMapFindReg(m, GwKey::Vbatt), 70);
    EXPECT_EQ(GwRegMapFindReg(m, GwKey::LastCount), 60);
    // The older application has neither the clock nor the battery.
    ASSERT_GT(LoadGwVariants(m, 0, 15, AuthoredPlace(data.path())), 0);
    EXPECT_EQ(GwRegMapFindReg(m, GwKey::Year), 0);
    EXPECT_EQ(GwRegMapFindReg(m, GwKey::Vbatt), 0);
    EXPECT_EQ(GwRegMapFindReg(m, GwKey::FirstCount + 4), 54);
    EXPECT_EQ(GwRegMapFindReg(m, GwKey::FirstCount + 5), 0);
}

TEST(GwVariantsFile, NothingAskedReadsNoFileAndLeavesTheResetKeys)
{
    TK5TRIPCfgRegMap m;
    m.AppVariant = 7;
    EXPECT_EQ(
        LoadGwVariants(m, 0, 0, TGwVariantsPlace{QStringLiteral("/nonexistent"), QString(), QStringLiteral("EN")}), 0);
    EXPECT_EQ(m.AppVariant, -1);
    for (int32_t k = GwKey::Variant; k <= GwKey::Lock; ++k)
        EXPECT_NE(GwRegMapFindReg(m, k), 0) << k;
    EXPECT_EQ(GwRegMapFindReg(m, GwKey::RFID), 0);
    EXPECT_EQ(
        LoadGwVariants(m, 11, 24, TGwVariantsPlace{QStringLiteral("/nonexistent"), QString(), QStringLiteral("EN")}),
        GwLoad::NoFile);
}

TEST(GwVariantsFile, TieBreakAcrossFilesAndEntries)
{
    TGwProgramFolder pf(Variants(R"(
        <variant3 vermin="10" vermax="20" created="5"><name>older</name></variant3>
        <variant3 vermin="12" vermax="20" created="7"><name>equal-low</name></variant3>
        <variant3 vermin="14" vermax="20" created="7"><name>equal-high</name></variant3>
        <variant3 vermin="14" vermax="20" created="7"><name>equal-high-second</name></variant3>
        <variant3 vermin="0"><name>no-vermax</name></variant3>
        <huvtrip3 vermin="10" vermax="20"><nameEN>huv</nameEN><name>huv-cz</name></huvtrip3>)"));
    TK5TRIPCfgRegMap m;
    // huvtrip's created defaults to its mbcfgmin 2022032300: the newest.
    EXPECT_EQ(LoadGwVariants(m, 3, 15, pf.Place()), 3 * 65536 + 15);
    EXPECT_EQ(m.VariantName, QStringLiteral("huv"));
    EXPECT_EQ(m.MapVersionMin, 2);
    EXPECT_EQ(m.MBCfgVersionMin, 2022032300);
    // Without it (version 13 fits only the first two plain entries): the newer created wins.
    TGwProgramFolder pf2(Variants(R"(
        <variant3 vermin="10" vermax="20" created="5"><name>older</name></variant3>
        <variant3 vermin="12" vermax="20" created="7"><name>equal-low</name></variant3>
        <variant3 vermin="14" vermax="20" created="7"><name>equal-high</name></variant3>
        <variant3 vermin="14" vermax="20" created="7"><name>equal-high-second</name></variant3>)"));
    EXPECT_EQ(LoadGwVariants(m, 3, 13, pf2.Place()), 3 * 65536 + 13);
    EXPECT_EQ(m.VariantName, QStringLiteral("equal-low"));
    // Equal created: the larger vermin; equal vermin: the first read.
    EXPECT_EQ(LoadGwVariants(m, 3, 15, pf2.Place()), 3 * 65536 + 15);
    EXPECT_EQ(m.VariantName, QStringLiteral("equal-high"));
    // A gateway file in the data folder with a newer entry wins over the program's file.
    pf2.AddGatewayFile(QStringLiteral("site.k5gcfg"),
                       Variants(R"(<variant3 vermin="10" vermax="20" created="9"><name>site</name></variant3>)"));
    EXPECT_EQ(LoadGwVariants(m, 3, 15, pf2.Place()), 3 * 65536 + 15);
    EXPECT_EQ(m.VariantName, QStringLiteral("site"));
    // An entry without vermax and vermin 0 is skipped: nothing usable.
    TGwProgramFolder pf3(Variants(R"(<variant4 vermin="0"><name>x</name></variant4>)"));
    EXPECT_EQ(LoadGwVariants(m, 4, 0, pf3.Place()), GwLoad::NoUsableEntry);
}

TEST(GwVariantsFile, BrokenFileEndsTheLoad)
{
    TGwProgramFolder pf(QByteArray("<gateway><variants><variant1 vermin=\"1\" vermax=\"2\">"));
    TK5TRIPCfgRegMap m;
    EXPECT_EQ(LoadGwVariants(m, 1, 1, pf.Place()), GwLoad::BadFile);
    EXPECT_LT(m.AppVersionMax, 0);
}

TEST(GwVariantsFile, FixedRegistersAndObjectBlocks)
{
    TGwProgramFolder pf(Variants(R"(
        <variant2 vermin="10" vermax="20">
          <mbcfg type="1022" cfgsize="1" typename="other" readonly="0"/>
          <mbcfg type="1025" cfgsize="15"/>
          <mbcfg type="2000" cfgaddr="0" typename="at zero"/>
          <mbcfg type="2001" cfgaddr="40" cfgsize="0"/>
          <mbcfg type="2002" cfgaddr="120"/>
          <mbcfg type="2003" cfgaddr="#2A" typename="hex"/>
          <mbobjmode readcfg="1" writecfg="0"/>
          <mbobj type="1" count="4" cfgaddr="100" cfgstep="2" dataaddr="1000" datastep="4"/>
          <mbobj type="1" count="6" cfgaddr="$64" cfgstep="2" dataaddr="1000" datastep="4" vermin="15"/>
          <mbobj type="2" count="0" cfgaddr="200" cfgstep="2" datastep="4"/>
          <mbobj type="20" count="3" cfgaddr="300" cfgstep="2"/>
        </variant2>)"));
    TK5TRIPCfgRegMap m;
    ASSERT_EQ(LoadGwVariants(m, 2, 12, pf.Place()), 2 * 65536 + 12);
    // Without cfgaddr the key's own register, whatever size, flag and name say.
    const TK5TRIPMBCrec &vb = m.MBCfg[70];
    EXPECT_EQ(vb.Typ, GwKey::Vbatt);
    EXPECT_EQ(vb.CfgSize, 2);
    EXPECT_TRUE(vb.ReadOnly);
    EXPECT_EQ(vb.CfgRegName, QStringLiteral("Vbatt"));
    // Key 1025 switches on the eleven count registers, never more.
    for (int32_t r = 50; r <= 60; ++r)
        EXPECT_EQ(m.MBCfg[size_t(r)].Typ, 1000 + r) << r;
    EXPECT_EQ(m.MBCfg[61].Typ, 0);
    // A key at register 0 or with size 0 counts as absent; register 100 and above is ignored.
    EXPECT_EQ(GwRegMapFindReg(m, 2000), 0);
    EXPECT_EQ(GwRegMapFindReg(m, 2001), 0);
    EXPECT_EQ(GwRegMapFindReg(m, 2002), 0);
    EXPECT_EQ(GwRegMapFindReg(m, 2003), 42);
    EXPECT_TRUE(m.MBObjRdCfgOld);
    EXPECT_FALSE(m.MBObjRdCfgFull);
    EXPECT_FALSE(m.MBObjWrCfg);
    // The block whose versions do not fit is not taken; a count of 0 stores no steps.
    EXPECT_EQ(m.MBObj(1).Count, 4);
    EXPECT_EQ(m.MBObj(2).ConfigStep, 0);
    EXPECT_EQ(m.MBObj(2).DataStep, 0);
    EXPECT_EQ(m.MBObj(1).DSObjName, QStringLiteral("?"));
    ASSERT_EQ(LoadGwVariants(m, 2, 16, pf.Place()), 2 * 65536 + 16);
    EXPECT_EQ(m.MBObj(1).Count, 6);

    // Object registers by index.
    EXPECT_EQ(GwRegMapObjIndexAtCfgReg(m, 1, 104), 2);
    EXPECT_LT(GwRegMapObjIndexAtCfgReg(m, 1, 105), 0); // inside object 2's block, not its start
    EXPECT_LT(GwRegMapObjIndexAtCfgReg(m, 1, 112), 0); // past the last object
    EXPECT_LT(GwRegMapObjIndexAtCfgReg(m, 2, 200), 0);
    EXPECT_EQ(GwRegMapObjCfgReg(m, 1, 5), 110);
    EXPECT_EQ(GwRegMapObjCfgReg(m, 1, 6), 0);
    EXPECT_EQ(GwRegMapObjDataReg(m, 1, 3), 1012);
}

// A block whose registers do not all lie in the gateway's 16-bit register space names registers
// no request can reach ("1e850" reads as hex 0x1E850) and its sums overflow: it is left out,
// the other blocks of the entry load.
TEST(GwVariantsFile, BlocksBeyondTheRegisterSpaceAreLeftOut)
{
    TGwProgramFolder pf(Variants(R"(
        <variant2 vermin="10" vermax="20">
          <mbobj type="1" count="4" cfgaddr="100" cfgstep="2" dataaddr="1000" datastep="4"/>
          <mbobj type="3" count="4" cfgaddr="120" cfgstep="2" dataaddr="1e850" datastep="4"/>
          <mbobj type="4" count="2147483647" cfgaddr="130" cfgstep="4"/>
          <mbobj type="5" count="3" cfgaddr="140" cfgstep="2" dataaddr="65530" datastep="2" coiladdr="7FFFFFFF" coilstep="1"/>
          <mbobj type="6" count="-3" cfgaddr="150" cfgstep="2"/>
          <mbobj type="7" count="3" cfgaddr="160" cfgstep="2" dataaddr="65530" datastep="2"/>
        </variant2>)"));
    TK5TRIPCfgRegMap m;
    ASSERT_EQ(LoadGwVariants(m, 2, 12, pf.Place()), 2 * 65536 + 12);
    EXPECT_EQ(m.MBObj(1).Count, 4);
    EXPECT_EQ(GwRegMapObjDataReg(m, 1, 3), 1012);
    for (int32_t t : {3, 4, 5, 6}) {
        EXPECT_EQ(m.MBObj(t).Count, 0) << t;
        EXPECT_FALSE(m.HasCfgBlock(t)) << t;
        EXPECT_EQ(GwRegMapObjCfgReg(m, t, 0), 0) << t;
        EXPECT_EQ(GwRegMapObjDataReg(m, t, 0), 0) << t;
    }
    // The last register of the space is still one.
    EXPECT_EQ(m.MBObj(7).Count, 3);
    EXPECT_EQ(GwRegMapObjDataReg(m, 7, 2), 65534);
}

TEST(GwRegMap, ValidCodes)
{
    struct Case {
        int32_t mapVer, cfgVer, code;
    };
    const Case cases[] = {{3, 2022120100, 1}, {4, 2022120100, -1}, {4, 2023010100, -1}, {3, 2023010100, 0}, {0, 0, 1}};
    for (const Case &c : cases) {
        TK5TRIPCfgRegMap m;
        m.MapVersionMin = c.mapVer;
        m.MBCfgVersionMin = c.cfgVer;
        EXPECT_EQ(m.CfgRegMapValidCode(), c.code) << c.mapVer << " " << c.cfgVer;
    }
}

TEST(GwRegMap, XmlAttrIntForms)
{
    pugi::xml_document d;
    ASSERT_TRUE(d.load_string(R"(<e a="#1F" b="$10" c="12" d="1F" e="zz" f="#zz" g="-5"/>)"));
    const pugi::xml_node e = d.child("e");
    EXPECT_EQ(XmlAttrInt(e, "a", -9), 31);
    EXPECT_EQ(XmlAttrInt(e, "b", -9), 16);
    EXPECT_EQ(XmlAttrInt(e, "c", -9), 12);
    EXPECT_EQ(XmlAttrInt(e, "d", -9), 31);
    EXPECT_EQ(XmlAttrInt(e, "e", -9), -9);
    EXPECT_EQ(XmlAttrInt(e, "f", -9), -9);
    EXPECT_EQ(XmlAttrInt(e, "g", -9), -5);
    EXPECT_EQ(XmlAttrInt(e, "missing", -9), -9);
    EXPECT_EQ(XmlAttrText(e, "missing", QStringLiteral("def")), QStringLiteral("def"));
}
