// The sender panels of the link windows. A link window never builds the panel of its sender
// itself: it asks the adapter of the sender element's class, found by the element's class type,
// to build it on a host panel (GenerujSnimacPanel) and to free it when the window closes
// (UvolniSnimacPanel). Between the two the panel is kept for the sender element here; an element
// that goes frees its panel with it.
#pragma once

#include "model/ui/SensPanel.h"

#include <cstdint>
#include <memory>

class QWidget;
class TZRF8Element;
class TZRF8Object;
class TZRF8TxRec;

// The window side of one element class. The base serves every class without an adapter of its
// own, and the local-function objects (index -1000) of every class.
class TSenderPanelAdapter {
public:
    virtual ~TSenderPanelAdapter() = default;
    // Builds the panel of sender channel ASensObj (of element Sender) for the record on PPanel.
    // The base builds the one-button panel of a local-function object (index -1000) in place of
    // the previous panel of its element, and no panel for other channels; 1 in all cases. A class
    // answers -1 for a channel that has no panel.
    virtual int32_t GenerujSnimacPanel(TZRF8Element &Sender, QWidget *PPanel, TZRF8Object *ASensObj, TZRF8TxRec *ATxRec,
                                       int32_t UserLevel);
    // Frees the element's panel. The base answers 0.
    virtual int32_t UvolniSnimacPanel(TZRF8Element &Sender);
};

// The adapter of the transmitter classes: builds the transmitter input panel (TUniSensGrafika)
// of a channel from what the sender's element class tells it shows (SnimacPanelSetup), in the
// order picture, panel, group-code choices, type word, picture, unit, show. -1 and no panel for
// a channel the class has no panel for.
class TUniSensPanelAdapter : public TSenderPanelAdapter {
public:
    int32_t GenerujSnimacPanel(TZRF8Element &Sender, QWidget *PPanel, TZRF8Object *ASensObj, TZRF8TxRec *ATxRec,
                               int32_t UserLevel) override;
    // Frees the element's panel: 1.
    int32_t UvolniSnimacPanel(TZRF8Element &Sender) override;
};

// The adapter of an element class type: the one registered for it, else the base adapter. The
// transmitter classes have TUniSensPanelAdapter from the start.
TSenderPanelAdapter &SenderPanelAdapter(int32_t ElementClassType);
// Registers (replaces; null removes) the adapter of an element class type.
void RegisterSenderPanelAdapter(int32_t ElementClassType, std::unique_ptr<TSenderPanelAdapter> adapter);

// What a link window calls: the operations of the sender element's class adapter.
int32_t GenerujSnimacPanel(TZRF8Element &Sender, QWidget *PPanel, TZRF8Object *ASensObj, TZRF8TxRec *ATxRec,
                           int32_t UserLevel);
int32_t UvolniSnimacPanel(TZRF8Element &Sender);

// The panel kept for an element (SensGraphics): null when it shows none.
TSensPanelBase *SensGraphics(const TZRF8Element &element);
// Keeps the panel for the element, freeing the one it had; null frees only.
void SetSensGraphics(TZRF8Element &element, std::unique_ptr<TSensPanelBase> panel);
void FreeSensGraphics(TZRF8Element &element);
