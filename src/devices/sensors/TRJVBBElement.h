// Element class of the keyboard-emulator and destination sender: a transmit-only device kind
// that the catalogue's factory creates for the class type ectTRJVBB (from a catalogue file entry;
// the built-in table has none). Object 0 sends destination telegrams, object 1 key codes whose
// names are the object's sub-channels.
#pragma once

#include "model/Element.h"

class TZRF8ElementTRJVBB : public TZRF8Element {
public:
    explicit TZRF8ElementTRJVBB(const pugi::xml_document *AlngSoubor = nullptr);

    QString Nazev(int32_t LabelID, bool Popis, bool PreEn = false, bool PreAuto = false) override;
    int32_t NastavNazev(int32_t LabelID, const QString &InNazev) override;
    QString DejVstupPopis(TZRF8Object *Kanal, TZRF8TxRec *ATxRec) override;
    int32_t DejTyp(TZRF8Object *Kanal, bool ObjMsgType) override;
    int32_t SnimacPanelSetup(TZRF8Object *ASensObj, TSensPanelSetup &Setup) override;
    int32_t ZapisSnimacData(TZRF8Object *ASensObj, TZRF8TxRec *ATxRec) override;
};
