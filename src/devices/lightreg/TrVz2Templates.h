// Device templates of the light-sensor setup windows: the motion-sensor, light and first
// regulator configurations of a device kept as one entry of the program's template list, and
// applied to the shadows of another device of the same family.
//
// Entry: "Template" FF NN ";" "(" description ")" ";" "OC0=" H0 ";" "OC1=" H1 ";" "OC2=" H2 ";"
//   FF  the family (bits 23-16 of the full ID), two upper-case hex digits
//   NN  the entry's number within its family from 01, two or more upper-case hex digits
//   H0, H1, H2  configuration bytes 0 to length-1 of the motion sensor, the light sensor and the
//       first regulator, two upper-case hex digits each, no separators
// The list is shared with other kinds' entries: an entry belongs to a family only when its name
// part ("Template" FF NN ";") starts it, so a description that happens to contain "Template98"
// never makes a foreign entry ours. The windows' template combo shows an entry from after its
// name part on.
//
// The template text comes from the settings file, so nothing in it is trusted: a value is
// written only into bytes the shadow holds and the object's configuration has.
#pragma once

#include <QString>
#include <QStringList>
#include <cstdint>

class TTrVz2SetupModel;
class TTrVzSetupModel;

namespace TrVz2Template {
// The longest combo text shown (characters after the name part).
constexpr int32_t MaxShown = 1000;

// The family byte of a model's element (bits 23-16 of its full ID).
int32_t FamilyByte(const TTrVz2SetupModel &m);
// The combo texts of the family's entries, in list order.
QStringList FamilyTexts(const QStringList &list, int32_t family);
// What the template combo shows of a combo text: its description (the text inside the leading
// "(" ... ");"), empty when it has none. The configurations stay out of sight.
QString Description(const QString &comboText);
// The text of a new entry (without its name part) from the shadows.
QString EntryText(const TTrVz2SetupModel &m, const QString &description);
// The same for the first-generation sensors (their one regulator).
QString EntryText(const TTrVzSetupModel &m, const QString &description);
// Puts a new entry at the front of the family's entries and renumbers them 01, 02 ... ahead of
// every other entry of the list; returns the family's combo texts afterwards.
QStringList Create(QStringList &list, int32_t family, const QString &entryText);

// What applying a text changed. A template carries the first regulator only: the device's
// further regulators are counted in RegliLeft, left as they were.
struct TApplied {
    bool Pir = false;
    bool Light = false;
    bool Regli = false;
    int32_t RegliLeft = 0;
};
// Applies a combo text (or a whole entry) to the shadows and sets the change flags of the
// shadows it names; unknown keys, parts without "=" and invalid hex pairs are skipped.
TApplied Apply(TTrVz2SetupModel &m, const QString &text);
TApplied Apply(TTrVzSetupModel &m, const QString &text);
} // namespace TrVz2Template
