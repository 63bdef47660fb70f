// The data transceiver's message frames as the user types them and as projects and presets bring
// them: the "%" macros, the hex and the escaped text renderings and the sample entries. Input: a
// byte of which reading comes first, then the text (or frame). Besides not crashing: a macro's
// length lies within the text, a macro read back from its canonical text is the same, a frame
// without macros goes through its hex and its text rendering and back unchanged, a frame read
// from any text holds at most a frame's bytes, and a sample entry written into a message record
// keeps the record's limits.
#include "FuzzSupport.h"
#include "devconfig/CfgRecord.h"
#include "devices/datatrx/TRDataFrames.h"
#include "devices/datatrx/TRDataRecords.h"

namespace {

void Makros(const QByteArray &text)
{
    for (qsizetype at = text.indexOf('%'); at >= 0; at = text.indexOf('%', at + 1)) {
        const QByteArray from = text.mid(at);
        TTrDataMakro m;
        const int32_t n = TrDataParseMakro(from, m);
        FUZZ_CHECK(n >= 1 && n <= from.size());
        if (m.Conversion == 0)
            continue;
        const QByteArray canonical = TrDataBuildMakro(m);
        TTrDataMakro again;
        FUZZ_CHECK(TrDataParseMakro(canonical, again) == canonical.size());
        FUZZ_CHECK(again == m);
    }
    TTrDataMakro none;
    if (!text.startsWith('%'))
        FUZZ_CHECK(TrDataParseMakro(text, none) == 0);
}

void Frame(const QByteArray &frame)
{
    const QString hex = TrDataFrameToHex(frame);
    const QByteArray fromHex = TrDataHexToFrame(hex, frame);
    FUZZ_CHECK(fromHex.size() <= TrDataMaxFrameBytes);
    const QString text = TrDataFrameToText(frame);
    const QByteArray fromText = TrDataTextToFrame(text);
    FUZZ_CHECK(fromText.size() <= TrDataMaxFrameBytes);
    if (frame.contains('%') || frame.size() > TrDataMaxFrameBytes)
        return;
    FUZZ_CHECK(fromHex == frame);
    FUZZ_CHECK(TrDataHexSkipped(hex).isEmpty());
    if (!frame.contains('\0'))
        FUZZ_CHECK(fromText == frame);
}

void Texts(const QString &text, const QByteArray &previous)
{
    FUZZ_CHECK(TrDataHexToFrame(text, previous).size() <= TrDataMaxFrameBytes);
    FUZZ_CHECK(TrDataTextToFrame(text).size() <= TrDataMaxFrameBytes);
    (void)TrDataHexSkipped(text, true);
    (void)TrDataHexSkipped(text, false);
    (void)TrDataHexSkippedText(nullptr, text.left(8));
}

void Sample(const QString &caption, const QString &data, const QString &header)
{
    TTrDataFrameTemplateList list = TrDataFrameTemplates(nullptr, true);
    const int32_t at = TrDataAddFrameTemplate(list, 77, caption, data, header);
    FUZZ_CHECK(at >= 0 && size_t(at) < list.size() && list[size_t(at)].Id == 77);
    TZRF8CfgRecList chain;
    TZRF8CfgRecord *rec = TZRF8CfgRecList::AddRec(chain, TrDataRecType::TxMsg, 1);
    const int32_t len = TrDataApplyFrameTemplate(list, 77, rec);
    if (len < 0)
        return;
    FUZZ_CHECK(rec->GetHeaderLen() <= 15);
    FUZZ_CHECK(rec->iData.size() <= size_t(TrDataMaxRecordData));
    FUZZ_CHECK(rec->Bytes().size() <= 255);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1 || size > 4096)
        return 0;
    const uint8_t how = data[0];
    const QByteArray bytes = fuzz::Rest(data + 1, size - 1);
    Makros(bytes);
    Frame(bytes);
    const QString text = (how & 1) ? QString::fromLatin1(bytes) : QString::fromUtf8(bytes);
    Texts(text, bytes.left(how));
    if (how & 2) {
        const QList<QString> parts = text.split(QLatin1Char('\n'));
        Sample(parts.value(0), parts.value(1), parts.value(2));
    }
    return 0;
}
