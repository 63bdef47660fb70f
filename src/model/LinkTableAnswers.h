// What a device has answered over its link table (memory 7) since some moment: each read,
// write or erasure the device answered stamps the slots it covered with a number that only
// grows, program-wide, and so does each write or erasure sent to it, answered or not (the
// device may have taken it though its answer never came back). What the program keeps of a
// table from before (the links tab's deleted links) asks whether the device has answered over
// its slots since: then the table the project holds there is the device's, no longer only the
// installer's edit.
//
// Only the tables a mark was taken of are followed. Such an element that is freed counts as
// answered over its whole table, so that an element made later at the same address (another
// project, a device removed and found again) is never taken for the one the mark was taken of.
#pragma once

#include <cstdint>

class TZRF8Element;

// The current mark for the element's table, followed from now on: every answer noted later is
// later than the mark.
uint64_t LinkTableMark(const TZRF8Element *element);
// The device answered over the slots of bytes [from, to) of its link table (a read, a write
// or an erasure it took); a range it cannot name is the whole table (from 0, to -1).
void NoteLinkTableAnswer(const TZRF8Element *element, int32_t from, int32_t to);
// A write or erasure of bytes [from, to) of the element's link table was sent to the device (the
// whole table: from 0, to -1): what the device holds there is no longer known to be what it held.
void NoteLinkTableChangeSent(const TZRF8Element *element, int32_t from, int32_t to);
// The element is freed.
void NoteLinkTableGone(const TZRF8Element *element);
// Whether the device answered over, or was sent a change of, any slot of bytes [from, to) after
// the mark was taken.
bool LinkTableAnsweredSince(const TZRF8Element *element, uint64_t mark, int32_t from, int32_t to);
