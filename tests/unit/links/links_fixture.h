// A small project for the link tests: receivers with a transmitter table built from hex slots,
// senders whose channels send a given message type, all in the project's element list.
#pragma once

#include "links/LinkEditors.h"
#include "model/Element.h"
#include "model/ElementList.h"
#include "model/LinkRecord.h"
#include "model/Object.h"

#include <QByteArray>
#include <memory>
#include <string>
#include <vector>

namespace linktest {

// A first slot: ID, flags (byte 3: 0x80 enabled, 0x40 locked, low nibble message type), bytes
// 4-6, channel mask, function, parameters 9-15.
inline std::string Rec(const char *id6, const char *flags = "81", const char *mask = "01", const char *fnc = "00",
                       const char *params = "00000000000000")
{
    return std::string(id6) + flags + "000000" + mask + fnc + params;
}
inline std::string Free(int count = 1) { return std::string(size_t(32 * count), 'F'); }

inline TBytes FromHex(const std::string &hex)
{
    const QByteArray b = QByteArray::fromHex(QByteArray::fromStdString(hex));
    return TBytes(b.begin(), b.end());
}

// A device whose channels send the message types given (the base element sends none).
class TSenderElement : public TZRF8Element {
public:
    std::vector<int32_t> MsgTypes;
    int32_t DejTyp(TZRF8Object *Kanal, bool ObjMsgType) override
    {
        if (!ObjMsgType && Kanal && Kanal->Index >= 0 && Kanal->Index < int32_t(MsgTypes.size()))
            return MsgTypes[size_t(Kanal->Index)];
        return TZRF8Element::DejTyp(Kanal, ObjMsgType);
    }
};

inline void Setup(TZRF8Element &e, int32_t id, int32_t objects, int32_t objType, uint32_t fw)
{
    e.Platny = true;
    e.CMDIMode = CMDIModes::Normal;
    e.ArrayIdent = ElementList::Real;
    e.ID = id;
    e.IDNum = uint8_t(objects);
    e.ObjNum = uint8_t(objects);
    e.CheckObjectCount(true, true, false);
    for (TZRF8Object *o = e.Objects; o; o = o->Dalsi) {
        o->ID = o->ComputeID();
        o->ObjType = objType;
        o->MemConfig = {uint8_t(objType), 0x00};
    }
    e.FWVer = 1;
    e.FWAbleFnc = fw;
}

// Receivers take ordinary links (0x10100), repeat (0x200), priorities (0x400) and destination
// commands (0x1000).
constexpr uint32_t kReceiverFW = 0x11700;

struct TProject {
    TZRF8Elements list;
    TProject() { SetProjectElements(&list); }
    ~TProject() { SetProjectElements(nullptr); }

    TZRF8Element *Receiver(int32_t id, const std::string &table, int32_t objects = 3, uint32_t fw = kReceiverFW)
    {
        auto e = std::make_unique<TZRF8Element>();
        Setup(*e, id, objects, 1, fw);
        e->MemTx.MemType = 7;
        e->MemTx.Mem = FromHex(table);
        e->MemTx.Length = int32_t(e->MemTx.Mem.size());
        e->UpdateTxRecMem(-2, 0x4700);
        return list.Add(std::move(e), false);
    }
    TSenderElement *Sender(int32_t id, std::vector<int32_t> msgTypes)
    {
        auto e = std::make_unique<TSenderElement>();
        e->MsgTypes = msgTypes;
        Setup(*e, id, int32_t(msgTypes.size()), 97, 0);
        return static_cast<TSenderElement *>(list.Add(std::move(e), false));
    }
};

inline std::vector<TZRF8TxRec *> Records(const TZRF8Element *e)
{
    std::vector<TZRF8TxRec *> v;
    for (TZRF8TxRec *r = e->PrvniTx; r; r = r->Dalsi)
        v.push_back(r);
    return v;
}

inline std::string Slot(const TZRF8Element *e, int addr)
{
    QByteArray b;
    for (int i = addr; i < addr + 16 && i < int(e->MemTx.Mem.size()); ++i)
        b.append(char(e->MemTx.Mem[size_t(i)]));
    return b.toHex().toUpper().toStdString();
}

// Link editors that answer from a script and remember what they were asked.
class TScriptedEditors : public TLinkEditors {
public:
    struct Call {
        TLinkEditorKind kind;
        TZRF8TxRec *record;
        TZRF8Object *sensObj;
    };
    int32_t Answer = LINK_EDITOR_CANCEL;
    std::vector<Call> Calls;
    int32_t Edit(TLinkEditorKind kind, TZRF8Element *, TZRF8TxRec *TxRec, TZRF8Object *SensObj) override
    {
        Calls.push_back({kind, TxRec, SensObj});
        return Answer;
    }
};

} // namespace linktest
