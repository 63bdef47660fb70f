// AES-128 block cipher (FIPS-197) in ECB mode, block by block, over OpenSSL's libcrypto.
//
// The packet security (radio/PacketSecurity.h) builds a key and calls encrypt/decrypt on
// buffers whose whole 16-byte blocks are enciphered independently; bytes after the last whole
// block are never touched. The cipher is the standard algorithm; only the interface is ours:
// the key is given as text of 32 hexadecimal digits (two per key byte, first byte first) or as
// the 16 key bytes.
//
// One object keeps an OpenSSL context between calls, so calls on one object must not overlap
// (the radio road uses it from one thread). Errors are negative results; nothing throws.
#pragma once

#include <QByteArrayView>

#include <array>
#include <cstdint>
#include <span>

using TAesKey = std::array<uint8_t, 16>;

// Results of the cipher operations (non-negative: number of bytes processed).
constexpr int AES128_BAD_KEY = -1;       // key text is not 32 hexadecimal digits
constexpr int AES128_BAD_BUFFERS = -2;   // input and output differ in length
constexpr int AES128_LIBRARY_ERROR = -3; // libcrypto refused the operation

class TAes128Cipher {
public:
    TAes128Cipher();
    ~TAes128Cipher();
    TAes128Cipher(const TAes128Cipher &) = delete;
    TAes128Cipher &operator=(const TAes128Cipher &) = delete;

    // Enciphers every whole 16-byte block of input into output at the same offset and returns
    // the number of bytes enciphered (a multiple of 16; 0 for a buffer shorter than a block).
    // Input and output must have the same length and may be the same buffer. The key text is
    // 32 hex digits; upper-case digits are accepted as well, anything else gives
    // AES128_BAD_KEY and leaves output as it is.
    int encrypt(QByteArrayView keyText, std::span<const uint8_t> input, std::span<uint8_t> output);
    int decrypt(QByteArrayView keyText, std::span<const uint8_t> input, std::span<uint8_t> output);

    // The same with the 16 key bytes.
    int encrypt(const TAesKey &key, std::span<const uint8_t> input, std::span<uint8_t> output);
    int decrypt(const TAesKey &key, std::span<const uint8_t> input, std::span<uint8_t> output);

    // Key text to key bytes; false when the text is not 32 hex digits.
    static bool KeyFromText(QByteArrayView keyText, TAesKey &key);

private:
    int run(bool encipher, const TAesKey &key, std::span<const uint8_t> input, std::span<uint8_t> output);

    struct Impl;
    Impl *d;
};
