// The gateway window's register image: the last value read from or prepared for every holding
// register, indexed by register number; a 32-bit value sits in two words, high word first.
#pragma once

#include <QString>
#include <array>
#include <cstdint>

class TGwRegImage {
public:
    static constexpr int32_t kSize = 65536;
    TGwRegImage() { w_.fill(0); }

    uint16_t &operator[](int32_t reg) { return w_[size_t(uint16_t(reg))]; }
    uint16_t operator[](int32_t reg) const { return w_[size_t(uint16_t(reg))]; }
    void Clear() { w_.fill(0); }
    void ClearRange(int32_t from, int32_t to) // inclusive
    {
        for (int32_t r = from; r <= to && r < kSize; ++r)
            if (r >= 0)
                w_[size_t(r)] = 0;
    }
    // (image[index] << 16 | image[index + 1]), ANDed with mask when it is non-zero.
    uint32_t GetImageLong(int32_t index, uint32_t mask = 0) const
    {
        if (index < 0 || index >= kSize - 1)
            return 0;
        const uint32_t v = (uint32_t(w_[size_t(index)]) << 16) | w_[size_t(index + 1)];
        return mask ? (v & mask) : v;
    }
    void SetImageLong(int32_t index, uint32_t v)
    {
        if (index < 0 || index >= kSize - 1)
            return;
        w_[size_t(index)] = uint16_t(v >> 16);
        w_[size_t(index + 1)] = uint16_t(v & 0xFFFF);
    }
    QString GetImageHexText(int32_t index, bool isLong) const
    {
        if (isLong)
            return QStringLiteral("$") + QString::number(GetImageLong(index), 16).toUpper().rightJustified(8, u'0');
        return QStringLiteral("$") + QString::number((*this)[index], 16).toUpper().rightJustified(4, u'0');
    }
    bool operator==(const TGwRegImage &o) const { return w_ == o.w_; }

private:
    std::array<uint16_t, kSize> w_;
};
