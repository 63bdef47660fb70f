// The state page of the second-generation light sensor's setup window without a window: reading
// the objects' states and following them until they settle, the commands the page sends, and
// what the page shows of the motion sensor, the light sensor and each regulator.
//
// Objects by index: 0 motion sensor, 1 light sensor, 2-5 regulators (regulator k in grid column
// k + 1). Motion-sensor state: byte 0 bit 7 BPIR, bit 3 movement; byte 1 bits 0-2 detection of
// sensors 0-2, bit 3 light above the threshold, bits 4-6 faults of sensors 1-3, bit 7 no sensor;
// bytes 2-4 the time, light and mode trimmers; byte 5 the time to switch-off (seconds, 255 more
// than 254 s, on devices that count seconds, else a time code); bytes 6-9 a little-endian
// diagnostic word. Light-sensor state: byte 0 bit 7 no sensor, bits 6-4 sensors 2-0 valid,
// bits 3-0 the correction's state; bytes 1-3 the light (24-bit float, most significant byte
// first), bytes 5-7, 8-10, 11-13 the light of sensors 0-2. Regulator state (second layout, at
// least 12 bytes; first layout, at least 10): byte 0 bits 1-0 the mode now (off, low, normal,
// dimm), bit 2 automatic, bit 3 (first layout also bit 7) light invalid; bytes 1-2 the outputs,
// 3 the dimm level, 4 and 5 the normal- and low-level time left (first layout: bits 6-0, bit 7
// of byte 4 motion action blocked, of byte 5 offset blocked), 6-8 the light (bit 23: the
// measurement is starting), 9 the wanted value, 10 the dimm time left, 11 bit 4 motion action
// blocked and bit 3 offset blocked.
//
// The DALI light sensor's window (model.DaliSensor) shows the same page with its device's
// differences: the light sensor's flags stand in state byte 1 (the top byte of the light), the
// light shows "> 32000 lx" from 32000 lx on and has no colour, the sensors' values carry no marks;
// the motion sensor's switch-off bar needs sensor 1 to work; the regulator columns give their
// remaining times in whole seconds; identification goes to the first regulator (or the element's
// first object when it has none) and the test telegram to the first regulator only.
//
// Settling: a read asks for the state and counts the object settled once the read has completed
// and 3 s have passed since it was asked for. After an identification or test command the state
// is read once more at the first look at which the command has completed and 1.2 s have passed
// since it was given. After a control command the command engine's own read-back is enough. The
// Read and control buttons wait until every object has settled; a read that does not complete
// within TimeoutMs gives up, so that the buttons come back and the user can try again (the
// states then still count as old).
//
// A command the device refuses (an error status to the state command) is not carried out: the
// command engine notes the refusal and reads the state back, so the page would show the device's
// state as if the command had been taken. The follow therefore looks, once the command's object
// has its state again, for a refusal of that channel's state noted since the command was given,
// and keeps it told (RefusedText) until the device takes a later command; a Read is no command
// and leaves it.
#pragma once

#include "model/Memory.h"

#include <QString>
#include <QStringList>
#include <array>
#include <cstdint>
#include <vector>

namespace pugi {
class xml_document;
}
class TTrVz2SetupModel;
class TZRF8Element;
class TZRF8Object;

class TTrVz2StateFollow {
public:
    static constexpr int32_t Objects = 6;
    static constexpr uint32_t SettleMs = 3000;
    // An identification or test command is looked at again this much sooner than a read.
    static constexpr uint32_t CommandBackMs = 1800;
    static constexpr uint32_t ControlBackMs = 2000;
    // A read or command that has not completed after this long is given up.
    static constexpr uint32_t TimeoutMs = 15000;
    static constexpr int32_t IdentMinSeconds = 5, IdentMaxSeconds = 120, IdentStepSeconds = 5;
    static constexpr int32_t IdentDefaultSeconds = 10;

    struct TObj {
        uint32_t ReadStateTime = 0;
        int32_t ReadStateStable = 2; // 2 and above settled
        int32_t StateInit = 0;
        bool TimedOut = false;
        // The output level the page last showed for the object (-1: none yet).
        int32_t ReadStateLastLevel = -1;
        // A command given and not yet answered by the object's state; the refusal mark taken
        // when it was given.
        bool CommandPending = false;
        uint64_t CommandMark = 0;
        // The device refused the last command given to the object (the mark of that command),
        // in words; empty when it took it.
        QString Refused;
        uint64_t RefusedMark = 0;
    };

    explicit TTrVz2StateFollow(TTrVz2SetupModel &m);

    // -1 no state asked for in this showing, 0 asked for, 1 every asked state has settled.
    int32_t OldState() const { return oldState_; }
    const TObj &Obj(int32_t index) const;
    bool AllSettled() const;
    bool AnyTimedOut() const;

    // Read: every enabled object 0-5 and every DALI controller object; false offline.
    bool ReadStates();
    // Identification for the seconds (0 stops it), the motion sensor's test telegram: into the
    // element's first object (the DALI light sensor: see IdentTarget, PirTestTarget). False
    // offline or without the object.
    bool Identify(int32_t seconds);
    bool SendPirTestTelegram();
    TZRF8Object *IdentTarget() const;
    TZRF8Object *PirTestTarget() const;
    // The page showed this output level for object `index` (0-5).
    void LevelShown(int32_t index, int32_t level);
    // A composed regulator command to regulator n (0-3): the composer's count of the bytes that
    // follow, then those bytes, go into the buffer as they are. False offline, without that
    // regulator or with an empty or short command.
    bool SendRegliCommand(int32_t n, const std::vector<uint8_t> &composed);
    // "CMD:" and the last command's bytes (empty before the first command).
    const QString &LastCommandText() const { return lastCmd_; }
    // The commands the device refused and has not since taken a later one, in words with the
    // device's reason, one a line in the order given ("" when none).
    QString RefusedText() const;

    // The state timer's look at the objects (nothing offline).
    void Tick();

private:
    bool SendToObject(TZRF8Object *o, const TBytes &cmd, uint32_t backMs, int32_t stable);
    // The command to the object has its answer: told when the device refused it, else the
    // refusals of commands given before it end.
    void CommandAnswered(TZRF8Element &e, TZRF8Object &o);

    TTrVz2SetupModel &m_;
    int32_t oldState_ = -1;
    std::array<TObj, Objects> obj_{};
    QString lastCmd_;
};

// One row of a state grid: the caption's language path, the text, and a mark (light invalid).
struct TTrVz2StateRow {
    QString CaptionPath;
    QString Text;
    bool Mark = false;
};

// What the motion-sensor group and its developer grid show.
struct TTrVz2PirStateView {
    bool Known = false; // at least 2 state bytes
    bool Movement = false;
    bool LightHigh = false;
    QString DebugText; // with at least 5 bytes, else empty
    std::array<bool, 3> Err{};
    // Developer grid rows 1-14 by row number - 1; an empty caption leaves the row as it was.
    std::array<TTrVz2StateRow, 14> Grid;
    // Developer grid rows in use: 14, or 10 where the device reports no diagnostic word.
    int32_t GridRows = 14;
    bool TimerVisible = false; // the switch-off bar (also needs the window online)
    int32_t TimerPos = 0;
    QString TimerHint;
    bool LedLabelVisible = false;
};
TTrVz2PirStateView TrVz2PirStateView(const TTrVz2SetupModel &m, const TBytes &state);

enum class TTrVz2LightColour { Normal, Blue, Red };

// What the light group and the developer light grid show.
struct TTrVz2LightStateView {
    bool Known = false; // at least 5 state bytes
    QString DebugText;
    bool ErrVisible = false;
    TTrVz2LightColour Colour = TTrVz2LightColour::Normal;
    QString LightText;
    double Light = 0;
    int32_t BarPos = 0;
    bool BarVisible = false;
    bool AltSensVisible = false;
    QString AltSensText;
    // The sensors 0-2 present in the state, their light and whether they delivered a valid value.
    std::array<bool, 3> SensorPresent{};
    std::array<double, 3> SensorLight{};
    QString SensorsText; // "a / b / c"
    // Developer light grid rows 5-10 (row number, caption, text).
    std::vector<std::pair<int32_t, TTrVz2StateRow>> Grid;
};
// pirNoSensor: in the DALI light sensor's window, the motion sensor's "no sensor" flag (its
// state byte 1 bit 7) when that object was drawn before in the same redraw, else -1; it also
// shows the light's fault and hides its bar.
TTrVz2LightStateView TrVz2LightStateView(const TTrVz2SetupModel &m, const TBytes &state, int32_t pirNoSensor = -1);

// One regulator's column of the state grid.
struct TTrVz2RegliColumn {
    bool Valid = false;
    int32_t RowCount = 11;
    std::vector<TTrVz2StateRow> Rows; // from row 0 (the header) on
    // For the first column: the developer light grid's output and motion-action rows, with
    // their captions ("Reg0Out", "PirToReg0"; the DALI light sensor's "RegOut", "PirToReg").
    QString Reg0Out, PirToReg0;
    QString Reg0OutCaption, PirToReg0Caption;
};
// Regulator n (0-3) in grid column `column`, the grid having `gridColumns` columns; texts through
// the language document.
TTrVz2RegliColumn TrVz2RegliColumn(const TTrVz2SetupModel &m, int32_t n, int32_t column, int32_t gridColumns,
                                   const pugi::xml_document *doc);

// The warning bar at the bottom of the page.
enum class TTrVz2Bar { Different, Normal, Old };
TTrVz2Bar TrVz2WarningBar(const TTrVz2SetupModel &m, int32_t oldState);
// "State/DifferentSettings", "" or "Base/State/OldStates".
QString TrVz2WarningBarPath(TTrVz2Bar bar);

// A regulator's remaining time in the DALI light sensor's window: code c (bits 6-0 of the state
// byte) 0 "- s", 127 "> " and the time of code 126, else the time of c, in whole seconds + " s".
QString TrVz2DaliTimeText(uint8_t stateByte);

// The DALI light sensor's identification times and the seconds of a chosen item: its text
// without the last two characters ("30 s" -> 30), 10 when nothing is chosen or it is no number.
QStringList TrVz2IdentTimeItems();
int32_t TrVz2IdentTimeSeconds(const QString &itemText);

// Every state byte as two hex digits followed by " ".
QString TrVz2HexBytes(const TBytes &bytes);
