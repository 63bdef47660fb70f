// Window-free routines of the dimmers that the setup and link windows share: the ramp and fade
// lists (which items, which one is chosen, which are shown), the ramp byte a list choice gives,
// the channel type word, the logarithmic dimming curve and the output-voltage text of 0-10 V
// channels.
//
// Ramp byte: bits 7-4 rise code, bits 3-0 decay code (codes 0-15, texts RampCodeText). On devices
// with DALI outputs a byte below 16 is a DALI fade-time code instead (texts FadeCodeText); the
// pseudo-code 16 in the fade list stands for "use the rise and decay ramps".
#pragma once

#include "model/Memory.h"

#include <QString>
#include <cstdint>
#include <utility>
#include <vector>

class TZRF8Element;
class TZRF8Object;
namespace pugi {
class xml_document;
}

namespace DimmRamp {
// Flags of FillRampCombos.
constexpr uint32_t OfferZero = 0x01;    // code 0 in the ramp lists and "-" in the fade list
constexpr uint32_t OfferRamps = 0x02;   // the rise/decay lists and the "_/~~\_" fade item
constexpr uint32_t ShowFade = 0x04;     // the DALI fade-time list is shown
constexpr uint32_t Enabled = 0x10;      // the shown lists are enabled ...
constexpr uint32_t ApplyEnabled = 0x20; // ... when this flag asks to set their enabled state
// List item values: rise items RiseItem + code x 16, decay items DecayItem + code, fade items
// the code (FadeRamps for the ramps).
constexpr int32_t RiseItem = 0xF00;
constexpr int32_t DecayItem = 0xF000;
constexpr int32_t FadeRamps = 16;
// The ramp byte a fade item of FadeRamps gives: rise and decay "2 s".
constexpr uint8_t DefaultRamps = 0x33;
} // namespace DimmRamp

// Texts of ramp codes 0-15 ("<0,5 s" .. "5:00") and of DALI fade codes 0-16 (0 "-", 16
// "_/~~\_"), with the user's decimal separator.
QString RampCodeText(int32_t code);
QString FadeCodeText(int32_t code);

struct TRampComboItem {
    QString Text;
    int32_t Value = 0;
};
// One of the three lists with its label: items, shown, chosen item value (-1: leave the choice
// as it is, or none when the value is not listed), enabled (only meaningful with SetEnabled).
struct TRampList {
    std::vector<TRampComboItem> Items;
    bool Visible = false;
    int32_t Select = -1;
    bool Enabled = false;
};
struct TRampCombos {
    TRampList Rise, Decay, Fade;
    bool SetEnabled = false; // the flags asked to set the enabled state of the six controls
};
// The ramp and fade lists for one ramp byte and the flags above; developer raises nothing but
// lets the DALI-side ramp lists offer code 1.
TRampCombos FillRampCombos(int32_t ramp, uint32_t flags, bool developer);
// The new ramp byte after a list choice of item value `itemValue` (-1 when nothing is chosen,
// which gives -1: the caller keeps the old byte). A rise item replaces the high nibble, a decay
// item the low nibble, a fade item the whole byte; FadeRamps gives DefaultRamps.
int32_t RampComboValue(int32_t oldRamp, int32_t itemValue);

// Channel type word: bits 31-24 the object type, 23-16 the device family, 15-8 channel
// configuration byte 2 (mode bits), 7-0 the caller's flags (DimmVoltageText: 1 level, 2 voltage,
// 8 ">>   " before the voltage). Only the flags for a null object.
uint32_t DimmChannelTypeWord(const TZRF8Object *obj, uint32_t lowBits);
// The logarithmic curve: the output share of a level (half percents) scaled to `full` (800 =
// the curve's own unit); 0 for level 0, `full` for 200 and above.
int32_t DimmLogCurveValue(int32_t level, int32_t full);
// The level text and/or the output-voltage text of a 0-10 V channel (object type 3 of the
// families 0x3F and 0x25) by the type word's flags.
QString DimmVoltageText(int32_t level, uint32_t typeWord);

// ---- Shared by the setup windows of both generations ----

// The status of a DALI output (channel kind 4) by bits 0-3 of its state byte 0: the language
// path of its text. Codes above 1 are faults.
QString DimmDaliStatusPath(int32_t code);
// The status text of a power dimmer (channel kind 5) from its state bytes (state byte 0 bits 1-0;
// bit 1 is a fault). A failure (3) adds the error word of the element's configuration memory
// (bytes 10-11, little-endian, when that memory holds 32 bytes); with `timer` a quiet stage adds
// the time left in bytes 2-4 (tenths of a second, big-endian) when there is any.
QString DimmPowerStatusText(const pugi::xml_document *doc, const TBytes &state, const TZRF8Element *element,
                            bool timer);
// The level (half percents) a typed percentage stands for: the smallest level whose percentage is
// not below it, at most 200 (100 %); false, and level unchanged, when the text is not a number.
// note (when given) gets what is told of a percentage outside 0-100 in the field, with what was
// typed and the level set; empty when it was taken as typed.
bool DimmTypedLevel(const QString &text, int32_t &level, const QString &field = QString(), QString *note = nullptr);
// The PWM change times of family 0x2D as (text, code) items: the first item is the list's title,
// which the list shows while closed. Codes below 128 count 800 ms units, 128 + n is n minutes.
std::vector<std::pair<QString, int32_t>> DimmPwmChangeItems(const pugi::xml_document *doc);
// What the period group's item 1 adds for a chosen change time: " (n s)" or " (n min)"; empty for
// no code (0 or below).
QString DimmPwmChangeSuffix(int32_t code);
