// The radio system's secret constants, read from a key file at start and kept in one place.
//
// The keys are not part of the program: the installer puts them into a text file of lines
// "name = hex" (blank lines, lines beginning with "#" or ";" and "[section]" lines are
// ignored; the hex digits may be grouped with blanks). The file is refused when its group or
// other users may read it. Every name may be left out; whatever needs a missing key then fails
// with RADIO_NO_KEY while the rest of the program works. Key values are never logged, shown or
// put into an error text: errors name only the line number.
//
// Names and sizes in bytes (two-byte values are read high byte first):
//   system_key 16, session_tail 6, whitening 16, hash_mask1 1, hash_mask2 1,
//   scramble_start 1, letter_const1 1, letter_const2 1, letter_offset 1, erase_guard 2,
//   project_pass_mask 2, project_pass_addend 2.
#pragma once

#include <QByteArrayView>
#include <QString>

#include <array>
#include <cstdint>
#include <span>

// Result of every operation that needs a key that was not loaded. The telegram codec uses the
// same number as its state "NOKEY!" so that the cause reaches the status line unchanged.
constexpr int RADIO_NO_KEY = -12;

// Results of loading a key file.
constexpr int RADIOKEYS_OK = 0;
constexpr int RADIOKEYS_NO_FILE = -1;        // the file does not exist
constexpr int RADIOKEYS_UNREADABLE = -2;     // it exists but cannot be read, or is not a plain file
constexpr int RADIOKEYS_OPEN_TO_OTHERS = -3; // group or other users may read it
constexpr int RADIOKEYS_MALFORMED = -4;      // a line is not "name = hex" with a known name and size

enum class TRadioKey {
    SystemKey,
    SessionTail,
    Whitening,
    HashMask1,
    HashMask2,
    ScrambleStart,
    LetterConst1,
    LetterConst2,
    LetterOffset,
    EraseGuard,
    ProjectPassMask,
    ProjectPassAddend,
};
constexpr int RADIO_KEY_COUNT = 12;

class TRadioKeys {
public:
    TRadioKeys() = default;
    TRadioKeys(const TRadioKeys &other) = default;
    TRadioKeys &operator=(const TRadioKeys &other) = default;
    ~TRadioKeys();

    // Reads a key file: refused (and nothing kept) when it is missing, unreadable, readable by
    // group or others, or malformed. On RADIOKEYS_MALFORMED, errorLine receives the 1-based
    // number of the first bad line.
    int LoadFromFile(const QString &path, int *errorLine = nullptr);

    // Parses key-file text (no permission check: for text that did not come from a file).
    int ParseText(QByteArrayView text, int *errorLine = nullptr);

    bool Has(TRadioKey key) const { return present_[idx(key)]; }
    bool IsEmpty() const;
    // The key's bytes, empty when it is not loaded.
    std::span<const uint8_t> Bytes(TRadioKey key) const;
    // One-byte keys: 0-255; two-byte keys: 0-65535 (longer keys: their first two bytes);
    // RADIO_NO_KEY when not loaded.
    int Value(TRadioKey key) const;

    // Wipes every value.
    void Clear();

    static const char *Name(TRadioKey key);
    static int Size(TRadioKey key);

private:
    static int idx(TRadioKey key) { return int(key); }
    std::array<std::array<uint8_t, 16>, RADIO_KEY_COUNT> values_{};
    std::array<bool, RADIO_KEY_COUNT> present_{};
};

// The key set in force for the whole program; empty until LoadRadioKeys succeeds.
const TRadioKeys &RadioKeys();
// Loads the key file into the set in force. On failure the set is emptied, so no stale key
// outlives a refused file.
int LoadRadioKeys(const QString &path, int *errorLine = nullptr);
// Installs a key set directly (tests, benchmarks).
void SetRadioKeys(const TRadioKeys &keys);
void ClearRadioKeys();

class TIniFile;

// File name of the key file in the data folder when the settings name none.
constexpr const char *RADIO_KEY_FILE_NAME = "radio.keys";
// The key file the settings name ([Security] KeyFile), else <data folder>/radio.keys.
QString RadioKeyFilePath(const TIniFile &ini);
// LoadRadioKeys on that file.
int LoadRadioKeysFromSettings(const TIniFile &ini, int *errorLine = nullptr);

// Language-file path of the message that explains a result code of this unit (a load result
// or RADIO_NO_KEY); empty for success.
QString RadioKeysResultTextPath(int code);
