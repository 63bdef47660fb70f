// Applying a data transceiver preset on the program's road: the catalogue's data transceiver made
// by the program's factory with firmware 1.12 and a programme of its own (8 variables, 4
// transmit messages), the English language file, its setup window's model, and a preset file of
// 64 variables (names, every fourth with an enumeration) and 64 transmit messages whose frames
// name two of the file's variables each, saved in the preset folder. Each run is the preset
// window's OK with every part checked: the file read again, 128 records appended at the next
// free indexes and every macro renumbered to them. Target: under 10 ms per apply.
#include "app/AppStart.h"
#include "base/AppPaths.h"
#include "base/LanguageTexts.h"
#include "catalogue/Catalogue.h"
#include "devconfig/CfgRecord.h"
#include "devices/ElementFactory.h"
#include "devices/datatrx/TRDataPresets.h"
#include "devices/datatrx/TRDataSetupModel.h"
#include "devices/datatrx/TRDataValues.h"
#include "model/Element.h"
#include "model/Object.h"

#include "BenchMedians.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <memory>

namespace {

constexpr int32_t kData = 0xAE0101;
constexpr int32_t kPresetRecords = 64;

std::unique_ptr<TZRF8Element> &Device()
{
    static std::unique_ptr<TZRF8Element> e;
    return e;
}

void Frame(TZRF8CfgRecord *r, const QByteArray &frame)
{
    r->WriteData(reinterpret_cast<const uint8_t *>(frame.constData()), int32_t(frame.size()));
}

// The device as a read shows it: limits of 100 records a type, its own variables and messages.
bool ReadDevice(TZRF8Element &e)
{
    e.MemBase.Mem[14] = 0x01;
    e.MemBase.Mem[15] = 0x12;
    e.FWVer = 0x0112;
    e.Platny = true;
    e.ArrayIdent = ElementList::Real;
    e.CMDIMode = CMDIModes::Normal;
    e.MemBase.State = MemState::Read;
    TZRF8CfgRecList chain;
    TZRF8CfgRecord *header = TZRF8CfgRecList::AddRec(chain, TrDataRecType::Header, 1);
    header->SetRecType(TrDataRecType::Header, false, 7, 0);
    const uint8_t limits[] = {100, 100, 100, 230, 7, 19};
    for (int i = 0; i < 6; ++i)
        header->SetHeaderData(i, limits[i]);
    for (int n = 1; n <= 8; ++n) {
        TTrDataVariable v;
        v.Name = QStringLiteral("own %1").arg(n);
        TrDataWriteVariable(*TZRF8CfgRecList::AddRec(chain, TrDataRecType::Variable, 100), v);
    }
    for (int n = 1; n <= 4; ++n)
        Frame(TZRF8CfgRecList::AddRec(chain, TrDataRecType::TxMsg, 100), QByteArray("\x02OWN%:1d\x03"));
    if (TrDataEncodeRecords(chain, e).Result < 0)
        return false;
    e.MemConfig.State = MemState::Read;
    for (TZRF8Object *o = e.Objects; o; o = o->Dalsi) {
        o->MemConfigState = MemState::Read;
        o->MemStateState = MemState::Read;
    }
    return true;
}

// The preset: 64 variables and 64 transmit messages as an installation would have them.
bool SavePreset(const QString &file)
{
    TZRF8CfgRecList chain;
    for (int n = 1; n <= kPresetRecords; ++n) {
        TTrDataVariable v;
        v.Type = n % 2 ? TrDataVarType::Int32 : TrDataVarType::Float;
        v.Initial = TrDataVarLimit(v.Type, 12);
        v.Minimum = TrDataVarLimit(v.Type, 21);
        v.Maximum = TrDataVarLimit(v.Type, 33);
        if (n % 4 == 0)
            v.Enum = {1, 2, 5, 10};
        v.Name = QStringLiteral("Register %1 of the pump").arg(n);
        TrDataWriteVariable(*TZRF8CfgRecList::AddRec(chain, TrDataRecType::Variable, 255), v);
    }
    for (int n = 1; n <= kPresetRecords; ++n) {
        TZRF8CfgRecord *r = TZRF8CfgRecList::AddRec(chain, TrDataRecType::TxMsg, 255);
        TrDataSetMsgHeader(*r, {0, 0, 2, 1});
        Frame(r, QStringLiteral("\x02W%1:%:%2d;%6.2:%3f*%%\r").arg(n).arg(n).arg(kPresetRecords + 1 - n).toLatin1());
        r->Note = QStringLiteral("write register %1").arg(n);
    }
    TTrDataPresetRows rows{};
    rows[0][0] = 15;
    TTrDataLimits limits;
    return TrDataSavePreset(file, QStringLiteral("Pump registers"), rows, 1, chain, limits);
}

void BM_ApplyPreset64Vars64Msgs(benchmark::State &state)
{
    TTrDataSetupModel setup(Device().get(), false, -1);
    TZRF8CfgRecList base;
    base.CopyFrom(setup.CfgRec);
    TTrDataWizardModel wizard(setup.CfgRec, setup.NastaveniDATA, setup.ObjDataCount, setup.Limits(),
                              Device()->lngSoubor);
    wizard.List();
    if (wizard.Entries().size() != 1 || !wizard.Select(0)) {
        state.SkipWithError("the preset is not listed");
        return;
    }
    wizard.CheckAll(true);
    for (auto _ : state) {
        state.PauseTiming();
        setup.CfgRec.CopyFrom(base);
        state.ResumeTiming();
        if (!wizard.Apply())
            state.SkipWithError("the preset was not applied");
    }
    // The last run took every part, and the macros name the variables' new indexes.
    const TZRF8CfgRecord *last = TrDataRecOfIndex(setup.CfgRec, TrDataRecType::TxMsg, 4 + kPresetRecords);
    if (wizard.Applied().Vars.size() != size_t(kPresetRecords) || !last ||
        last->ReadString(0).indexOf(QStringLiteral("%:72d")) < 0)
        state.SkipWithError("the preset was not applied whole");
}

class TTargetReporter : public bench::TVerdictReporter {
protected:
    void Verdicts(const bench::TMedianTimes &times) override
    {
        const double us = times.Time("BM_ApplyPreset64Vars64Msgs");
        if (us >= 0)
            std::printf("data transceiver preset of 64 variables and 64 messages applied: %.1f us (target < 10000 "
                        "us): %s\n",
                        us, us < 10000.0 ? "met" : "MISSED");
    }
};

} // namespace

BENCHMARK(BM_ApplyPreset64Vars64Msgs)->Unit(benchmark::kMicrosecond);

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    QTemporaryDir data;
    AppPaths::SetProgramFolder(QStringLiteral(FENDRAL_BIN_DIR));
    AppPaths::SetDataFolder(data.path());
    if (LngLoad(LNG_CODE_EN, TLngFolders{QStringLiteral(FENDRAL_BIN_DIR), QString()}) != LNG_CODE_EN) {
        std::fprintf(stderr, "the English language file could not be loaded\n");
        return 1;
    }
    InstallDeviceCatalogue();
    TZRF8InitElement::FillInitElements();
    Device() = TZRF8InitElement::NewElement(kData, 0);
    if (!Device() || !ReadDevice(*Device())) {
        std::fprintf(stderr, "the catalogue's data transceiver could not be made\n");
        return 1;
    }
    if (!SavePreset(TrDataPresetFolder() + QStringLiteral("/pump.xml"))) {
        std::fprintf(stderr, "the preset could not be saved\n");
        return 1;
    }
    TTargetReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    Device().reset();
    benchmark::Shutdown();
    return 0;
}
