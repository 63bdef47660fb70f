// Opening and saving a large project against the floor pugixml alone needs to parse and to
// write the same file. A project of 1,000 devices with full memories and a log of 10,000
// telegrams; open and save should stay within three times that floor.
#include "project/ProjectFile.h"
#include "project/ElementXml.h"
#include "radio/RadioKeys.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <sstream>

namespace {

TZRF8Element *factory(int32_t id, pugi::xml_node node, uint32_t, int32_t &readResult)
{
    auto *e = new TZRF8Element();
    e->Platny = true;
    e->ID = id;
    e->ObjNum = 8;
    e->CheckObjectCount(false, true, false);
    readResult = XmlReadElement(node, e);
    return e;
}

void fill(TZRF8Mem &m, int id, int length, uint8_t seed)
{
    m.MemType = id;
    m.Mem.resize(size_t(length));
    for (int i = 0; i < length; ++i)
        m.Mem[size_t(i)] = uint8_t(seed + i * 7);
    m.Length = length;
    m.DataSize = 1;
    m.State = 8;
    m.DataAllocType = MemDefaultAllocType(id);
}

struct TFixture {
    QTemporaryDir dir;
    QString path;
    TFixture()
    {
        QFile keys(QStringLiteral(FENDRAL_FIXTURES "/radio.keys"));
        keys.open(QIODevice::ReadOnly);
        TRadioKeys k;
        k.ParseText(keys.readAll());
        SetRadioKeys(k);
        TZRF8ProjectFile::SetElementFactory(factory);
        path = dir.filePath("big.k5c");
        TZRF8ProjectFile p;
        p.Elements->AddOnEnd = true;
        for (int i = 0; i < 1000; ++i) {
            auto *e = new TZRF8Element();
            e->Platny = true;
            e->ArrayIdent = ElementList::Real;
            e->ID = 0x100000 + 0x100 * i;
            e->ObjNum = 8;
            e->CheckObjectCount(false, true, false);
            const int lengths[9] = {32, 256, 64, 512, 128, 64, 176, 512, 64};
            for (int m = 0; m < 9; ++m)
                fill(*e->GetMemP(m), m, lengths[m], uint8_t(i + m));
            e->MemBase.Mem[24] = e->MemBase.Mem[25] = 8;
            e->Heslo = "pass";
            for (TZRF8Object *o = e->Objects; o; o = o->Dalsi)
                o->MemConfig = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15};
            p.Elements->Add(e, false);
        }
        for (int i = 0; i < 10000; ++i) {
            PZRF8Message m = NewZRF8Message(uint32_t(i));
            m->RAWData = "08010012345628000500C4";
            p.Log->AddMessage(m);
        }
        p.SaveToFile(path);
    }
};

TFixture &fixture()
{
    static TFixture f;
    return f;
}

void BM_PugixmlParse(benchmark::State &state)
{
    const QByteArray path = fixture().path.toLocal8Bit();
    for (auto _ : state) {
        pugi::xml_document doc;
        benchmark::DoNotOptimize(doc.load_file(path.constData()));
    }
}

void BM_ProjectOpen(benchmark::State &state)
{
    const QString path = fixture().path;
    for (auto _ : state) {
        auto *p = new TZRF8ProjectFile();
        if (p->LoadFromFile(path) != 1)
            state.SkipWithError("load failed");
        // Closing the project is not part of opening it.
        state.PauseTiming();
        delete p;
        state.ResumeTiming();
    }
}

void BM_PugixmlWrite(benchmark::State &state)
{
    pugi::xml_document doc;
    doc.load_file(fixture().path.toLocal8Bit().constData());
    const QByteArray out = (fixture().path + ".pugi").toLocal8Bit();
    for (auto _ : state) {
        std::ostringstream os;
        doc.save(os, "", pugi::format_raw);
        QFile f(QString::fromLocal8Bit(out));
        f.open(QIODevice::WriteOnly);
        f.write(QByteArray::fromStdString(os.str()));
    }
}

void BM_ProjectSave(benchmark::State &state)
{
    TZRF8ProjectFile p;
    p.LoadFromFile(fixture().path);
    const QString out = fixture().path + ".saved";
    for (auto _ : state) {
        if (p.SaveToFile(out) != 0)
            state.SkipWithError("save failed");
    }
}

} // namespace

BENCHMARK(BM_PugixmlParse)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ProjectOpen)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PugixmlWrite)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ProjectSave)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
