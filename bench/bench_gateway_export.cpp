// IP gateway: the register list of a full map, as the export page makes it. Variant 99 of the
// variants file that ships with the program (every object type), every slot of the destination
// and source blocks holding a device or channel of a project of catalogue devices through its
// grid row, all register groups and object types (unconfigured objects too) and the columns of the
// first preset. Timed: the window model's generation (the grids into the register image, then
// the list) and the file's bytes.
#include "ProjectMaker.h"
#include "base/AppPaths.h"
#include "base/LanguageTexts.h"
#include "catalogue/Catalogue.h"
#include "devices/ElementFactory.h"
#include "devices/gateways/ip/PCBSetupModel.h"

#include <QCoreApplication>
#include <benchmark/benchmark.h>
#include <cstdio>

namespace {

TZRF8ProjectFile *Project()
{
    static TZRF8ProjectFile *p = nullptr;
    if (!p) {
        TZRF8ProjectFile::InitMainProject();
        p = TZRF8ProjectFile::GetMainProject();
        bench::fillProject(*p, 600);
    }
    return p;
}

void BM_GatewayCsvExportFullMap(benchmark::State &state)
{
    TZRF8Elements &list = *Project()->Elements;
    std::unique_ptr<TZRF8Element> gw = TZRF8InitElement::NewElement(0xE00040, 0);
    TPCBSetupModel m(*gw, &list);
    m.SetGwAppVariant(99, 19);
    if (!m.MapFits()) {
        state.SkipWithError("variant 99 did not load");
        return;
    }
    // Every slot configured: destinations with devices, sources with channels of the project.
    std::vector<TZRF8Element *> devices;
    std::vector<TZRF8Object *> channels;
    for (TZRF8Element *e : list) {
        devices.push_back(e);
        for (TZRF8Object *o = e->Objects; o; o = o->Dalsi)
            channels.push_back(o);
    }
    size_t nextDevice = 0, nextChannel = 0;
    int32_t rows = 0;
    for (int32_t t = 1; t <= GwObjTypeMax; ++t) {
        const TK5TRIPMBECfg &b = m.Map.MBObj(t);
        const bool dest = t <= 3, source = (t >= 4 && t <= 7) || t == 18;
        for (int32_t i = 0; i < b.Count && (dest || source); ++i) {
            // The row's address puts it on the slot; generating turns it into the slot's code.
            TGwGridRow row;
            if (dest)
                row.Element = devices[nextDevice++ % devices.size()];
            else
                row.Channel = channels[nextChannel++ % channels.size()];
            row.Cells[2] = QString::number(b.DataOffset + i * b.DataStep);
            m.Grids.Grid(t).AppendRow(row);
            ++rows;
        }
    }
    TMBExportConfig cfg = ExportConfigFromText(MBExportPresetTexts()[0]);
    cfg.Sections |= MBExportSection::AllObjects;
    cfg.OBJTypes = 0xFFFFFFFEu & ~(1u << 31);
    m.SetExportConfig(cfg);
    int64_t lines = 0, bytes = 0;
    for (auto _ : state) {
        m.GenerateExport();
        const QByteArray file = MBExportFileBytes(m.MBExportOutput.Text);
        lines = int64_t(m.MBExportOutput.Grid.size());
        bytes = file.size();
        benchmark::DoNotOptimize(file.data());
    }
    state.counters["grid_rows"] = double(rows);
    state.counters["lines"] = double(lines);
    state.counters["bytes"] = double(bytes);
}

} // namespace

BENCHMARK(BM_GatewayCsvExportFullMap)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    // The program's installed data: its catalogue, language file and gateway maps.
    AppPaths::SetProgramFolder(QStringLiteral(FENDRAL_BIN_DIR));
    InstallDeviceCatalogue();
    TZRF8InitElement::FillInitElements();
    auto doc = std::make_unique<pugi::xml_document>();
    doc->load_file(FENDRAL_BIN_DIR "/EN.lng");
    LngSetDocument(std::move(doc));
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
