// The gateway variants file: the one that ships with the program and the gateway configuration
// files anyone may put into the data folder ("gateway/*.k5gcfg"). Input: a first line with the
// variant and the version asked for (two numbers), then the variants file; a line
// "<!--k5gcfg-->" starts a configuration file of the data folder. Besides not crashing: the
// result is a load code or the variant and version, a loaded map answers for what was asked, the
// fixed registers a key finds lie in the fixed table, and every object's configuration and data
// registers lie in the register space and lead back to the object.
#include "FuzzSupport.h"
#include "devices/gateways/ip/GwImage.h"
#include "devices/gateways/ip/GwRegMap.h"

#include <QDir>
#include <QFile>

namespace {

void Check(const TK5TRIPCfgRegMap &map, int32_t variant, int32_t version, int32_t result)
{
    if (result <= 0) {
        FUZZ_CHECK(result >= GwLoad::BadFile);
        FUZZ_CHECK(map.AppVersionMax < 0);
        return;
    }
    FUZZ_CHECK(int64_t(result) == int64_t(variant) * 65536 + version);
    FUZZ_CHECK(map.AppVariant == variant && version >= map.AppVersionMin && version <= map.AppVersionMax);
    (void)map.VarVerValidCode(variant, version);
    (void)map.GetDSK5OTUsedMask(0);
    (void)GwVersionText(version);
    for (int32_t key = GwKey::Variant; key <= GwKey::LastCount; ++key) {
        const uint16_t reg = GwRegMapFindReg(map, key);
        FUZZ_CHECK(reg < GwFixedRegCount);
        if (const TK5TRIPMBCrec *e = GwRegMapFindEntry(map, key))
            FUZZ_CHECK(e->CfgAddr == reg && e->CfgSize >= 1);
    }
    for (int32_t t = 0; t <= GwObjTypeMax + 1; ++t) {
        const TK5TRIPMBECfg &b = map.MBObj(t);
        (void)map.HasCfgBlock(t);
        // The first objects, the last ones and a register past the block.
        for (int32_t i : {0, 1, 2, b.Count - 2, b.Count - 1, b.Count}) {
            const int32_t cfg = GwRegMapObjCfgReg(map, t, i);
            if (cfg != 0) {
                FUZZ_CHECK(cfg > 0 && cfg < TGwRegImage::kSize);
                FUZZ_CHECK(GwRegMapObjIndexAtCfgReg(map, t, cfg) == i);
            }
            const int32_t data = GwRegMapObjDataReg(map, t, i);
            FUZZ_CHECK(data >= 0 && data < TGwRegImage::kSize);
        }
        (void)GwRegMapObjIndexAtCfgReg(map, t, b.ConfigOffset + b.ConfigStep);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size > 65536)
        return 0;
    const QList<QByteArray> asked = fuzz::TakeLine(data, size).simplified().split(' ');
    // The gateway reports both in a 16-bit register.
    const int32_t variant = int32_t(asked.value(0).toUShort());
    const int32_t version = int32_t(asked.value(1).toUShort());
    const QByteArray rest = fuzz::Rest(data, size);
    const QByteArray marker("<!--k5gcfg-->");
    const qsizetype split = rest.indexOf(marker);

    static const QString program = fuzz::ScratchDir() + QStringLiteral("/program");
    static const QString dataFolder = fuzz::ScratchDir() + QStringLiteral("/data");
    static const bool made =
        QDir().mkpath(program + QStringLiteral("/K5_TR_IP")) && QDir().mkpath(dataFolder + QStringLiteral("/gateway"));
    FUZZ_CHECK(made);
    fuzz::WriteScratchFile(QStringLiteral("program/K5_TR_IP/variants.xml"), split < 0 ? rest : rest.left(split));
    const QString cfg = QStringLiteral("data/gateway/extra.k5gcfg");
    if (split >= 0)
        fuzz::WriteScratchFile(cfg, rest.mid(split + marker.size()));
    else
        QFile::remove(fuzz::ScratchDir() + '/' + cfg);

    const TGwVariantsPlace place{program, dataFolder, QStringLiteral("EN")};
    TK5TRIPCfgRegMap map;
    const int32_t result = LoadGwVariants(map, variant, version, place);
    Check(map, variant, version, result);
    return 0;
}
