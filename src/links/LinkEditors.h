// The link editors as one service, like the dialog service of the main window: the link
// actions open every editor through it, the program installs one that shows the windows (run
// from a user action), tests install one that edits the record and answers OK or Cancel.
//
// The retransmission, destination and priority editors are editors of their own; every other
// record is edited by its receiver's kind (`SensEdit`). A kind that has no link editor yet
// answers -1 there, and its records are then edited in the generic record editor.
#pragma once

#include <cstdint>

class TZRF8Element;
class TZRF8Object;
class TZRF8TxRec;

enum class TLinkEditorKind { Retr, Dest, Priority, Record };

// Result of an editor that was confirmed; any other value is a cancel.
constexpr int32_t LINK_EDITOR_OK = 1;
constexpr int32_t LINK_EDITOR_CANCEL = 2;

class TLinkEditors {
public:
    virtual ~TLinkEditors() = default;
    // Shows the editor of that kind for the record of the receiver Prvek with the transmitter
    // channel SensObj (may be null); LINK_EDITOR_OK when the user confirmed it.
    virtual int32_t Edit(TLinkEditorKind kind, TZRF8Element *Prvek, TZRF8TxRec *TxRec, TZRF8Object *SensObj) = 0;
};

// Without a window every editor is cancelled.
class THeadlessLinkEditors final : public TLinkEditors {
public:
    int32_t Edit(TLinkEditorKind, TZRF8Element *, TZRF8TxRec *, TZRF8Object *) override { return LINK_EDITOR_CANCEL; }
};

// The service in force; never null. SetLinkEditors(nullptr) restores the headless one.
TLinkEditors &LinkEditors();
void SetLinkEditors(TLinkEditors *editors);

// A new link from the sender Vstup to the output Vystup of the receiver: the receiver kind's
// own (`NewSens`); a kind that makes none of its own gets a plain one-slot record: the
// sender's ID, enabled, the sender's message type, the output's bit in the channel mask and
// function 0, for the record editor to complete. Null when the table has no room.
TZRF8TxRec *VazbyNewSens(TZRF8Element *receiver, TZRF8Object *Vystup, TZRF8Object *Vstup);
