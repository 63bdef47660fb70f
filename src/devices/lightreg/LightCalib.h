// The light calibration assistant (TLIGHTCALIB) without a window: it drives the luminaire of the
// device's first second-generation regulator through output levels in steps of 10 %, reads the
// light the device's own sensor reports every 3 seconds, takes the light measured on the floor
// as the user types it, and keeps one table row per level (internal light, floor light, their
// difference). The rows are what a light-correction table is made from by hand; the assistant
// writes nothing into the device's configuration.
//
// It sends its commands and reads the states through the element's object commands, which the
// command engine carries out between ticks; `Process` is one step of its measuring cycle and is
// called on every tick of the window's 200 ms timer. "Done" for an object is its state read
// (MemStateState 8) with the element's multi-object command answered (ObjMultiState 8).
//
// Cycle states (AState): 0 idle; 10 start requested, 11 start sent; 20-24 setting the level and
// waiting for it to settle; 25 the regulator refused the level; 30-32 reading the light every
// 3 s; 2 stop requested, 1 stop sent.
// A level the regulator refuses is read back by the engine like any refused state write, which
// would count as done: the step would go on to measure, and a row would pair the measured light
// with a level the regulator never took. The refusal (noted by the engine since the level was
// sent) stops the step instead: it is told with the device's reason, the cycle waits in state 25
// and "+" and "-" store nothing until another level is chosen (or Stop).
// The joint commands (the start, the reads of the level and the light) are followed the same
// way: the engine abandons a joint command the device refuses, so its answer never comes and the
// step would wait for ever. The refusal stops the run instead, told with the device's reason;
// a start refused as a whole left the regulator as it was (the cycle goes idle), otherwise the
// stop is sent as Stop sends it.
// Closing the window mid-run sends the stop as Stop does (Close), so the regulator never stays
// at the assistant's priority with its motion coupling off.
//
// The assistant needs the multi-object command of the device's firmware (without it the engine
// never reports the commands answered, so the cycle could never go on): Start is refused with a
// message then, as it is on a device without the regulator or the light object. A full table
// (101 rows) takes no further row: "+" and "-" are refused with a message and the level stays.
#pragma once

#include <QString>
#include <QStringList>
#include <array>
#include <cstdint>

class TZRF8Element;
class TZRF8Object;

class TLIGHTCALIB {
public:
    static constexpr int32_t TableRows = 101;
    static constexpr int32_t GridRowsMax = 100; // the grid shows at most this many rows
    static constexpr int32_t LevelStep = 20;    // "+" and "-": 10 % in half percents
    static constexpr int32_t HoldMs = 5000;     // how long each command keeps the device logged in
    static constexpr int32_t SettleMs = 5000;   // from the confirmed level to the first read
    static constexpr int32_t ReadPeriodMs = 3000;
    static constexpr int32_t FloorTakeMs = 3000; // a typed floor light is taken after this pause

    // One measured row; Seq -1 marks an empty row (the first empty row ends the table).
    struct TRow {
        int32_t Seq = -1;
        uint8_t Level = 0; // half percents
        float Internal = 0, Floor = 0, Delta = 0;
        double Time = 0;
    };
    // How the floor edit is marked: as shown, typed text that is a number, typed text that is not.
    enum class TFloorMark { Normal, Number, NotNumber };

    explicit TLIGHTCALIB(TZRF8Element *Prvek);

    TZRF8Element *Prvek = nullptr;
    int32_t OutputLevelRQ = 200;
    int32_t LightSensIndex = 0;
    float LightCorr1 = 0, LightCorr2 = 0, LightCorr3 = 0;
    float LightIntRAW = -1, LightIntFin = -1, LightExtFin = -1;
    double LightIntTime = 0, LightExtTime = 0;
    bool LightExtChange = false;
    QString LightExtText; // the floor edit's text while LightExtChange is set
    std::array<TRow, TableRows> Table;
    int32_t AState = 0;
    double ATime = 0;
    // The regulator refused the requested level (state 25): no row of it is stored.
    bool LevelRefused = false;
    uint64_t LevelMark = 0;  // the refusal notes' mark when the level was sent
    uint64_t JointMark = 0;  // the same when the last joint command (start, read) was sent
    bool JointStart = false; // that joint command was the start

    // Prepares the values and empties the table (each showing of the group).
    void Init();

    // ---- What the controls forward ----
    // The start/stop button: Stop from any running state, Start from idle. False when Start is
    // refused (the message has been shown).
    bool StartStopClick();
    // "+" (up) or "-": stores the row of the level and moves 10 %. The table index of the new row,
    // -1 when the table is full (the message has been shown) or the button is not enabled.
    int32_t StepClick(bool up);
    // An item of the output list was chosen: its level.
    void OutputChosen(int32_t level);
    // The floor edit's text changed (typed) or the edit was left.
    void FloorTextChanged(const QString &text);
    void FloorTextTaken();

    // One step of the measuring cycle (the interval is not used).
    void Process(int32_t interval);
    // The assistant goes away (its window closes) at whatever step: a run whose start was sent
    // has the regulator at the assistant's priority with its motion coupling off, so the stop
    // sequence is handed to the command engine at once, which sends it after the window is gone;
    // a start not yet sent is dropped. The cycle is idle afterwards.
    void Close();
    // Sets the requested level (absolute or relative), clamped to 0..200; a level that is not a
    // multiple of 10 is lowered to a multiple of 20. Past the start it measures anew.
    void ChangeOutput(int32_t nOut, bool nRelative);
    void ClearTable();
    // Stores a row, kept sorted by level (a row of a level already measured goes after it);
    // returns its index, or -1 when the table is full.
    int32_t AddTableRow(uint8_t level, float floor, float internal);
    // The table as CSV text (";" after every field, lines ended by CR LF).
    QString TableCsv() const;

    // ---- What the controls show ----
    bool Running() const { return AState > 0; }
    // Rows before the first empty one.
    int32_t UsedRows() const;
    // "Start" or "Stop".
    QString StartCaption() const;
    // The internal light: 3 decimals, "?" without a reading.
    QString IntText() const;
    // The floor light as taken: 3 decimals, empty when none.
    QString FloorText() const;
    TFloorMark FloorMark() const;
    // "+" and "-" may be pressed.
    bool StepEnabled() const;
    // The grid's corner: the state and, while a wait runs, the seconds left ("32 -3s").
    QString StateText() const;
    // The five cells of grid row r (1..101) for table row r - 1; empty cells for an empty row.
    QStringList GridRow(int32_t r) const;

    // The element's first light object (type 83) and first second-generation regulator (type 20).
    TZRF8Object *LightObject() const;
    TZRF8Object *RegliObject() const;

private:
    bool Done(const TZRF8Object *o) const;
    void Hold();
    QString LevelHex() const;
    // The sensor's own value of an internal light (undivided by zero multipliers): "?" then.
    QString RawText(float internal) const;
    void Refuse(const char *path, const char *fallback) const;
    // True when the regulator refused the level sent in state 20: the step is stopped (state 25)
    // and the refusal told with the device's reason.
    bool TellLevelRefused(int32_t regliIndex);
    // True when the device refused the joint command the step waits for (as a whole, or its
    // command to the regulator or the light object): the run is stopped (a start refused as a
    // whole goes idle, else the stop is sent) and the refusal told with the device's reason.
    bool TellJointRefused(int32_t regliIndex, int32_t lightIndex);
};
