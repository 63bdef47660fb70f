// A large project of real catalogue devices for the benchmarks: devices of every kind the
// catalogue knows, with names, passwords, read memories, sub-channels, extra values and a message
// log. Needs the catalogue and the element factory installed (the program's start).
#pragma once

#include "project/ProjectFile.h"
#include "project/ElementXml.h"
#include "model/Element.h"
#include "model/Object.h"
#include "catalogue/Catalogue.h"

#include <QSet>
#include <QString>
#include <cstdio>
#include <memory>
#include <utility>
#include <vector>

namespace bench {

// One ID per device: the entries of the catalogue in turn, each with a serial in the bits its
// mask leaves free.
inline std::vector<std::pair<int32_t, uint32_t>> deviceIds(int count)
{
    std::vector<const TZRF8InitElement *> entries;
    for (const TZRF8InitElement *e = TZRF8InitElement::FirstInitElement(); e; e = e->Dalsi)
        if (!e->IsFallback() && e->IDMask != 0)
            entries.push_back(e);
    std::vector<std::pair<int32_t, uint32_t>> ids;
    QSet<int32_t> used;
    for (int serial = 1; int(ids.size()) < count && serial < 0x10000; ++serial) {
        for (const TZRF8InitElement *e : entries) {
            if (int(ids.size()) >= count)
                break;
            const int32_t free = ~e->IDMask & 0xFFFFFF;
            // Spread the serial over the free bits above the copy slots of the device.
            const int32_t id = (e->IDbits & e->IDMask & 0xFFFFFF) | ((serial << 8) & free);
            if (((serial << 8) & free) == 0 || used.contains(id))
                continue;
            used.insert(id);
            ids.push_back({id, e->TempVarVerBuild()});
        }
    }
    return ids;
}

// Fills the project (empty) with that many devices and its places and log; returns the number
// of devices made.
inline int fillProject(TZRF8ProjectFile &p, int devices)
{
    p.Elements->AddOnEnd = true;
    p.Config.ProjName = QStringLiteral("Benchmark %1").arg(devices);
    p.Config.DefPass = QStringLiteral("default");
    for (int s = 1; s <= 8; ++s)
        for (int f = 1; f <= 4; ++f)
            for (int r = 1; r <= 8; ++r)
                p.AddPlaceElement(uint32_t(s << 16 | f << 8 | r), QStringLiteral("Room %1/%2/%3").arg(s).arg(f).arg(r));
    int made = 0;
    for (const auto &[id, word] : deviceIds(devices)) {
        std::unique_ptr<TZRF8Element> owned = TZRF8InitElement::NewElement(id, word);
        if (!owned)
            continue;
        TZRF8Element *e = p.Elements->Add(std::move(owned), false);
        e->ArrayIdent = ElementList::Real;
        for (int m = 0; m <= 8; ++m) {
            TZRF8Mem *mem = e->GetMemP(m);
            if (!mem || mem->Mem.empty())
                continue;
            if (m != MemID::Base && m != MemID::Tx && m != MemID::OBJName)
                for (size_t b = 0; b < mem->Mem.size(); ++b)
                    mem->Mem[b] = uint8_t(b * 7 + made);
            mem->State = MemState::Read;
            mem->ReadDate = 46000.5 + made;
        }
        e->NastavNazev(-1, QStringLiteral("Device %1").arg(made));
        for (int32_t i = 0; i < e->ObjNum; ++i)
            e->NastavNazev(i, QStringLiteral("Channel %1").arg(i + 1));
        e->Heslo = QStringLiteral("pass%1").arg(made % 97);
        if (TZRF8Object *o = e->Objects) {
            o->SetSubChannel(0, 3, QStringLiteral("Sub one"));
            o->SetSubChannel(1, 0x1234, QStringLiteral("Sub two"));
        }
        e->COLLECTIONSet(-1, 0x10000 + made, QStringLiteral("Collection"));
        ++made;
    }
    for (int i = 0; i < 10 * made; ++i) {
        std::unique_ptr<TZRF8Message> m(NewZRF8Message(uint32_t(i)));
        m->RAWData = "08010012345628000500C4";
        p.Log->AddMessage(std::move(m));
    }
    return made;
}

// Writes the project of that many devices to path; false when it could not be made.
inline bool makeProject(const QString &path, int devices)
{
    TZRF8ProjectFile p;
    const int made = fillProject(p, devices);
    if (made != devices || p.SaveToFile(path) != 0) {
        std::fprintf(stderr, "project of %d devices not made (%d)\n", devices, made);
        return false;
    }
    return true;
}

} // namespace bench
