// The message editor's state without a window: shadows of one transmit or receive message record
// (its header bytes, frame and disabled flag, the receive filter), the frame's two renderings, the
// lists the editor offers, and the macro panel's rules: which macro the caret stands in, which
// widths and parameters its conversion takes, and how choosing one rewrites the macro. Nothing
// reaches the record before Apply.
#pragma once

#include "devices/datatrx/TRDataFrames.h"
#include "devices/datatrx/TRDataRecords.h"
#include "devices/datatrx/TRDataTxConfig.h"

#include <QByteArray>
#include <QString>
#include <array>
#include <cstdint>
#include <vector>

class TZRF8CfgRecList;
class TZRF8CfgRecord;

class TTrDataMsgEditModel {
public:
    // records: the chain the record belongs to (variable names for the macros, transmit messages
    // for the receive filter).
    TTrDataMsgEditModel(TZRF8CfgRecord &rec, const TZRF8CfgRecList &records, const TTrDataLimits &limits,
                        const pugi::xml_document *doc);

    std::array<uint8_t, 16> ShadowHeader{};
    QByteArray ShadowData;
    bool ShadowDisabled = false;
    bool MsgTypeTx = true;
    QString Note;
    // The receive filter: "if" answers to transmit message RxIndex[0] or RxIndex[1] (0 none).
    bool RxFilterIf = false;
    std::array<int32_t, 2> RxIndex{};

    int32_t RecIndex() const;
    const pugi::xml_document *Doc() const { return doc_; }
    QString Caption() const;

    QString HexText() const { return TrDataFrameToHex(ShadowData); }
    QString EscText() const { return TrDataFrameToText(ShadowData); }
    // A frame with a zero byte cannot be typed as text: only the hex field edits it.
    bool TextEditable() const { return !ShadowData.contains('\0'); }
    // Takes the hex field; HexSkipped then holds what it left out (TrDataHexSkipped), so the
    // editor can say so instead of dropping typed characters without a word.
    void TakeHexText(const QString &text);
    QString HexSkipped;
    // The line the editor shows under the hex field: empty when nothing was left out.
    QString HexSkippedText() const;
    // Ignored while the text cannot stand for the frame.
    void TakeEscText(const QString &text);

    std::vector<TTrDataTxItem> ValueIndexItems() const; // 0 default, then 1..MaxVar
    std::vector<TTrDataTxItem> RxIndexItems() const;    // 0 none, then 1..MaxTxMsg

    // Writes the shadows into the record.
    void Apply();

    // ---- the macro panel ----

    enum TMakroList { ListConversion, ListIndex, ListParam, ListWidth };
    struct TMakroAt {
        bool Found = false;
        int32_t Start = 0;  // position of its "%"
        int32_t Length = 0; // characters the reader took
        TTrDataMakro M;
    };
    // The macro the caret (characters before it) stands in or just after.
    static TMakroAt MakroAtCaret(const QString &text, int32_t caret);
    // Rewrites the macro at the caret with one field chosen from a list; the caret goes to the
    // macro's start. False (text unchanged) without a macro or when the result would be empty.
    static bool RewriteMakro(QString &text, int32_t &caret, TMakroList list, int32_t value);

    // The lists of the panel for a macro: entries and whether the list is shown. A value the
    // lists lack is added so that it stays visible as read.
    std::vector<TTrDataTxItem> ConversionItems(int32_t conversion = 0) const;
    std::vector<TTrDataTxItem> WidthItems(const TTrDataMakro &m) const;
    std::vector<TTrDataTxItem> ParamItems(const TTrDataMakro &m) const;
    QString WidthLabel(const TTrDataMakro &m) const;
    QString ParamLabel(const TTrDataMakro &m) const;
    static bool WidthShown(const TTrDataMakro &m);
    static bool ParamShown(const TTrDataMakro &m);
    static bool IndexShown(const TTrDataMakro &m);

private:
    TZRF8CfgRecord &rec_;
    const TZRF8CfgRecList &records_;
    TTrDataLimits limits_;
    const pugi::xml_document *doc_;
};
