// A second-generation light sensor made by the real catalogue, read, with every object's type and
// configuration cleared, for the setup window's tests without a window: each test gives the
// objects it needs a type and configuration bytes.
#pragma once

#include "devices/lightreg/LightRegElement.h"
#include "model/Object.h"
#include "unit/devices/catalogue_test_util.h"

class TrVz2Fixture : public CatalogueTextsTest {
protected:
    std::unique_ptr<TZRF8Element> e;

    void SetUp() override
    {
        CatalogueTextsTest::SetUp();
        Make(0x9E0020);
    }
    void Make(int32_t id)
    {
        e = TZRF8InitElement::NewElement(id, 0);
        ASSERT_TRUE(e);
        e->ArrayIdent = ElementList::Real;
        e->MemBase.Mem.assign(40, 0);
        e->MemBase.Mem[14] = 0x01;
        e->MemBase.Mem[15] = 0x30;
        e->MemBase.Mem[16] = 10;
        e->MemBase.Mem[39] = 0x45;
        e->MemBase.Length = 40;
        e->MemBase.State = MemState::Read;
        e->MemConfig.State = MemState::Read;
        e->MemTx.State = MemState::Read;
        for (TZRF8Object *o = e->Objects; o; o = o->Dalsi) {
            o->ObjType = 0;
            o->MemConfig.clear();
            o->MemConfigState = MemState::Read;
        }
    }
    TZRF8Object *Obj(int32_t index)
    {
        TZRF8Object *last = nullptr;
        for (TZRF8Object *o = e->Objects; o; o = o->Dalsi) {
            if (o->Index == index)
                return o;
            last = o;
        }
        return e->ObjectChain.InsertAfter(last, std::make_unique<TZRF8Object>(e.get(), index));
    }
    // An object of the type with its configuration: the type byte, then bytes 0x10 + k.
    void Give(int32_t index, int32_t type, size_t len, uint8_t flags = 0x80)
    {
        TZRF8Object *o = Obj(index);
        o->ObjType = type;
        o->MemConfig.assign(len, 0);
        for (size_t i = 0; i < len; ++i)
            o->MemConfig[i] = uint8_t(0x10 + i);
        o->MemConfig[0] = uint8_t(type);
        if (len > 1)
            o->MemConfig[1] = flags;
    }
    // The sensor with a motion object, a light object and two second-layout regulators.
    void GiveSensor()
    {
        Give(0, LightRegObj::Pir, 8);
        Give(1, LightRegObj::Light, 12);
        Give(2, LightRegObj::RegliGen2, 24);
        Give(3, LightRegObj::RegliGen2, 24);
    }
    // The catalogue's DALI light sensor with a motion object, a light object and its DALI
    // controller of that many configuration bytes.
    void MakeDaliSensor(size_t daliAcBytes)
    {
        Make(0x1C0010);
        Give(0, LightRegObj::Pir, 8);
        Give(1, LightRegObj::Light, 12);
        Give(2, LightRegObj::DaliAC, daliAcBytes);
    }
    std::vector<TBytes> Configs()
    {
        std::vector<TBytes> all;
        for (TZRF8Object *o = e->Objects; o; o = o->Dalsi)
            all.push_back(o->MemConfig);
        return all;
    }
};
