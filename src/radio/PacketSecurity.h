// Packet security and device passwords.
//
// A device password reaches the radio as 6 password bytes (six zero bytes: no password, and a
// command whose first password byte is 0 goes unencrypted). This unit turns the text forms in
// which a password is typed or stored into those bytes and back, builds the two AES-128 keys
// (the system key shared by the whole radio system and a session key per device and password)
// and wraps the cipher in the block encryption the telegrams use: each 16-byte block is XORed
// with a whitening table before encryption and after decryption, and a range that is not a
// multiple of 16 ends with a block that overlaps its predecessor.
//
// The secret constants (system key, session-key tail, whitening table, scrambler and letter
// constants) come from the key file (radio/RadioKeys.h). Whatever needs one of them and does
// not find it returns RADIO_NO_KEY; nothing falls back to a built-in value.
//
// Password text forms (PassTextForm):
//   -1     empty text
//   0-15   tagged text: at least 4 characters, "|" as 1st, 3rd and last character; the form
//          is the low 4 bits of the 2nd character. Used tags: 0 (the 6 bytes as hex digits,
//          "|0|A1B2C3D4E5F6|"), 1 (the bytes in the scrambled letter coding) and 9 (a whole
//          password text of up to 100 UTF-7 bytes in the scrambled letter coding).
//   10     exactly 12 hex digits: the 6 bytes written out
//   11     only hex digits, another length (treated as plain text)
//   12     plain text (some character is not a hex digit)
//   20     plain text with a character above 126
// A tagged text whose tag is 10-15 gets the same number as an untagged form; the functions
// below tell the two apart by the text's shape, so such a text is never read as 12 hex
// digits or plain text but as an unused tag.
//
// The current key (SetSystemKey / SetSessionKey, used by EncryptBlocks / DecryptBlocks) is one
// value per thread, like the cipher object behind it: the radio road uses it on the window
// thread, and a worker decoding a project's message log has its own.
#pragma once

#include <QString>

#include <array>
#include <cstdint>
#include <span>

using TPassBytes = std::array<uint8_t, 6>;

// Form of a password text (table above).
int PassTextForm(const QString &text);
// True for the tagged shape: at least 4 characters with "|" as 1st, 3rd and last character.
bool IsTaggedPassText(const QString &text);

// The 6 password bytes of a text; returns the first password byte (0-255), -1 for a tagged
// text with an unused tag (bytes all zero), or RADIO_NO_KEY when the form needs a key-file
// constant that is not loaded (bytes all zero: the caller must not treat that as "no
// password"). Empty text: six zero bytes. Tag 0 and 12 hex digits: the bytes the digits spell.
// Tag 1: the decoded bytes. Tag 9: the decoded UTF-7 text, converted again. Plain text (forms
// 11, 12, 20): the low bytes of the first 6 characters, mixed by PassBytesScramble.
int PassDataFromText(const QString &text, TPassBytes &bytes);

// Mixes the low bytes of a plain password in place (count = how many bytes are real). When
// count > 0 and the first byte is not zero, for j = 0..5 bytes at or beyond count become 0,
// x := byte j + (mixed byte j-1, or the key file's start byte for j = 0) mod 256, byte j ^= x;
// otherwise all six bytes become 0. Returns 0, or RADIO_NO_KEY (bytes all zero).
int PassBytesScramble(TPassBytes &bytes, int count);

// Reads a password text in a given form into at most max bytes (the rest of the max bytes are
// zeroed) and returns the number of bytes read. Tagged texts are read without their head and
// last character. Forms 0, 10, 11, 102: hex pairs (stops at the first bad pair); 12, 20, 101:
// the low byte of each character; 103: the text in the ANSI code page in force (setting
// AnsiCodePage); 120: each character as two bytes, high first; 1000 and above: the text in
// that code page (1250-1258, 65000 UTF-7, 65001 UTF-8; another number reads as the low byte
// of each character); 1 and 9: the
// scrambled letter coding (RADIO_NO_KEY without its constants; 0 for a text that is not a
// valid coding); any other form: the low byte of each character.
int PassTextToBytes(int form, const QString &text, uint8_t *bytes, int max);

// Writes bytes as a password text of a form: 0: "|0|" + hex pairs + "|"; 1 and 9: the
// scrambled letter coding ("|1|…|" / "|9|…|", random each time; RADIO_NO_KEY without its
// constants); 2-8: empty; 10, 11, 102: hex pairs; 12, 20, 101: one character per byte;
// 103: ANSI text (code page in force); 120: byte pairs as characters, high byte first; 1000
// and above: the text in that code page (one it cannot convert: 1250); any other form: code
// page 1250. Returns the text's length or
// RADIO_NO_KEY (text empty).
int PassBytesToText(int form, const uint8_t *bytes, int count, QString &text);

// Text of a password for storage. Empty and tagged texts stay as they are; otherwise the 6
// password bytes are written as form 0 or 1 (tagged) or 10 (12 hex digits), or for form 9 the
// whole text (UTF-7, at most 100 bytes) in the scrambled form 9; other forms leave the text.
// Returns 0, or RADIO_NO_KEY with result set to the text unchanged.
int NormalizePassText(const QString &text, int form, QString &result);

// The current key := the system key / the session key (CFGI byte, device ID high, middle,
// low, the 6 password bytes, the key file's 6-byte tail). Return 0 or RADIO_NO_KEY (then no
// key is current, so a following EncryptBlocks fails instead of using a stale key).
int SetSystemKey();
int SetSessionKey(uint8_t cfgi, uint32_t deviceID, const TPassBytes &bytes);
int SetSessionKeyByPass(uint8_t cfgi, uint32_t deviceID, const QString &passText);
// Forgets the current key (and wipes it).
void ClearCurrentKey();

// Results of the block operations besides RADIO_NO_KEY.
constexpr int PACKSEC_BAD_RANGE = -1; // first..last is outside the buffer or shorter than 16 bytes

// Encrypts / decrypts the bytes first..last of buffer in place with the current key, whitened
// and in overlapping 16-byte blocks; returns the number of bytes m = last - first + 1.
int EncryptBlocks(std::span<uint8_t> buffer, int first, int last);
int DecryptBlocks(std::span<uint8_t> buffer, int first, int last);
