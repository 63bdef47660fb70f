// What the application-controller configuration window edits: the controller object's
// configuration in place (power-on behaviour, the controller's DALI identity and its dimming
// channels), the shadow copy that a cancel puts back, the write offered while online after a
// change, and the rules of the window's advanced view. Window-free: the window maps it.
#pragma once

#include "devices/dali/DaliAC.h"

#include <QString>
#include <cstdint>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

class TZRF8Element;

class TDaliACSetup {
public:
    // The advanced view's controls that write into the configuration.
    enum class Field { DevGroup, ShortAddr, OpMode, Flag, DDActive, Map, RepeatArc };

    // The advanced view as the configuration bytes give it.
    struct TAdvanced {
        QString raw;           // "DaliACCfg:" and every byte in hex
        uint8_t devGroups = 0; // byte 2: the device groups 1-8
        int32_t shortAddr = 0; // byte 4: 2 x address, 255 "Mask"
        int32_t opMode = 0;    // byte 3
        uint8_t flags = 0;     // byte 5 bits 5-7: power cycle notify, AC active, AC present
        int32_t instances = 0; // byte 5 bits 0-3
        uint8_t ddActive = 0;  // byte 6: dimming channels with DALI access
        int32_t dimms = 0;     // byte 7 bits 0-3
        int32_t repeatArc = 0; // byte 7 bits 4-5
        int32_t map = 0;       // byte 7 bits 6-7
    };

    // What one click writes: the configuration byte, the bits and the mask of the bits it sets.
    struct TByteEdit {
        int32_t address = 0;
        int32_t value = 0;
        int32_t mask = 0;
    };

    TDaliACSetup(TZRF8Element *element, bool online);

    // The advanced view of configuration bytes 2-7 (byte(i) gives configuration byte i), without
    // the raw text. Shared with windows that keep the configuration in a shadow of their own.
    static TAdvanced Decode(const std::function<int32_t(int32_t)> &byte);
    // The byte edit of a click in the advanced view (as Click).
    static TByteEdit Edit(Field field, int32_t tag, int32_t value);

    TDALIAC &AC() { return ac_; }
    bool HasController() const { return ac_.HasDaliACObj(); }
    bool Online() const { return online_; }
    // Changed since the last shadow copy: a cancel puts the copy back.
    bool ChangeObjDaliAC = false;

    TAdvanced Advanced() const;
    // A click in the advanced view: value is the box's state (0/1) or the combo's item value.
    // False when nothing was written.
    bool Click(Field field, int32_t tag, int32_t value);
    // A power-on control took a change.
    void POnChanged() { ChangeObjDaliAC = true; }
    // The write is offered while online and the configuration is changed and not yet sent.
    bool WriteOffered() const;
    // The write: the command engine sends the configuration on its next pass. What was written
    // becomes the new shadow copy, so a later cancel neither drops the write nor shows the old
    // bytes again. The write is followed from here on (FollowWrite).
    void Write();
    // One look at the write being followed: true while it goes on. Once it is over, a write the
    // device refused (its configuration then read back over the edits) leaves its words in
    // WriteRefusal, and the shadow copy becomes what the device holds, so a cancel does not
    // bring back bytes the device refused.
    bool FollowWrite();
    // The last write's refusal in the installer's words, with the device's reason; empty when it
    // was taken or none was made.
    const QString &WriteRefusal() const { return writeRefusal_; }
    // The window closes while its write is followed: the device goes on with the write (nothing
    // takes it back), so its end is to be told by whoever follows it from here. The refusal mark
    // taken when it was sent, for that follower; the window follows it no more. Nothing when no
    // write is followed (none was made, or its end was seen).
    std::optional<uint64_t> LeaveWrite();
    // Before the lamp window opens the window's unconfirmed edits are undone; after it a new
    // copy is taken (the lamp window may have changed the controller itself).
    void LampWindowOpening();
    void LampWindowClosed();
    // OK: the edits stay and the trees are told to redraw the device.
    void Confirm();
    // Closing without OK after a change: the configuration and its state as they were.
    void Cancel();

    // The rows of the address and operating-mode combos: text and value.
    static std::vector<std::pair<QString, int32_t>> ShortAddrRows();
    static std::vector<std::pair<QString, int32_t>> OpModeRows();

private:
    TZRF8Element *element_;
    bool online_;
    TDALIAC ac_;
    bool followed_ = false;
    uint64_t writeFrom_ = 0;
    QString writeRefusal_;
};
