// The view filter of the communication log and the record of its dialog.
//
// TLogFilterPass tests messages in log order against a filter (ZRF8Filter in the program):
// CFGI of system and command messages, repeated copies of one device telegram, message types
// with masks and device IDs with masks, stopping at the first condition that fails. The test
// of repeats looks at every earlier message of the log; the pass keeps a set of what it has
// seen, so a whole log is filtered in one walk instead of one walk back per message. The
// filter's overall switch and its white and black lists are not part of this test.
//
// A mask list shorter than its value list leaves the values without a mask compared in full.
#pragma once

#include "model/AppSetup.h"
#include "model/Message.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <unordered_set>
#include <vector>

class TLogFilterPass {
public:
    explicit TLogFilterPass(const TZRF8Filter &filter) : f_(filter) {}

    // The test of the next message of the log (each message once, in log order); the
    // message then counts as an earlier one for those that follow.
    bool Pass(const TZRF8Message &msg);
    // Forgets the messages seen (the log was emptied or is walked again).
    void Reset() { seen_.clear(); }

    const TZRF8Filter &Filter() const { return f_; }

private:
    static uint64_t RepeatKey(const TZRF8Message &msg);

    const TZRF8Filter &f_;
    std::unordered_set<uint64_t> seen_;
};

// The items of a filter list text: separated by ";", each a hex number (stored with the bits
// of mask); an item that is no hex number is reported as prefix + item and skipped. The split
// takes a ";" only after at least one character: a text that begins with ";" is one item.
std::vector<uint32_t> ParseFilterList(const QString &text, uint32_t mask, const QString &errPrefix,
                                      QStringList &errors);
// A list as hex items of the given digits, joined by ";".
QString FilterListText(const std::vector<uint32_t> &items, int digits);

// The filter dialog's fields, without the dialog.
struct TLogFilterEdit {
    bool Enabled = true;
    bool Refresh = false;
    bool CFGIEnabled = false;
    bool MsgTypeEnabled = false;
    bool IDEnabled = false;
    bool WBEnabled = false;
    int CFGI = 0;
    QString IDText, IDMaskText, MsgTypeText, MsgTypeMaskText;
    QString WhiteList, BlackList;

    // The show step.
    void Load(const TZRF8Filter &filter);
    // "0x" and the CFGI as two hex digits.
    QString CFGILabel() const;
    // The OK step: writes the fields into the filter in the dialog's order. False (the dialog
    // stays open) after a length mismatch of a list and its masks; what came before it is
    // applied. Every message for the user is added to messages.
    bool Apply(TZRF8Filter &filter, QStringList &messages) const;
};
