// AES-128 against the FIPS-197 examples, and the buffer rules of the cipher's interface.
#include "radio/Aes.h"

#include <QByteArray>
#include <gtest/gtest.h>

#include <vector>

namespace {

// Checks the AES-128 cipher against published vectors and pins down how it treats its buffers. Hex
// turns the vector texts into bytes, while keys are passed to the cipher as hex text. Each test
// makes its own cipher object and gives the key with every call, so the tests share nothing but
// the constant vectors. A result of zero or more is the number of bytes processed.
std::vector<uint8_t> Hex(const char *text)
{
    const QByteArray b = QByteArray::fromHex(text);
    return std::vector<uint8_t>(b.begin(), b.end());
}

struct TFipsCase {
    const char *name;
    const char *key;
    const char *plain;
    const char *cipher;
};

// FIPS-197 Appendix B (the cipher example) and Appendix C.1 (AES-128 example vector).
const TFipsCase kFips[] = {
    {"AppendixB", "2b7e151628aed2a6abf7158809cf4f3c", "3243f6a8885a308d313198a2e0370734",
     "3925841d02dc09fbdc118597196a0b32"},
    {"AppendixC1", "000102030405060708090a0b0c0d0e0f", "00112233445566778899aabbccddeeff",
     "69c4e0d86a7b0430d8cdb78070b4c55a"},
};

} // namespace

TEST(Aes128, Fips197ExamplesEncipherAndDecipher)
{
    TAes128Cipher aes;
    for (const auto &c : kFips) {
        SCOPED_TRACE(c.name);
        const auto plain = Hex(c.plain);
        // The output gets the input's length beforehand, since a length that differs is answered
        // with AES128_BAD_BUFFERS.
        std::vector<uint8_t> out(16, 0);
        ASSERT_EQ(aes.encrypt(QByteArrayView(c.key), plain, out), 16);
        EXPECT_EQ(out, Hex(c.cipher));
        std::vector<uint8_t> back(16, 0);
        ASSERT_EQ(aes.decrypt(QByteArrayView(c.key), out, back), 16);
        EXPECT_EQ(back, plain);
    }
}

TEST(Aes128, BlocksAreIndependentAndInPlaceWorks)
{
    TAes128Cipher aes;
    const char *key = kFips[0].key;
    // Two equal plain blocks give two equal cipher blocks (ECB), enciphered in place.
    std::vector<uint8_t> buf = Hex(kFips[0].plain);
    buf.insert(buf.end(), buf.begin(), buf.end());
    ASSERT_EQ(aes.encrypt(QByteArrayView(key), buf, buf), 32);
    const auto expected = Hex(kFips[0].cipher);
    EXPECT_TRUE(std::equal(expected.begin(), expected.end(), buf.begin()));
    // With chaining, the second block would depend on the first one's result and differ here.
    EXPECT_TRUE(std::equal(expected.begin(), expected.end(), buf.begin() + 16));
    ASSERT_EQ(aes.decrypt(QByteArrayView(key), buf, buf), 32);
    EXPECT_TRUE(std::equal(buf.begin(), buf.begin() + 16, Hex(kFips[0].plain).begin()));
}

TEST(Aes128, BytesAfterTheLastWholeBlockAreNotTouched)
{
    TAes128Cipher aes;
    std::vector<uint8_t> in = Hex(kFips[0].plain);
    in.insert(in.end(), {0xA1, 0xA2, 0xA3, 0xA4});
    // Input and output are both 20 bytes: one whole block and 4 left over, so the call returns 16
    // and the last four 0x55 marks must survive.
    std::vector<uint8_t> out(20, 0x55);
    EXPECT_EQ(aes.encrypt(QByteArrayView(kFips[0].key), in, out), 16);
    EXPECT_TRUE(std::equal(out.begin(), out.begin() + 16, Hex(kFips[0].cipher).begin()));
    EXPECT_EQ(std::vector<uint8_t>(out.begin() + 16, out.end()), std::vector<uint8_t>(4, 0x55));

    // With 15 bytes there is no whole block. That is a result of 0, not an error.
    std::vector<uint8_t> shortBuf(15, 0x33);
    EXPECT_EQ(aes.encrypt(QByteArrayView(kFips[0].key), shortBuf, shortBuf), 0);
    EXPECT_EQ(shortBuf, std::vector<uint8_t>(15, 0x33));
}

TEST(Aes128, KeyTextAndBufferErrorsLeaveTheOutputAlone)
{
    TAes128Cipher aes;
    const auto plain = Hex(kFips[0].plain);
    std::vector<uint8_t> out(16, 0x77);
    // In order: 31 digits, 33 digits, 32 characters with a non-hex letter, and 32 characters with
    // a space inside.
    const char *badKeys[] = {"2b7e151628aed2a6abf7158809cf4f3", "2b7e151628aed2a6abf7158809cf4f3cc",
                             "2b7e151628aed2a6abf7158809cf4f3g", "2b7e151628aed2a6 bf7158809cf4f3c"};
    for (const char *k : badKeys) {
        SCOPED_TRACE(k);
        EXPECT_EQ(aes.encrypt(QByteArrayView(k), plain, out), AES128_BAD_KEY);
        EXPECT_EQ(out, std::vector<uint8_t>(16, 0x77));
    }
    // Upper-case digits spell the same key.
    EXPECT_EQ(aes.encrypt(QByteArrayView("2B7E151628AED2A6ABF7158809CF4F3C"), plain, out), 16);
    EXPECT_EQ(out, Hex(kFips[0].cipher));

    // The key is good here; 16 bytes in against 32 out is refused rather than filled in part.
    std::vector<uint8_t> longer(32, 0);
    EXPECT_EQ(aes.encrypt(QByteArrayView(kFips[0].key), plain, longer), AES128_BAD_BUFFERS);
}

TEST(Aes128, OverlappingBuffersAtAnOffsetAreHandled)
{
    TAes128Cipher aes;
    std::vector<uint8_t> buf(48, 0);
    const auto plain = Hex(kFips[0].plain);
    std::copy(plain.begin(), plain.end(), buf.begin());
    std::copy(plain.begin(), plain.end(), buf.begin() + 16);
    // Input bytes 0-31, output bytes 8-39: the output overwrites input not yet read.
    std::span<const uint8_t> in(buf.data(), 32);
    std::span<uint8_t> out(buf.data() + 8, 32);
    ASSERT_EQ(aes.encrypt(QByteArrayView(kFips[0].key), in, out), 32);
    const auto c = Hex(kFips[0].cipher);
    EXPECT_TRUE(std::equal(c.begin(), c.end(), buf.begin() + 8));
    // The second plain block lies at 16-31 and the first cipher block goes to 8-23. A cipher that
    // wrote before reading on would encipher damaged input, and this comparison would fail.
    EXPECT_TRUE(std::equal(c.begin(), c.end(), buf.begin() + 24));
}
