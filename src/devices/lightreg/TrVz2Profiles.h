// Device profiles of the light-sensor setup windows, without a window: ready-made combinations of
// motion-sensor and regulator settings, each an item of a combo box whose value is a 32-bit profile
// word. Showing an item computes the word from the shadows of TTrVz2SetupModel; choosing one writes
// the word's bits back into the shadows and sets the change flags.
//
// Bytes named here are configuration bytes: configuration byte n is shadow byte n + 1.
//
// Motion-sensor profile word: bit 8 enabled, bit 9 transmit (byte 1 bit 4), bit 10 (items only)
// "leave byte 2 bits 4, 6 and 7", bits 15-11 byte 2 bits 7-3; bits 3-0, 23-16 and 31-24 the motion
// coupling of a regulator (its bytes 19 bits 3-0, 20 and 21 without bit 3), cleared but for bits
// 23-16 in the on-only mode (bit 13 clear).
//
// Regulator profile word: bit 6 enabled, bit 5 transmit, bit 4 repeat; with second-layout
// regulators also bit 7 locked, bits 3-0 byte 4 bits 3-0, bits 27-26 / 25-24 the normal / low
// level's type (0 regulation, 1 curve, 2 fixed output), bits 23-16 / 15-8 their values, bits 29 / 28
// "value given"; bit 31 (items only) a lock or unlock command.
#pragma once

#include <QString>
#include <cstdint>
#include <vector>

class TTrVz2SetupModel;

namespace TrVz2Profiles {

// One combo item: its text and its profile word.
struct TItem {
    QString Text;
    uint32_t Value = 0;
    bool operator==(const TItem &o) const { return Text == o.Text && Value == o.Value; }
};

// ---- Motion-sensor part ----
// The motion-sensor shadow holds the bytes the profiles use.
bool PirUsable(const TTrVz2SetupModel &m);
// The motion-sensor profile word (0 when the sensor is not usable or not enabled).
uint32_t PirProfileWord(const TTrVz2SetupModel &m);
// How the motion sensor drives regulator n: bits 15-4 of the profile word, the coupling bits from
// regulator n's own shadow.
uint32_t PirControlWord(const TTrVz2SetupModel &m, int32_t n);
// The items of the motion-sensor profile combo (two of them only with the time and light trimmers).
std::vector<TItem> PirProfileItems(const TTrVz2SetupModel &m);
// The items of regulator n's motion-coupling combo for its control word C (empty when the motion
// sensor is not enabled).
std::vector<TItem> PirRegItems(const TTrVz2SetupModel &m, int32_t n, uint32_t C);
// The item to select for a word: the first of the values tried in order that an item carries,
// -1 when none does.
int32_t FindItem(const std::vector<TItem> &items, const std::vector<uint32_t> &tryValues);
int32_t PirProfileSelection(const std::vector<TItem> &items, uint32_t W);
int32_t PirRegSelection(const std::vector<TItem> &items, uint32_t C);
// Choosing V in the motion-sensor profile combo; false when the shadow is too short (nothing
// changes).
bool ChoosePirProfile(TTrVz2SetupModel &m, uint32_t V);
// Choosing V in regulator n's motion-coupling combo.
bool ChoosePirRegProfile(TTrVz2SetupModel &m, int32_t n, uint32_t V);

// ---- Regulator part ----
// Regulator n's profile word (0 when its shadow is short or it is disabled).
uint32_t RegliProfileWord(const TTrVz2SetupModel &m, int32_t n);
// The words of regulator n's profile items in order: the current setting, lock or unlock
// (unlock only in debug mode), disable, then the standard profiles.
std::vector<uint32_t> RegliProfileWords(const TTrVz2SetupModel &m, int32_t n, bool dbgMode);
// The item for a word: text (the element's language file) and value. templateFirst: item 0 of
// the regulator page's template combo, shown without values.
TItem RegliProfileItem(const TTrVz2SetupModel &m, uint32_t Word, bool templateFirst = false);
// Writes a profile word into regulator n's shadow (only with second-layout regulators) and marks
// the regulator changed; false for an index without a regulator.
bool ApplyRegliProfile(TTrVz2SetupModel &m, int32_t n, uint32_t W);
// Sets the number of regulators in use to N (0 to the number of regulators): switches regulator 0
// on, sets up further ones from the last one in use, or disables those above N; tells the DALI
// controller which application channels the regulators in use drive. False (nothing changed) when
// N is out of range or already the number in use.
bool SetRegliCount(TTrVz2SetupModel &m, int32_t N);
// The caption of a regulator tab whose regulator index is g, with A regulators in use.
QString RegTabCaption(const TTrVz2SetupModel &m, int32_t g, int32_t A);

} // namespace TrVz2Profiles
