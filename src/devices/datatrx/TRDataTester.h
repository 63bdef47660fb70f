// The developers' tester of the data transceiver's firmware without a window: it writes 32-bit
// test values into up to four variables with each numeric value type and reads them back, and it
// asks the device to expand macros for those variables, collecting the answers in a grid and as
// summary lines. A machine stepped every 100 ms (AutomatProcess) that talks to the device only
// through the DATA object's command buffer and reply memory, one command at a time.
//
// TestState: bits 16 and up the test (0 none or between tests, 1 values, 2 macros), bits 8-15 the
// step, bits 0-3 the slot, bits 4-7 the value type selector (0 UINT32, 1 MSGID, 2 INT32, 3 FLOAT).
// Its texts are the firmware developers' own and are not translated.
#pragma once

#include <QString>
#include <QStringList>
#include <array>
#include <cstdint>
#include <vector>

class TZRF8Object;

class TTrDataTester {
public:
    static constexpr int32_t SlotCount = 4;
    static constexpr int32_t MaxMacroBytes = 19;
    static constexpr int32_t GridColumns = 5; // the row's caption, then one column per slot

    explicit TTrDataTester(TZRF8Object *dataObject);

    TZRF8Object *DataObject() const { return data_; }

    // ---- what the window edits ----
    std::array<int32_t, SlotCount> SlotVar{1, 2, 3, 4}; // 0: no variable
    std::array<QString, SlotCount> SlotValue;           // the last value read for the slot's variable
    static QString SlotCaption(int32_t slot);
    static int32_t GetValType(int32_t selector); // 28-31
    int32_t GetValID(int32_t slot) const;

    QStringList Values;
    int32_t ValueIndex = 0;
    QString ValueField = QStringLiteral("87654321");
    bool MixedTypes = false; // every type written into every slot
    bool AllValues = false;
    bool AllMacros = false;
    QStringList Macros;
    int32_t MacroIndex = 0;
    QString MacroField = QStringLiteral("%:0b");
    static QStringList PresetNames();
    void ApplyPreset(int32_t preset);

    // ---- the machine ----
    uint32_t TestState = 0;
    bool WaitObjReplyState = false;
    int32_t WaitObjQueryVal = 0;
    uint32_t TestMakroValueU32 = 0;
    QString TestMakroText;
    int32_t TestRow = 2;
    int32_t TestCol = 1;
    QString StateText() const;
    QString LastCmdText, LastReplyText;

    // The result grid (rows grow as needed) and the summary lines.
    const std::vector<std::array<QString, GridColumns>> &Grid() const { return grid_; }
    QStringList Memo;

    // Start: false (nothing started) when the value field does not give exactly 4 bytes.
    bool StartValueTest();
    void StartMacroTest();
    // A double click on a list entry: into the field, then Start.
    bool ChooseValue(int32_t index);
    void ChooseMacro(int32_t index);
    void Restart();
    void Stop() { TestState = 0; }
    // One 100 ms step.
    void AutomatProcess();

    // A value list entry as the value field takes it: an integer (decimal or "$" hex) as its 32
    // bits, anything else as the bit pattern of its single-precision value (1.0 when no number).
    static QString ValueEntryToField(const QString &entry);
    // The macro text as sent for a variable: the digits after each ":" replaced by its index,
    // then cut to 19 bytes.
    static QByteArray MacroForVar(const QString &macro, int32_t var);

private:
    bool Send(const std::vector<uint8_t> &cmd, int32_t waitFor);
    bool TestCmdVarU(int32_t slot, int32_t type);
    // The conversion character of the macro sent; 0 when nothing was sent.
    char TestMakro(int32_t slot);
    QString &Cell(int32_t row, int32_t col);
    void NextValueSlot(bool mixed);
    void BetweenTests(uint32_t step);
    // The steps of AutomatProcess: the reply awaited taken, asked for again while it is missing,
    // then the test's own step.
    void TakeReply();
    void PollReply();
    void ValueHeader(uint32_t step);
    void ValueSend(uint32_t step, int32_t slot, int32_t sel);
    void ValueReply(uint32_t step, int32_t slot, int32_t sel);
    void MacroSend(uint32_t step, int32_t slot);
    void MacroReply(uint32_t step, int32_t slot);

    TZRF8Object *data_;
    std::vector<std::array<QString, GridColumns>> grid_;
    // The reply taken in this step.
    int32_t replyIndex_ = -1;
    QString replyHex_, replyText_;
};
