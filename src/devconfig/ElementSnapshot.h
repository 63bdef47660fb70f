// What a device window's OK may change in an element, kept before the write so that a write
// that fails can be undone: the nine memory images, each object's configuration and its state
// flag, each link record's state and place, and the redraw flag. Object states and commands
// are not kept: a command a window sent at once (an output switched) is not undone.
//
// A record the write added or removed is not tracked; the windows' writes change records in
// place.
#pragma once

#include "model/Memory.h"

#include <array>
#include <cstdint>
#include <vector>

class TZRF8Element;
class TZRF8Object;
class TZRF8TxRec;

class TElementSnapshot {
public:
    explicit TElementSnapshot(TZRF8Element &element);
    TZRF8Element &Element() const { return *element_; }
    // Puts everything kept back into the element.
    void Restore() const;

private:
    struct TObjectCfg {
        TZRF8Object *Obj;
        TBytes MemConfig;
        int32_t MemConfigState;
    };
    struct TRecord {
        TZRF8TxRec *Rec;
        int32_t State, InDevice, Adresa, Delka;
    };

    TZRF8Element *element_;
    std::array<TZRF8Mem, 9> mems_;
    std::vector<TObjectCfg> objects_;
    std::vector<TRecord> records_;
    bool redraw_ = false;
};
