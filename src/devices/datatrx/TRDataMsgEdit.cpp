/*
 * Copies a message record into shadow fields, lets the hex or the text field replace the shadow
 * frame, and writes the shadows back in Apply. Both renderings come from ShadowData, so after one
 * field is taken the other has to be read again to match. The macro panel works on a field's text
 * instead: MakroAtCaret finds and parses a macro, the item lists offer values for it, and
 * RewriteMakro puts the changed macro back. That text reaches the frame through one of the Take
 * methods.
 */
#include "devices/datatrx/TRDataMsgEdit.h"

#include "base/Codings.h"
#include "base/LanguageTexts.h"
#include "devconfig/CfgRecord.h"
#include "devices/datatrx/TRDataValues.h"

#include <algorithm>
#include <cstring>

namespace {

// The macro reader is handed at most this many characters from the "%", so a stray "%" in a long
// text is not parsed to the text's end.
constexpr int32_t kMaxMakroText = 100;
// Conversions in the order the list offers them; the last two only match incoming frames.
constexpr char kTxConversions[] = "%diuxXbmfFsc";
constexpr char kRxOnlyConversions[] = "?*";

// The range test comes first: strchr would find the terminating zero for 0, and a code such as 356
// would be cut to 100 and pass as "d".
bool OneOf(int32_t c, const char *set) { return c > 0 && c < 256 && std::strchr(set, char(c)) != nullptr; }

QString MakroPath(int32_t conversion) { return QStringLiteral("ObjData/Msgs/MakroType") + QString::number(conversion); }

void AddMissing(std::vector<TTrDataTxItem> &items, int32_t value, const QString &text)
{
    if (std::none_of(items.begin(), items.end(), [value](const TTrDataTxItem &i) { return i.second == value; }))
        items.emplace_back(text, value);
}

} // namespace

TTrDataMsgEditModel::TTrDataMsgEditModel(TZRF8CfgRecord &rec, const TZRF8CfgRecList &records,
                                         const TTrDataLimits &limits, const pugi::xml_document *doc)
    : rec_(rec), records_(records), limits_(limits), doc_(doc)
{
    for (int32_t i = 0; i < int32_t(ShadowHeader.size()); ++i)
        ShadowHeader[size_t(i)] = uint8_t(rec.GetHeaderData(i, 0));
    const int32_t n = rec.GetDataLen();
    ShadowData.resize(n);
    for (int32_t i = 0; i < n; ++i)
        ShadowData[i] = char(rec.GetData(i, 0));
    ShadowDisabled = rec.IsDisabled();
    MsgTypeTx = rec.GetRecType() == TrDataRecType::TxMsg;
    Note = rec.Note;
    RxIndex = {ShadowHeader[0], ShadowHeader[1]};
    // The record has no separate flag for the filter here: it counts as on when one of the two
    // header bytes is not 0.
    RxFilterIf = !MsgTypeTx && (RxIndex[0] != 0 || RxIndex[1] != 0);
}

int32_t TTrDataMsgEditModel::RecIndex() const { return rec_.Index; }

QString TTrDataMsgEditModel::Caption() const
{
    QString t =
        LngText(doc_, MsgTypeTx ? QStringLiteral("ObjData/Msgs/TxMsgNo") : QStringLiteral("ObjData/Msgs/RxMsgNo"));
    // Without a "%" in the language text one is added, so that indexOf below finds a place:
    // "Message" becomes "Message 3" for record 3.
    if (!t.contains(QLatin1Char('%')))
        t += QStringLiteral(" %");
    return t.replace(t.indexOf(QLatin1Char('%')), 1, QString::number(rec_.Index));
}

void TTrDataMsgEditModel::TakeHexText(const QString &text)
{
    // The present frame goes in as the previous one, which lets an "X" keep the byte at its
    // position.
    ShadowData = TrDataHexToFrame(text, ShadowData);
    HexSkipped = TrDataHexSkipped(text);
}

QString TTrDataMsgEditModel::HexSkippedText() const { return TrDataHexSkippedText(doc_, HexSkipped); }

void TTrDataMsgEditModel::TakeEscText(const QString &text)
{
    if (TextEditable()) {
        ShadowData = TrDataTextToFrame(text);
        HexSkipped.clear();
    }
}

std::vector<TTrDataTxItem> TTrDataMsgEditModel::ValueIndexItems() const
{
    std::vector<TTrDataTxItem> items;
    for (int32_t n = 0; n <= limits_.MaxVar; ++n)
        items.emplace_back(TrDataRecordRefText(doc_, records_, n, 2), n);
    return items;
}

std::vector<TTrDataTxItem> TTrDataMsgEditModel::RxIndexItems() const
{
    std::vector<TTrDataTxItem> items{{LngText(doc_, QStringLiteral("ObjData/Msgs/RxFilterIndexNone")), 0}};
    for (int32_t n = 1; n <= limits_.MaxTxMsg; ++n)
        items.emplace_back(TrDataTxMsgText(doc_, records_, n), n);
    return items;
}

void TTrDataMsgEditModel::Apply()
{
    rec_.Note = Note;
    rec_.SetRecDisable(ShadowDisabled ? 1 : 0);
    // A receive message keeps its filter in header bytes 0 and 1. With the filter off both become
    // 0, although RxIndex still holds the numbers chosen. A transmit message's header goes back as
    // it stands in the shadow.
    if (!MsgTypeTx) {
        ShadowHeader[0] = uint8_t(RxFilterIf ? RxIndex[0] : 0);
        ShadowHeader[1] = uint8_t(RxFilterIf ? RxIndex[1] : 0);
    }
    TrDataSetMsgHeader(rec_, std::vector<uint8_t>(ShadowHeader.begin(), ShadowHeader.end()));
    rec_.WriteData(reinterpret_cast<const uint8_t *>(ShadowData.constData()), int32_t(ShadowData.size()));
}

// ---- the macro panel ----

TTrDataMsgEditModel::TMakroAt TTrDataMsgEditModel::MakroAtCaret(const QString &text, int32_t caret)
{
    TMakroAt at;
    // Positions are counted in the 8-bit text, but RewriteMakro uses them on the QString, which
    // relies on one byte per character.
    const QByteArray s = StrToAnsi(text);
    const int32_t len = int32_t(s.size());
    int32_t p = std::clamp(caret, 0, len);
    // Just typed "%" or "%d": the macro is the one the caret has just left.
    if (p == len && len > 0 && s[len - 1] == '%')
        --p;
    else if (p == len && len >= 2 && s[len - 2] == '%')
        --p;
    if (p >= len)
        return at;
    // The character after the caret may be anything (the conversion); before it only the body of
    // a macro may stand back to its "%".
    int32_t start = FindFormatSpecStart(s, p) - 1;
    // When the search finds no macro around the caret, a "%" right behind the caret starts one,
    // unless it is the second half of "%%".
    if (start < 0 && s[p] == '%' && !(p >= 1 && s[p - 1] == '%'))
        start = p;
    if (start < 0)
        return at;
    at.Found = true;
    at.Start = start;
    at.Length = TrDataParseMakro(s.mid(start, kMaxMakroText), at.M);
    return at;
}

bool TTrDataMsgEditModel::RewriteMakro(QString &text, int32_t &caret, TMakroList list, int32_t value)
{
    const TMakroAt at = MakroAtCaret(text, caret);
    if (!at.Found)
        return false;
    TTrDataMakro m = at.M;
    switch (list) {
    case ListConversion:
        m.Conversion = value;
        break;
    case ListIndex:
        m.Index = value;
        break;
    case ListParam:
        m.Param1 = value;
        break;
    case ListWidth:
        m.Width = value;
        break;
    }
    const QByteArray made = TrDataBuildMakro(m);
    // Conversion 0, the "-" entry, builds an empty text, so choosing it leaves the macro in place.
    if (made.isEmpty())
        return false;
    // The length replaced is that of the macro as read, not as rebuilt: in "A%5.2fB" a width of 8
    // replaces the 5 characters from position 1 and gives "A%8.2fB".
    text.replace(at.Start, at.Length, AnsiToStr(made));
    caret = at.Start;
    return true;
}

std::vector<TTrDataTxItem> TTrDataMsgEditModel::ConversionItems(int32_t conversion) const
{
    std::vector<TTrDataTxItem> items{
        {LngTextDef(doc_, QStringLiteral("ObjData/Msgs/MakroTypeNone"), QStringLiteral("-")), 0}};
    QByteArray chars(kTxConversions);
    if (!MsgTypeTx)
        chars += kRxOnlyConversions;
    for (char c : chars)
        items.emplace_back(QString(QLatin1Char(c)) + QLatin1Char(' ') +
                               LngTextDef(doc_, MakroPath(uint8_t(c)), QString()),
                           uint8_t(c));
    if (conversion > 0)
        AddMissing(items, conversion,
                   QString(QLatin1Char('"')) + AnsiToStr(QByteArray(1, char(conversion))) + QStringLiteral("\" ???"));
    return items;
}

// The conversion decides the choices: 1 to 19, or 1, 2 and 4 for "m", and the default alone for
// the others. A width outside them, such as 25, is added as "25!".
std::vector<TTrDataTxItem> TTrDataMsgEditModel::WidthItems(const TTrDataMakro &m) const
{
    std::vector<TTrDataTxItem> items{{LngText(doc_, QStringLiteral("ObjData/Msgs/MakroDefault")), 0}};
    auto add = [&](int32_t n) { items.emplace_back(QStringLiteral(".%1 - %1").arg(n), n); };
    if (OneOf(m.Conversion, "*FXbdfisux"))
        for (int32_t n = 1; n <= 19; ++n)
            add(n);
    else if (m.Conversion == 'm')
        for (int32_t n : {1, 2, 4})
            add(n);
    AddMissing(items, m.Width, QString::number(m.Width) + QLatin1Char('!'));
    return items;
}

std::vector<TTrDataTxItem> TTrDataMsgEditModel::ParamItems(const TTrDataMakro &m) const
{
    std::vector<TTrDataTxItem> items{{LngText(doc_, QStringLiteral("ObjData/Msgs/MakroDefault")), 0}};
    if (m.Conversion == '*') {
        for (int32_t n = 1; n <= 10; ++n)
            items.emplace_back(QStringLiteral(".%1 - %1").arg(n), n);
    } else if (m.Conversion == 'F' || m.Conversion == 'f') {
        // The sample keeps "0." and n digits, so 3 shows "0.123".
        for (int32_t n = 1; n <= 8; ++n)
            items.emplace_back(QStringLiteral(".%1 - %1   (%2)").arg(n).arg(QStringLiteral("0.123456789").left(n + 2)),
                               n);
    } else if (m.Conversion == 'c') {
        // The language key is the character code with n behind it: 99 for "c" and then 1 gives
        // "MakroType991".
        for (int32_t n = 1; n <= 3; ++n)
            items.emplace_back(QStringLiteral(".%1 ").arg(n) + LngText(doc_, MakroPath('c') + QString::number(n)), n);
    }
    AddMissing(items, m.Param1, QStringLiteral(".%1 !!!").arg(m.Param1));
    return items;
}

QString TTrDataMsgEditModel::WidthLabel(const TTrDataMakro &m) const
{
    const QString t = LngTextDef(doc_, MakroPath(m.Conversion) + QStringLiteral("-w"), QString());
    return t.isEmpty() ? LngText(doc_, QStringLiteral("ObjData/Msgs/MakroTypeXX-w")) : t;
}

QString TTrDataMsgEditModel::ParamLabel(const TTrDataMakro &m) const
{
    if (m.Conversion == '*' || m.Conversion == 'F' || m.Conversion == 'f' || m.Conversion == 'c') {
        const int32_t code = m.Conversion == 'f' ? 'F' : m.Conversion;
        return LngText(doc_, MakroPath(code) + QStringLiteral("-p"));
    }
    return LngText(doc_, QStringLiteral("ObjData/Msgs/MakroTypeXX-p"));
}

// The set has to match the conversions WidthItems has entries for. A width already read shows the
// list for other conversions too, so that it can be seen and changed.
bool TTrDataMsgEditModel::WidthShown(const TTrDataMakro &m)
{
    return m.Width != 0 || OneOf(m.Conversion, "*FXbdfisuxm");
}
bool TTrDataMsgEditModel::ParamShown(const TTrDataMakro &m) { return m.Param1 != 0 || OneOf(m.Conversion, "*Ffc"); }
bool TTrDataMsgEditModel::IndexShown(const TTrDataMakro &m) { return m.Index > 0 || OneOf(m.Conversion, "FXbdfimsux"); }
