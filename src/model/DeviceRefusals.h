// What a device refused of the program's writes and reads: an error status in answer to the
// write or read of a memory, the write or read of a channel's configuration, state, scene or
// priority, a joint command to several channels, or the write or erasure of a link record (or a
// read answered too short to go on with).
//
// The command engine handles such an answer as ever: a memory whose write was refused is read
// back from the device, a channel's configuration likewise, a refused link record goes to the
// table with the device's answer, a refused scene or priority is cleared, a refused joint command
// is abandoned, and a refused read leaves the memory unread. Nothing of it then waits, so whoever
// follows a write or a read would count the device as done. The engine therefore notes each
// refusal with the element, and the write and read reports and the device copy tell the device's
// reason from these notes instead.
//
// A note stays until the same memory, channel, scene, priority, joint command or record is next
// written (a write refusal) or read (a read refusal) with the device's acceptance, or the element
// is freed. Each note carries a number that only grows, program-wide: a follower takes the mark
// when it begins and looks only at the notes made after it, so an old refusal of something it did
// not touch is not taken for its own. The notes are the program's knowledge of the moment, not the
// project's: they are not saved with it.
#pragma once

#include <QString>

#include <cstdint>
#include <vector>

class TZRF8Element;

// What was refused.
// Error statuses of the devices' memory and channel replies.
namespace MemReply {
constexpr int32_t Locked = 0x8D, ReadOnly = 0x8E, NotFound = 0x8F, NotImplemented = 0x90, InvalidAddress = 0xA0,
                  NotSupported = 0xB0;
}

namespace RefusalOf {
constexpr int32_t Memory = 0;        // index: the memory ID
constexpr int32_t ChannelConfig = 1; // index: the channel's index
constexpr int32_t ChannelState = 2;  // index: the channel's index
constexpr int32_t Link = 3;          // index: the record's address in the link table
constexpr int32_t Scene = 4;         // index: the channel's index x 16 + the scene (0-15)
constexpr int32_t Priority = 5;      // index: the channel's index
// The joint command to several channels at once (the multi-object exchange); index: -1 the
// exchange as a whole, else the channel whose command in it the device refused.
constexpr int32_t JointCommand = 6;
} // namespace RefusalOf

// The "status" of a read the device answered without an error status, too short to go on with.
constexpr int32_t kRefusalShortAnswer = 0x100;

struct TDeviceRefusal {
    int32_t of = RefusalOf::Memory;
    int32_t index = 0;
    int32_t status = 0; // the device's error status (0x80-0xFF), or kRefusalShortAnswer
    bool write = true;  // a write (or a record's erasure); false: a read
    int32_t sender = 0; // a link record: the sender's ID it names
    uint64_t mark = 0;  // when it was noted (see DeviceRefusalMark)
    // A link record's erasure (the record was to be erased, not written): its sender is the one
    // of the link the table holds at the record's address when told (0 here: the record's bytes
    // were given up for the deletion).
    bool erase = false;
};

// The number the next note gets is above this one.
uint64_t DeviceRefusalMark();
// Notes the refusal with the element (its mark is given here); it replaces an earlier note of
// the same memory, channel or record and kind (write or read).
void NoteDeviceRefusal(const TZRF8Element *element, TDeviceRefusal refusal);
// The device took the write (write) or answered the read of that memory, channel or record. A
// write it took is noted too (see DeviceWriteTakenMark).
void ClearDeviceRefusal(const TZRF8Element *element, int32_t of, int32_t index, bool write);
// When the device last took a write of that memory, channel or record: the mark of that note, or
// 0 when it has taken none since the element was made or refused the last write of it. Whoever
// follows what was to be written (the device copy) says "written" only of what a device took after
// its own mark: content the project no longer waits to write but the device never took was
// replaced by a read.
uint64_t DeviceWriteTakenMark(const TZRF8Element &element, int32_t of, int32_t index);
// The element's write (or read) refusals noted after the mark, in the order they were noted.
std::vector<TDeviceRefusal> DeviceRefusalsSince(const TZRF8Element &element, uint64_t mark, bool write);
// The element is freed: its notes go with it.
void DeviceRefusalsGone(const TZRF8Element *element);

// Whether the trees show the device (channel < 0) or its channel as refused: the last read or
// write of something of it was refused, and that has not since been read or written with the
// device's acceptance. Unlike the notes above, an accepted read ends a refused write here too
// (the project then shows what the device holds), except the read-back that follows the refused
// write itself; an accepted read of the link table ends its refused records. Memories and link
// records are the device's own; every other kind names a channel by its index (the device
// shows the refusals of its channels as well).
bool DeviceRefusalStands(const TZRF8Element &element, int32_t channel = -1);
// What the trees show refused of the device (channel < 0: its channels' too) or of its channel:
// the last refusal of each memory, channel or record that stands, in the order they were noted.
std::vector<TDeviceRefusal> DeviceRefusalsStanding(const TZRF8Element &element, int32_t channel = -1);
// The trees' state picture of such a device or channel.
constexpr int32_t kRefusedStateImage = 12;

// The refusal in the installer's words: what was refused and the device's reason ("memory 3 is
// read only"), and for a write what the project shows now: the device's content where it was
// read back over the edit, the edited link where the link table was not.
QString DeviceRefusalText(const TZRF8Element &element, const TDeviceRefusal &refusal);
// Several, joined; the scenes of a channel refused alike are told together ("scenes 1-16 of
// channel 1 are read only").
QString DeviceRefusalsText(const TZRF8Element &element, const std::vector<TDeviceRefusal> &refusals);
// What stands refused of the device or channel (see DeviceRefusalsStanding), as the trees tell it
// beside the picture once the report that told it is closed: a line of what was not written and
// one of what was not read, in the reports' words; empty when nothing stands.
QString DeviceRefusalsStandingText(const TZRF8Element &element, int32_t channel = -1);
