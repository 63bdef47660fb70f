/*
 * Converts serial frames between raw bytes, a hex text with readable macros and an escaped text,
 * and keeps a list of sample frames that can be copied into a configuration record. A macro starts
 * with "%", carries optional numbers and ends at its conversion character; outside macros the hex
 * form shows each byte as a pair. A sample travels as one string, caption first and then "#WD:"
 * with header and data in hex, which TrDataAddFrameTemplate writes and TrDataApplyFrameTemplate
 * takes apart again.
 */
#include "devices/datatrx/TRDataFrames.h"

#include "base/Codings.h"
#include "base/LanguageTexts.h"
#include "devconfig/CfgRecord.h"
#include "devices/datatrx/TRDataRecords.h"

#include <QStringList>

#include <algorithm>

namespace {

// Characters that continue a macro in the hex rendering (the comma among them: the byte scanner
// keeps it inside, the macro reader takes it as the conversion).
bool IsBodyChar(char c) { return IsFormatSpecChar(c); }

// The number of one run of a macro: digits that may hold "-"; 0 when it is no number.
int32_t RunValue(const QByteArray &run)
{
    bool ok = false;
    // A run such as "1-2" or a lone "-" fails to parse and counts as 0.
    const int32_t v = run.toInt(&ok);
    return ok ? v : 0;
}

QString HexOfText(const QString &text)
{
    // A leading "#" means the text is already hex and is kept as it stands; "AB" becomes "#4142".
    // Empty text still gives "#", which the template reader needs as a separator.
    if (text.startsWith(QLatin1Char('#')))
        return text;
    return QLatin1Char('#') + QString::fromLatin1(AnsiBytesToHex(StrToAnsi(text)));
}

// Hex pairs of text; a pair that is not hex gives 0, an odd last digit is dropped.
std::vector<uint8_t> PairsOf(const QByteArray &text)
{
    std::vector<uint8_t> r;
    for (int32_t i = 0; i + 1 < int32_t(text.size()); i += 2) {
        uint8_t b = 0;
        if (!AnsiHexPairAt(text, b, i + 1))
            b = 0;
        r.push_back(b);
    }
    return r;
}

constexpr int32_t kCaptionGap = 36;
// Counted in hex digits, so at most 125 data bytes.
constexpr int32_t kMaxTemplateHex = 250;

} // namespace

// A field of 0 is left out, and TrDataParseMakro reads a missing field back as 0. Width 4, index
// 12 and conversion 'u' give "%4:12u".
QByteArray TrDataBuildMakro(const TTrDataMakro &m)
{
    if (m.Conversion == 0)
        return {};
    QByteArray r("%");
    if (m.Width != 0)
        r += QByteArray::number(m.Width);
    if (m.Param1 != 0)
        r += '.' + QByteArray::number(m.Param1);
    if (m.Param2 != 0)
        r += ';' + QByteArray::number(m.Param2);
    if (m.Index != 0)
        r += ':' + QByteArray::number(m.Index);
    r += char(uint8_t(m.Conversion));
    return r;
}

// Returns how many bytes the macro takes, 0 when the text does not start with "%". "%5.2;1:12d"
// sets width 5, parameters 2 and 1, index 12 and conversion 'd', and returns 10. If the text ends
// before a conversion, Conversion stays 0 and the whole length is returned.
int32_t TrDataParseMakro(const QByteArray &text, TTrDataMakro &m)
{
    m = TTrDataMakro{};
    if (!text.startsWith('%'))
        return 0;
    int32_t *field = &m.Width;
    QByteArray run;
    auto take = [&] {
        *field = RunValue(run);
        run.clear();
    };
    for (int32_t i = 1; i < int32_t(text.size()); ++i) {
        const char c = text[i];
        if ((c >= '0' && c <= '9') || c == '-') {
            run += c;
            continue;
        }
        if (c == '.' || c == ';' || c == ':') {
            // The number read so far belongs to the field before the separator, so it is stored
            // before the target changes.
            if (!run.isEmpty())
                take();
            field = c == '.' ? &m.Param1 : c == ';' ? &m.Param2 : &m.Index;
            continue;
        }
        if (!run.isEmpty())
            take();
        m.Conversion = uint8_t(c);
        return i + 1;
    }
    if (!run.isEmpty())
        take();
    return int32_t(text.size());
}

QString TrDataFrameToHex(const QByteArray &frame)
{
    QByteArray r;
    bool inMakro = false;
    for (char c : frame) {
        if (c == '%') {
            // A "%" inside a macro is its conversion and closes it: the bytes 41, "%", "%", 0D
            // become "41 %% 0D ".
            r += inMakro ? "% " : "%";
            inMakro = !inMakro;
        } else if (inMakro) {
            r += c;
            if (!IsBodyChar(c)) {
                r += ' ';
                inMakro = false;
            }
        } else {
            r += AnsiByteToHex(uint8_t(c)) + ' ';
        }
    }
    return AnsiToStr(r);
}

QByteArray TrDataHexToFrame(const QString &text, const QByteArray &previous)
{
    uint8_t buf[TrDataMaxFrameBytes] = {};
    // A position that the scanner counts but does not write keeps the previous frame's byte, or 0
    // beyond its end.
    std::copy_n(previous.constData(), std::min<qsizetype>(previous.size(), TrDataMaxFrameBytes), buf);
    const int32_t n = HexTextToBytes(StrToAnsi(text), buf, true, TrDataMaxFrameBytes);
    return QByteArray(reinterpret_cast<const char *>(buf), std::max(0, n));
}

// Spaces do not break a pair, so "1 2" is one byte. "AB zz 4" gives "zz4": the letters, then the
// digit left without a partner. Lower-case a to f are not counted as digits and are reported too.
QString TrDataHexSkipped(const QString &text, bool macros)
{
    // The same walk as the hex reading of a frame, keeping what it drops.
    const auto counted = [](QChar c) {
        return (c >= QLatin1Char('0') && c <= QLatin1Char('9')) || (c >= QLatin1Char('A') && c <= QLatin1Char('F')) ||
               c == QLatin1Char('X') || c == QLatin1Char('x');
    };
    QString skipped;
    bool makro = false;
    QChar pending;
    bool havePending = false;
    for (QChar c : text) {
        if (macros && c == QLatin1Char('%')) {
            // A half pair is not carried across a macro, so the digit waiting before "%" is lost
            // and reported.
            if (havePending)
                skipped += pending;
            makro = !makro;
            havePending = false;
        } else if (makro) {
            if (c.unicode() > 0xFF || !IsFormatSpecChar(char(c.unicode())))
                makro = false;
        } else if (counted(c)) {
            pending = c;
            havePending = !havePending;
        } else if (!c.isSpace()) {
            skipped += c;
        }
    }
    if (havePending)
        skipped += pending;
    return skipped;
}

QString TrDataHexSkippedText(const pugi::xml_document *doc, const QString &skipped)
{
    if (skipped.isEmpty())
        return {};
    QStringList shown;
    for (QChar c : skipped)
        shown << QString(c);
    return LngText(doc, QStringLiteral("TRDATA/ObjData/Msgs/HexSkipped"))
        .replace(QStringLiteral("%s"), shown.join(QLatin1Char(' ')));
}

QString TrDataFrameToText(const QByteArray &frame)
{
    QByteArray b = frame;
    // A zero byte is shown as "_", so text read back through TrDataTextToFrame has 5F in its
    // place.
    b.replace('\0', '_');
    return AnsiToStr(EscapeCStr(b, 254));
}

// The cut comes after unescaping, so an escape sequence counts as the bytes it stands for.
QByteArray TrDataTextToFrame(const QString &text) { return UnescapeCStr(StrToAnsi(text)).left(TrDataMaxFrameBytes); }

int32_t TrDataAddFrameTemplate(TTrDataFrameTemplateList &list, int32_t id, const QString &caption, const QString &data,
                               const QString &header)
{
    TTrDataFrameTemplate entry{id, caption + QString(kCaptionGap, QLatin1Char(' ')) + QStringLiteral("#WD:") +
                                       HexOfText(header) + HexOfText(data)};
    // Ids stay unique: an entry with a known id replaces the old one in its place, and the index
    // returned is the position in the list.
    for (size_t i = 0; i < list.size(); ++i)
        if (list[i].Id == id) {
            list[i] = std::move(entry);
            return int32_t(i);
        }
    list.push_back(std::move(entry));
    return int32_t(list.size() - 1);
}

int32_t TrDataApplyFrameTemplate(const TTrDataFrameTemplateList &list, int32_t id, TZRF8CfgRecord *rec)
{
    if (!rec)
        return -1;
    const auto it = std::find_if(list.begin(), list.end(), [id](const TTrDataFrameTemplate &t) { return t.Id == id; });
    if (it == list.end())
        return -1;
    const QByteArray text = it->Text.toLatin1();
    // The first "#WD:" is taken as the start of the data, so a caption must not contain it.
    const qsizetype wd = text.indexOf("#WD:");
    if (wd < 0)
        return -1;
    // "#WD:" and the "#" that opens the header.
    const QByteArray rest = text.mid(wd + 5);
    // This "#" separates header from data. Text samples were turned into hex, so a "#" within one
    // is stored as 23 and cannot be mistaken for it.
    const qsizetype sep = rest.indexOf('#');
    if (sep < 0)
        return -1;
    std::vector<uint8_t> header = PairsOf(rest.left(sep));
    const std::vector<uint8_t> data = PairsOf(rest.mid(sep + 1).left(kMaxTemplateHex));
    header.resize(std::min<size_t>(header.size(), 14));
    // The length set is one more than the number of header bytes copied: 0 bytes give 1, the
    // maximum of 14 gives 15.
    rec->SetHeaderLen(1 + int32_t(header.size()));
    for (size_t i = 0; i < header.size(); ++i)
        rec->SetHeaderData(int32_t(i), header[i]);
    rec->WriteData(data.data(), int32_t(data.size()));
    // Read back from the record after writing: no header bytes and 6 data bytes come to 1 + 1 + 6
    // = 8.
    return rec->GetHeaderLen() + 1 + rec->GetDataLen();
}

TTrDataFrameTemplateList TrDataFrameTemplates(const pugi::xml_document *doc, bool transmit)
{
    TTrDataFrameTemplateList list;
    TrDataAddFrameTemplate(list, 0, LngText(doc, QStringLiteral("ObjData/Msgs/AddTempNone")), {});
    TrDataAddFrameTemplate(list, 1, QStringLiteral("Hello World!"), QStringLiteral("Hello World!"));
    TrDataAddFrameTemplate(list, 2, QStringLiteral("(CZ)"),
                           QString::fromUtf8("(CZ)Příliš žluťoučký kůň úpěl ďábelské ódy."));
    if (!transmit)
        return list;
    const struct {
        int32_t id;
        const char *caption;
        const char *data;
    } samples[] = {
        {10001, "- NEC", "#039400000097"},
        {10002, "- SONY", "#A90113010000139A"},
        {10003, "- HITACHI", "#BEEF030600C2FF020090100000"},
        {10004, "- EPSON", "LAMP?\r\n"},
        {10005, "- PANASONIC", "#0241445A5A3B5124313A3103"},
        {10006, "- CANON", "GET=LAMPCOUNTER\r"},
        {10007, "- BENQ", "\r*Itim=?#\r"},
        {10008, "- OPTOMA", "#7E303031303820320D"},
        {10009, "- VIVITEK", "#7E714C0D"},
    };
    // Samples beginning with "#" are stored as the hex they hold; the others are encoded from
    // their characters, line ends included.
    for (const auto &s : samples)
        TrDataAddFrameTemplate(list, s.id, QString::fromLatin1(s.caption), QString::fromLatin1(s.data));
    return list;
}
