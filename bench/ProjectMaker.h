// A large project of real catalogue devices for the benchmarks: devices of every kind the
// catalogue knows, with names, passwords, read memories, sub-channels, extra values and a message
// log. Needs the catalogue and the element factory installed (the program's start).
#pragma once

#include "project/ProjectFile.h"
#include "project/ElementXml.h"
#include "model/Element.h"
#include "model/LinkRecord.h"
#include "model/Object.h"
#include "catalogue/Catalogue.h"

#include <QSet>
#include <QString>
#include <algorithm>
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

// What a generated project holds besides its devices, names and log.
struct TProjectShape {
    // Every device and channel stands in a room of the building and in a device group.
    bool places = false;
    // Link tables filled with records naming channels of other devices of the project, every
    // tenth device with records not yet written: to be written, new, or to be erased.
    bool links = false;
    // The devices with records to write ended their last session unanswered (they were out of
    // reach), so a link opened later has nothing it could do without the user. Without it they
    // were never tried: a link opened later tries each of them in turn.
    bool writesFailed = true;
};

// The project's real look: places, groups and link records in every state.
inline TProjectShape realProject() { return TProjectShape{true, true}; }

// The same with its records to write never tried.
inline TProjectShape untriedProject()
{
    TProjectShape shape = realProject();
    shape.writesFailed = false;
    return shape;
}

// The records of a device's link table: its first slots name the given transmitter channels
// (plain links, every other one with a priority), the rest is free.
inline void fillLinkTable(TZRF8Element *e, const std::vector<int32_t> &ids)
{
    TZRF8Mem &mem = e->MemTx;
    const int slotCount = std::min<int>(mem.Length, int(mem.Mem.size())) / TXREC_SLOT;
    for (int i = 0; i < slotCount; ++i) {
        uint8_t *s = mem.Mem.data() + size_t(i) * TXREC_SLOT;
        std::fill(s, s + TXREC_SLOT, uint8_t(0xFF));
        if (i >= int(ids.size()))
            continue;
        s[0] = uint8_t(ids[size_t(i)] >> 16);
        s[1] = uint8_t(ids[size_t(i)] >> 8);
        s[2] = uint8_t(ids[size_t(i)]);
        s[3] = 0x81;
        s[4] = s[5] = s[6] = 0;
        s[7] = 0x03;
        s[8] = i % 2 ? 5 : 0;
        std::fill(s + 9, s + TXREC_SLOT, uint8_t(0));
    }
    mem.State = MemState::Read;
    e->UpdateTxRecMem(-2, -1);
}

// Links between the devices of the list (made in order): each receiver's table names channels
// of devices spread over the project; every tenth device has records not yet written.
inline void linkDevices(std::vector<TZRF8Element *> &made, bool writesFailed)
{
    std::vector<int32_t> senders;
    for (TZRF8Element *e : made)
        for (TZRF8Object *o = e->Objects; o; o = o->Dalsi)
            if (o->ID > 0)
                senders.push_back(o->ID);
    if (senders.empty())
        return;
    for (size_t d = 0; d < made.size(); ++d) {
        TZRF8Element *e = made[d];
        if (!e->TxMemAble() || e->MemTx.Length < TXREC_SLOT)
            continue;
        std::vector<int32_t> ids;
        for (size_t k = 0; k < 6; ++k)
            ids.push_back(senders[(d * 131 + k * 977) % senders.size()]);
        fillLinkTable(e, ids);
        switch (d % 10) {
        case 3: // one record edited and marked to be written
            if (TZRF8TxRec *r = e->PrvniTx) {
                r->State = TXREC_EDIT;
                e->SetTxRecMemState(0x20, tmsS2RecWrite);
                if (writesFailed)
                    e->CMDIState = stCMDILost;
            }
            break;
        case 6: // a new record, not yet in the device
            e->NewTxRec(TXREC_SLOT, senders[(d * 7) % senders.size()]);
            break;
        case 9: // a record deleted and marked to be erased
            if (TZRF8TxRec *r = e->PrvniTx ? e->PrvniTx->Dalsi : nullptr) {
                r->State = TXREC_DELE;
                e->SetTxRecMemState(0x20, tmsS2RecWrite);
                if (writesFailed)
                    e->CMDIState = stCMDILost;
            }
            break;
        default:
            break;
        }
    }
}

// Fills the project (empty) with that many devices and its places and log; returns the number
// of devices made.
inline int fillProject(TZRF8ProjectFile &p, int devices, TProjectShape shape = {})
{
    p.Elements->AddOnEnd = true;
    p.Config.ProjName = QStringLiteral("Benchmark %1").arg(devices);
    p.Config.DefPass = QStringLiteral("default");
    for (int s = 1; s <= 8; ++s)
        for (int f = 1; f <= 4; ++f)
            for (int r = 1; r <= 8; ++r)
                p.AddPlaceElement(uint32_t(s << 16 | f << 8 | r), QStringLiteral("Room %1/%2/%3").arg(s).arg(f).arg(r));
    int made = 0;
    std::vector<TZRF8Element *> list;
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
        if (shape.places) {
            // Rooms filled in order, eight devices a room; groups across the rooms.
            TZRF8Place place;
            place.Enabled = true;
            place.Section = 1 + (made / 256) % 8;
            place.Floor = 1 + (made / 64) % 4;
            place.Room = 1 + (made / 8) % 8;
            place.DefGroup = uint8_t(1 + made % 5);
            place.UserGroup = uint16_t(1 + made % 12);
            e->NastavUmisteni(-1, place);
            for (int32_t i = 0; i < e->ObjNum; ++i) {
                place.Channel = true;
                e->NastavUmisteni(i, place);
            }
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
        list.push_back(e);
        ++made;
    }
    if (shape.links)
        linkDevices(list, shape.writesFailed);
    for (int i = 0; i < 10 * made; ++i) {
        std::unique_ptr<TZRF8Message> m(NewZRF8Message(uint32_t(i)));
        m->RAWData = "08010012345628000500C4";
        p.Log->AddMessage(std::move(m));
    }
    return made;
}

// Writes the project of that many devices to path; false when it could not be made.
inline bool makeProject(const QString &path, int devices, TProjectShape shape = {})
{
    TZRF8ProjectFile p;
    const int made = fillProject(p, devices, shape);
    if (made != devices || p.SaveToFile(path) != 0) {
        std::fprintf(stderr, "project of %d devices not made (%d)\n", devices, made);
        return false;
    }
    return true;
}

} // namespace bench
