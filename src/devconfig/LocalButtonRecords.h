// The local button records of the design devices (the design relay and the design roller
// drive): what the device's own two buttons do, kept as two 16-byte records in the configuration
// memory, bytes 0-15 (the first function) and 16-31 (the second). They are framed like link
// records: byte 3 0xC0 active / 0x00 not (bit 7 is read), byte 4 bits 5-4 the input conversion
// and bits 3-0 the buttons that trigger (0x5 the OFF button, 0xA the ON button; read: bit 2 OFF,
// bit 3 ON); bytes 7-15 carry the kind's own coding. Bytes 0-2 and 5-6 are the device's and are
// kept as read.
//
// Window-free: the setup windows edit a copy and write it back on OK.
#pragma once

#include "model/Memory.h"

#include <array>
#include <cstdint>

class TZRF8Element;

class TLocalButtonRecords {
public:
    static constexpr int32_t RecordSize = 16;
    static constexpr int32_t Count = 2;
    static constexpr int32_t MemoryBytes = RecordSize * Count;

    using TRecord = std::array<uint8_t, RecordSize>;

    // The input part of a record: bytes 3 and 4.
    struct TInput {
        bool Active = false;
        bool OnButton = false;
        bool OffButton = false;
        int32_t Conversion = 0; // 0 "Mask", 1 "Mask & Invert", 2 "Mask -> ON", 3 reserve
    };

    TLocalButtonRecords() = default;
    // Both records from the element's configuration memory; not available (all zero) when the
    // memory holds fewer than 32 bytes.
    explicit TLocalButtonRecords(const TZRF8Element *element);

    bool Available() const { return available_; }
    const TRecord &Record(int32_t i) const { return records_[size_t(i == 1 ? 1 : 0)]; }
    TRecord &Record(int32_t i) { return records_[size_t(i == 1 ? 1 : 0)]; }

    static TInput ReadInput(const TRecord &rec);
    static void WriteInput(TRecord &rec, const TInput &in);
    // A big-endian number of `count` bytes from `first`.
    static uint32_t BigEndian(const TRecord &rec, int32_t first, int32_t count);
    static void SetBigEndian(TRecord &rec, int32_t first, int32_t count, uint32_t value);

    // Copies both records into bytes 0-31 of the element's configuration memory and marks it
    // changed when a byte differs; false (nothing written) when the memory holds fewer than 32
    // bytes.
    bool WriteTo(TZRF8Element &element) const;

private:
    std::array<TRecord, Count> records_{};
    bool available_ = false;
};
