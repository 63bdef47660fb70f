// What every light-regulation window shares, without a window: the device feature word by
// device code and firmware with its bit names, the 128-entry time-code table with its texts and
// list items, the level and reference codes with their texts and list items, and the text of a
// regulator's wanted value.
//
// Time codes: one byte; codes 0-127 index the table, 128-254 (extended codes) are ten times the
// time of code - 128, 255 is "permanently". A time-list item value carries the code in its low
// byte and, in bits 15-8, how the slot's time is applied: per 2-bit slot 00 no change, 01 reset,
// 10 the time configured in the device, 11 the new time of the low byte.
#pragma once

#include <QString>
#include <cstdint>
#include <utility>
#include <vector>

class TZRF8Element;

namespace LightReg {
// Feature bits the light-regulation code relies on.
constexpr uint32_t FeatPirRegliCoupling = 0x1; // bit 0: PIR-regulator coupling commands
constexpr uint32_t FeatLight2 = 0x1000;        // bit 12: 16-bit light input, divided form
constexpr uint32_t FeatOneQW = 0x1000000;      // bit 24: one regulator can be referred to
constexpr uint32_t FeatFourQW = 0x4000000;     // bit 26: four regulators can be referred to
constexpr uint32_t FeatRecordsR2 = 0x20000000; // bit 29: configuration records, second-generation regulators
constexpr uint32_t FeatLevelRefs = 0x40000000; // bit 30: level lists may refer to outputs and curves
} // namespace LightReg

// The bits most device codes share, by the firmware version of the radio part.
uint32_t LightRegFeatureBase(int32_t fwVer);
// The device's feature word (by its ID, firmware version and variant, sensor-module version),
// and-ed with mask (-1 for all of it). 0 for no element and for a device code the rules do not know.
uint32_t LightRegFeatures(TZRF8Element *element, uint32_t mask = 0xFFFFFFFFu);
// The same from the values alone (full 24-bit ID).
uint32_t LightRegFeaturesOf(int32_t id, int32_t fwVer, int32_t fwVar, int32_t fw2Ver);
// "[PIREN0][EN1]..." for the set bits (unnamed bits print their number); empty for 0.
QString LightRegFeatureNames(uint32_t word);

// Seconds of time code 0-127 (code 0 is half a second).
double RegliTimeSeconds(int32_t code);
// The smallest code from minCode on whose time is not below the seconds; 127 above the table.
int32_t RegliSecondsToCode(double seconds, int32_t minCode = 0);

// Text of one time-list item value with the list's flags (bits 7-0 the offered code ranges and
// modes, bits 15-8 the time slot); extended: codes 128-255 are in use.
QString RegliTimeCodeText(int32_t value, uint16_t flags, bool extended);

using TRegliItems = std::vector<std::pair<QString, int32_t>>;
// The items of a time list (text, value) in list order.
TRegliItems RegliTimeItems(uint16_t flags, bool extended);
// The items of a list built for one slot, rewritten for the slot of mode bits a (bits 15-8).
TRegliItems CopyRegliTimeItems(const TRegliItems &source, int32_t a);

// Text of a level or reference code; references: codes 208-239 name outputs and curves.
QString RegliLevelCodeText(int32_t code, bool references);
// The items of a level list: flags 4 outputs, 8 curves (both only with feature bit 30), 2 levels.
TRegliItems RegliLevelItems(int32_t flags, uint32_t featureWord);
// The name of curve n (0-7): even normal, odd low.
QString RegliCurveText(int32_t curve);

// Text of a regulator's wanted value: b3 the regulator's configuration byte 3, which 1 low,
// 2 normal, 3 level code, 0 none ("-").
QString RegliWantedValueText(uint8_t b3, int32_t which, int32_t value, uint32_t featureWord);
