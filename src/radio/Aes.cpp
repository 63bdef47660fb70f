/*
 * Runs AES-128 over whole 16-byte blocks through one reusable libcrypto context. The encrypt and
 * decrypt overloads all end in run(); those taking key text first turn it into bytes with
 * KeyFromText and wipe these afterwards. run() checks the lengths, copies overlapping input aside,
 * sets key and direction anew on each call, and returns the byte count or a negative code.
 */
#include "radio/Aes.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>

#include <cstring>
#include <vector>

struct TAes128Cipher::Impl {
    EVP_CIPHER_CTX *ctx = nullptr;
    EVP_CIPHER *cipher = nullptr; // fetched once: the lookup is the slow part of a call
};

TAes128Cipher::TAes128Cipher() : d(new Impl)
{
    d->ctx = EVP_CIPHER_CTX_new();
    // A failed creation or fetch leaves a null pointer, which run() later reports as
    // AES128_LIBRARY_ERROR.
    d->cipher = EVP_CIPHER_fetch(nullptr, "AES-128-ECB", nullptr);
}

TAes128Cipher::~TAes128Cipher()
{
    EVP_CIPHER_CTX_free(d->ctx); // also wipes the expanded key
    EVP_CIPHER_free(d->cipher);
    delete d;
}

static int HexNibble(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

bool TAes128Cipher::KeyFromText(QByteArrayView keyText, TAesKey &key)
{
    if (keyText.size() != 32)
        return false;
    // Built in a local so that a bad digit halfway leaves the caller's key unchanged.
    TAesKey k{};
    for (int i = 0; i < 16; ++i) {
        const int hi = HexNibble(keyText[2 * i]);
        const int lo = HexNibble(keyText[2 * i + 1]);
        if (hi < 0 || lo < 0)
            return false;
        // The digits "a3" give hi = 10 and lo = 3, so the byte is 0xA3.
        k[size_t(i)] = uint8_t(hi << 4 | lo);
    }
    key = k;
    // A plain fill of a dying local could be optimised away; this call is not.
    OPENSSL_cleanse(k.data(), k.size());
    return true;
}

int TAes128Cipher::encrypt(QByteArrayView keyText, std::span<const uint8_t> input, std::span<uint8_t> output)
{
    TAesKey key;
    if (!KeyFromText(keyText, key))
        return AES128_BAD_KEY;
    const int r = run(true, key, input, output);
    OPENSSL_cleanse(key.data(), key.size());
    return r;
}

int TAes128Cipher::decrypt(QByteArrayView keyText, std::span<const uint8_t> input, std::span<uint8_t> output)
{
    TAesKey key;
    if (!KeyFromText(keyText, key))
        return AES128_BAD_KEY;
    const int r = run(false, key, input, output);
    OPENSSL_cleanse(key.data(), key.size());
    return r;
}

int TAes128Cipher::encrypt(const TAesKey &key, std::span<const uint8_t> input, std::span<uint8_t> output)
{
    return run(true, key, input, output);
}

int TAes128Cipher::decrypt(const TAesKey &key, std::span<const uint8_t> input, std::span<uint8_t> output)
{
    return run(false, key, input, output);
}

int TAes128Cipher::run(bool encipher, const TAesKey &key, std::span<const uint8_t> input, std::span<uint8_t> output)
{
    if (input.size() != output.size())
        return AES128_BAD_BUFFERS;
    // Rounds down: 40 bytes give 32, and the last 8 are left alone.
    const size_t whole = input.size() / 16 * 16;
    if (whole == 0)
        return 0;
    if (!d->ctx || !d->cipher)
        return AES128_LIBRARY_ERROR;
    // The EVP update calls take the length as an int.
    if (whole > size_t(INT32_MAX) - 16)
        return AES128_BAD_BUFFERS;

    // libcrypto allows the same buffer in and out, not buffers that overlap at an offset.
    const uint8_t *src = input.data();
    std::vector<uint8_t> copy;
    const uint8_t *dst = output.data();
    if (src != dst && src < dst + whole && dst < src + whole) {
        copy.assign(src, src + whole);
        src = copy.data();
    }

    int ok = encipher ? EVP_EncryptInit_ex2(d->ctx, d->cipher, key.data(), nullptr, nullptr)
                      : EVP_DecryptInit_ex2(d->ctx, d->cipher, key.data(), nullptr, nullptr);
    // With padding on, decryption would hold back the last block until a final call, and outLen
    // would fall short of whole.
    if (ok == 1)
        ok = EVP_CIPHER_CTX_set_padding(d->ctx, 0);
    int outLen = 0;
    if (ok == 1)
        ok = encipher ? EVP_EncryptUpdate(d->ctx, output.data(), &outLen, src, int(whole))
                      : EVP_DecryptUpdate(d->ctx, output.data(), &outLen, src, int(whole));
    if (!copy.empty())
        OPENSSL_cleanse(copy.data(), copy.size());
    if (ok != 1 || size_t(outLen) != whole)
        return AES128_LIBRARY_ERROR;
    return int(whole);
}
