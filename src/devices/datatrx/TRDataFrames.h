// The frames of the data transceiver's messages as the user reads and types them: the hex
// rendering (bytes as hex pairs, macros as their characters), the escaped text rendering, the
// "%" macros that the device expands when it sends (or matches when it receives), and the sample
// frames the message pages offer. The program never expands a macro itself: it keeps the macro's
// characters as frame bytes.
//
// Macro: "%" [width] ["." param1] [";" param2] [":" index] conversion. "%%" is a literal percent.
#pragma once

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <pugixml.hpp>
#include <vector>

class TZRF8CfgRecord;

// One macro's fields; Conversion is the character code, 0 when the macro has none.
struct TTrDataMakro {
    int32_t Width = 0;
    int32_t Param1 = 0;
    int32_t Param2 = 0;
    int32_t Index = 0; // the variable whose value the macro stands for; 0 the default
    int32_t Conversion = 0;
    bool operator==(const TTrDataMakro &) const = default;
};

// The canonical text of a macro: "%", the width, "." param1, ";" param2, ":" index (each only when
// not 0), then the conversion character. Empty when the conversion is 0 (nothing to write).
QByteArray TrDataBuildMakro(const TTrDataMakro &m);
// Reads the macro at the start of text (which begins with "%") into m and returns the characters
// it takes, the conversion character included; the whole text when no conversion character comes
// (m.Conversion is then 0), 0 when text does not begin with "%". Separators may come in any order;
// a number that does not read as one (as "1-2") is 0.
int32_t TrDataParseMakro(const QByteArray &text, TTrDataMakro &m);

// The hex rendering of a frame: bytes outside macros as two upper-case hex digits and a blank,
// each macro as its characters and a blank ("%%" as "%% ").
QString TrDataFrameToHex(const QByteArray &frame);
// The frame read back from its hex rendering: hex pairs (upper case; "X" keeps the byte the
// frame had at that position, 0 beyond it), macros as their characters, anything else skipped;
// at most TrDataMaxFrameBytes.
QByteArray TrDataHexToFrame(const QString &text, const QByteArray &previous);
// What that reading leaves out of a typed hex text besides blanks: each character outside a
// macro that is no hex digit (a lower-case "a"-"f" included) and a digit left without its pair,
// in the order typed; empty when every character counted. Without macros ("%" is no macro then)
// the digits pair up across whatever stands between them, as a direct frame's hex is read.
QString TrDataHexSkipped(const QString &text, bool macros = true);
// The line that tells what a hex field left out: the language text with the characters, empty
// when nothing was.
QString TrDataHexSkippedText(const pugi::xml_document *doc, const QString &skipped);
// The escaped text rendering: every byte as its character (a zero byte as "_"), escaped.
QString TrDataFrameToText(const QByteArray &frame);
// The frame read back from its text rendering (escapes undone), at most TrDataMaxFrameBytes.
QByteArray TrDataTextToFrame(const QString &text);

// ---- sample frames ----

// An entry of a sample list: its id and its text (caption, 36 blanks, "#WD:", header and data
// as "#" and hex pairs).
struct TTrDataFrameTemplate {
    int32_t Id = 0;
    QString Text;
};
using TTrDataFrameTemplateList = std::vector<TTrDataFrameTemplate>;

// Adds the entry id (or replaces the one with that id) and returns its position. data and header
// are "#" and hex pairs, or 8-bit text that is converted to that; empty means none.
int32_t TrDataAddFrameTemplate(TTrDataFrameTemplateList &list, int32_t id, const QString &caption, const QString &data,
                               const QString &header = {});
// Writes entry id's header and data into the message record and returns the record's length;
// -1 without a record, without the entry or when its text is not a sample's.
int32_t TrDataApplyFrameTemplate(const TTrDataFrameTemplateList &list, int32_t id, TZRF8CfgRecord *rec);
// The sample list of the transmit (all samples) or receive messages (no sample command frames).
TTrDataFrameTemplateList TrDataFrameTemplates(const pugi::xml_document *doc, bool transmit);
