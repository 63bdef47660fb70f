#include "messages/MessageLog.h"

#include "base/AtomicFile.h"
#include "base/DateTime.h"
#include "base/Codings.h"
#include "base/LanguageTexts.h"
#include "base/Services.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QFile>
#include <pugixml.hpp>
#include <cstdio>
#include <charconv>
#include <cstring>
#include <sstream>
#include <utility>

namespace {

const char *const kRflHeader = "ZRF8 Sniffer log file";

int hexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

bool isRflName(const QString &name) { return name.toLower().endsWith(".rfl"); }

bool writeFileAtomically(const QString &path, const QByteArray &bytes) { return WriteFileAtomically(path, bytes); }

void reportCannotOpen()
{
    Prompt().Ask(TPromptKind::Error, QStringLiteral("Fendral"), LngText(QStringLiteral("MsgDecode/CannotOpen")),
                 TPromptAnswer::Ok);
}

} // namespace

TZRF8MessageLogger::TZRF8MessageLogger() = default;

TZRF8MessageLogger::~TZRF8MessageLogger()
{
    if (auto gone = std::move(OnGone))
        gone();
}

int32_t TZRF8MessageLogger::IndexOf(const TZRF8Message *AMsg) const
{
    if (!AMsg)
        return -1;
    const int32_t i = int32_t(AMsg->Index) - 1;
    return At(i) == AMsg ? i : -1;
}

PZRF8Message TZRF8MessageLogger::Next(const TZRF8Message *AMsg) const
{
    const int32_t i = IndexOf(AMsg);
    return i < 0 ? nullptr : At(i + 1);
}

PZRF8Message TZRF8MessageLogger::Prev(const TZRF8Message *AMsg) const
{
    const int32_t i = IndexOf(AMsg);
    return i < 0 ? nullptr : At(i - 1);
}

void TZRF8MessageLogger::AppendQuiet(std::unique_ptr<TZRF8Message> AMsg)
{
    MaskMessageSecrets(AMsg.get());
    std::vector<std::unique_ptr<TZRF8Message>> &items = this->items();
    AMsg->Index = uint32_t(items.size() + 1);
    AMsg->FilterIndex = 0;
    items.push_back(std::move(AMsg));
    Changed = true;
}

int32_t TZRF8MessageLogger::AddMessage(std::unique_ptr<TZRF8Message> AMsg)
{
    if (!AMsg)
        return 0;
    const TListChange change{TListChangeKind::Inserted, Count(), Count()};
    OnChange.NotifyBefore(change);
    AppendQuiet(std::move(AMsg));
    OnChange.NotifyAfter(change);
    return Count();
}

int32_t TZRF8MessageLogger::AddMessages(std::vector<std::unique_ptr<TZRF8Message>> AMsgs)
{
    std::erase(AMsgs, nullptr);
    if (AMsgs.empty())
        return Count();
    const TListChange change{TListChangeKind::Inserted, Count(), Count() + int32_t(AMsgs.size()) - 1};
    OnChange.NotifyBefore(change);
    items().reserve(items_.size() + AMsgs.size());
    // A project's log comes in by the hundred thousand, made on other threads: each record and
    // its text are asked for from memory a few records ahead, so the waits overlap.
    const size_t n = AMsgs.size();
    for (size_t i = 0; i < n; ++i) {
        if (i + 16 < n)
            __builtin_prefetch(AMsgs[i + 16].get());
        if (i + 8 < n)
            __builtin_prefetch(AMsgs[i + 8]->RAWData.constData());
        AppendQuiet(std::move(AMsgs[i]));
    }
    OnChange.NotifyAfter(change);
    return Count();
}

int32_t TZRF8MessageLogger::AddMessageGD(std::unique_ptr<TZRF8Message> AMsg)
{
    TZRF8Message *m = AMsg.get();
    const int32_t n = AddMessage(std::move(AMsg));
    if (n > 0)
        MessageToText(m);
    return n;
}

int32_t TZRF8MessageLogger::ArrayClear()
{
    // Lines nobody read go unread: no view can have rows of them.
    if (unread_) {
        unread_.reset();
        Changed = true;
    }
    if (!items_.empty()) {
        Changed = true;
        const TListChange change{TListChangeKind::Removed, 0, Count() - 1};
        OnChange.NotifyBefore(change);
        // Taken out first, then freed: nobody meets a log that still counts them.
        std::vector<std::unique_ptr<TZRF8Message>> gone;
        gone.swap(items_);
        gone.clear();
        OnChange.NotifyAfter(change);
    }
    iFilterCount = 0;
    return 0;
}

bool TZRF8MessageLogger::FilterPass(const TZRF8Message *AMsg) const
{
    if (!OnFilterPass)
        return true;
    return OnFilterPass(AMsg) > 0;
}

int32_t TZRF8MessageLogger::FilterRefresh()
{
    iFilterCount = 0;
    for (const auto &m : items())
        m->FilterIndex = FilterPass(m.get()) ? uint32_t(++iFilterCount) : 0;
    return iFilterCount;
}

QString TZRF8MessageLogger::MessageToSaveString(const TZRF8Message *AMsg)
{
    if (!AMsg)
        return QString();
    QString rssi = QString::asprintf("%02X", unsigned(uint32_t(int32_t(AMsg->RSSI))));
    return QString::number(AMsg->Time) + (AMsg->TimeRef ? ":Ref_1:" : ":Ref_0:") + rssi + ":" +
           QString::asprintf("%02X", AMsg->LQI) + ":" + QString::fromLatin1(AMsg->RAWData);
}

namespace {

// A field of a save line as a number; false when empty or not a number of that base.
bool fieldNumber(const char *b, const char *e, int base, qulonglong &v)
{
    uint64_t u = 0;
    if (!ParseDigits(b, e, base, u))
        return false;
    v = u;
    return true;
}

// Upper-case hex digits of v, at least two, at out; the number of digits.
int hexAtLeastTwo(char *out, uint32_t v)
{
    static const char digits[] = "0123456789ABCDEF";
    int n = 2;
    while (n < 8 && (v >> (4 * n)) != 0)
        ++n;
    for (int i = n - 1; i >= 0; --i, v >>= 4)
        out[i] = digits[v & 0xF];
    return n;
}

// The save line's fields before the raw data, "Time:Ref_x:RSSI:LQI:", as MessageToSaveString
// writes them (the signal in hex of at least two digits, a negative one as its 32-bit pattern),
// at out (room for 64); its length. A project's log holds many thousands of lines.
int saveLineHead(char *out, const TZRF8Message *m)
{
    char *p = std::to_chars(out, out + 10, m->Time).ptr;
    std::memcpy(p, m->TimeRef ? ":Ref_1:" : ":Ref_0:", 7);
    p += 7;
    p += hexAtLeastTwo(p, uint32_t(int32_t(m->RSSI)));
    *p++ = ':';
    p += hexAtLeastTwo(p, m->LQI);
    *p++ = ':';
    return int(p - out);
}

// A save line as a record, decoded with decodeWith unless that is null. A reader of many lines
// makes the decoding context once for all of them.
std::unique_ptr<TZRF8Message> restoreLine(const char *line, size_t size, const TZRF8CodecContext *decodeWith,
                                          double realTime)
{
    const char *b = line, *e = line + size;
    while (b < e && (*b == ' ' || *b == '\t'))
        ++b;
    while (e > b && (e[-1] == ' ' || e[-1] == '\t' || e[-1] == '\r' || e[-1] == '\n'))
        --e;
    const char *f[5];
    const char *fe[5];
    const char *p = b;
    for (int i = 0; i < 5; ++i) {
        if (p > e)
            return nullptr;
        const char *c = static_cast<const char *>(memchr(p, ':', size_t(e - p)));
        f[i] = p;
        fe[i] = c ? c : e;
        if (!c && i < 4)
            return nullptr;
        p = c ? c + 1 : e + 1;
    }
    qulonglong time = 0, rssi = 0, lqi = 0;
    if (!fieldNumber(f[0], fe[0], 10, time) || time > 0xFFFFFFFFull)
        return nullptr;
    if (!fieldNumber(f[2], fe[2], 16, rssi) || rssi == 127 || rssi > 0xFFFFFFFFull)
        return nullptr;
    if (!fieldNumber(f[3], fe[3], 16, lqi))
        return nullptr;
    std::unique_ptr<TZRF8Message> m(NewZRF8Message(uint32_t(time), realTime));
    if (!m)
        return nullptr;
    m->Time = uint32_t(time);
    // The field is "Ref_1" or "Ref_0" as the program writes it; any text holding "Ref_1" counts.
    const QByteArrayView ref(f[1], fe[1] - f[1]);
    m->TimeRef = ref.size() == 5 ? std::memcmp(f[1], "Ref_1", 5) == 0 : ref.contains(QByteArrayView("Ref_1"));
    m->RAWData = QByteArray(f[4], fe[4] - f[4]);
    if (decodeWith)
        DecodeRAWData(m.get(), *decodeWith);
    // Decoding works on the hex text; the signal values stay those of the line.
    m->RSSI = int8_t(int32_t(uint32_t(rssi)));
    m->LQI = uint8_t(lqi);
    return m;
}

} // namespace

std::unique_ptr<TZRF8Message> TZRF8MessageLogger::RestoreMessage(const QString &SaveString, bool DecodeRAWData)
{
    const QByteArray line = SaveString.toLatin1();
    const TZRF8CodecContext ctx;
    return restoreLine(line.constData(), size_t(line.size()), DecodeRAWData ? &ctx : nullptr, Clock().now());
}

int32_t TZRF8MessageLogger::SaveToXML(pugi::xml_document &ixml, pugi::xml_node *BaseElement) const
{
    pugi::xml_node base = BaseElement ? *BaseElement : ixml.document_element();
    if (!base)
        return -1;
    pugi::xml_node log = base.append_child("Log");
    int32_t n = 0;
    QByteArray line;
    for (const auto &owned : items()) {
        const TZRF8Message *m = owned.get();
        // The line of MessageToSaveString, built in bytes: a project log holds many thousands.
        // Raw data beyond ASCII goes the long way, so the text stays exactly the same.
        bool ascii = true;
        for (const char c : m->RAWData)
            ascii = ascii && uchar(c) < 0x80;
        if (!ascii) {
            log.append_child("LogLine").text().set(MessageToSaveString(m).toUtf8().constData());
            ++n;
            continue;
        }
        char head[64];
        const int len = saveLineHead(head, m);
        line.truncate(0);
        line.append(head, len);
        line += m->RAWData;
        log.append_child("LogLine").text().set(line.constData());
        ++n;
    }
    return n;
}

std::vector<std::unique_ptr<TZRF8Message>> TZRF8MessageLogger::ReadXMLLines(const pugi::xml_node &Base, double realTime)
{
    std::vector<std::unique_ptr<TZRF8Message>> read;
    ReadXMLLineRun(Base.child("Log").child("LogLine"), realTime, read);
    return read;
}

void TZRF8MessageLogger::ReadXMLLineRun(const pugi::xml_node &first, double realTime,
                                        std::vector<std::unique_ptr<TZRF8Message>> &read)
{
    const TZRF8CodecContext ctx;
    // Room for every line at once: a log of a hundred thousand lines grown a record at a time
    // is copied over and over as it grows.
    size_t lines = 0;
    for (pugi::xml_node line = first; line; line = line.next_sibling())
        ++lines;
    read.reserve(read.size() + lines);
    // One look at each node's name: next_sibling("LogLine") would compare it again.
    for (pugi::xml_node line = first; line; line = line.next_sibling()) {
        if (std::strcmp(line.name(), "LogLine") != 0)
            continue;
        const char *t = line.text().get();
        if (auto m = restoreLine(t, std::strlen(t), &ctx, realTime))
            read.push_back(std::move(m));
    }
}

namespace {

// Walks a run of the log's text as the program writes it, "LogLine" elements holding plain text
// with blanks and line ends between them, and hands each line's text to `line`. False at the
// first thing of any other kind (the lines before it were handed on). The XML parse would keep
// such a text as it stands: no character in it that the parse changes or that ends a text ("&",
// a carriage return, a zero byte, "<").
template <class TLine>
bool walkPlainLines(const char *b, const char *e, TLine &&line)
{
    static constexpr char kOpen[] = "<LogLine>";
    static constexpr char kClose[] = "</LogLine>";
    constexpr size_t kOpenSize = sizeof kOpen - 1, kCloseSize = sizeof kClose - 1;
    for (const char *p = b;;) {
        while (p < e && (*p == ' ' || *p == '\t' || *p == '\n'))
            ++p;
        if (p == e)
            return true;
        if (size_t(e - p) < kOpenSize || std::memcmp(p, kOpen, kOpenSize) != 0)
            return false;
        const char *t = p + kOpenSize, *q = t;
        while (q < e && *q != '<' && *q != '&' && *q != '\r' && *q != 0)
            ++q;
        if (q == t || size_t(e - q) < kCloseSize || std::memcmp(q, kClose, kCloseSize) != 0)
            return false;
        line(t, size_t(q - t));
        p = q + kCloseSize;
    }
}

} // namespace

bool TZRF8MessageLogger::PlainLineRun(const char *b, const char *e)
{
    return walkPlainLines(b, e, [](const char *, size_t) {});
}

bool TZRF8MessageLogger::ReadLineRunText(const char *b, const char *e, double realTime,
                                         std::vector<std::unique_ptr<TZRF8Message>> &read)
{
    // The lines' texts first, so a run that is not plain leaves nothing behind.
    std::vector<std::pair<const char *, size_t>> lines;
    lines.reserve(size_t(e - b) / 48);
    if (!walkPlainLines(b, e, [&lines](const char *t, size_t size) { lines.emplace_back(t, size); }))
        return false;
    const TZRF8CodecContext ctx;
    read.reserve(read.size() + lines.size());
    for (const auto &[text, size] : lines)
        if (auto m = restoreLine(text, size, &ctx, realTime))
            read.push_back(std::move(m));
    return true;
}

void TZRF8MessageLogger::ReplaceWithText(std::string text, double realTime)
{
    ArrayClear();
    unread_ = std::make_unique<TUnreadText>(TUnreadText{std::move(text), realTime});
    Changed = true;
}

void TZRF8MessageLogger::readUnread() const
{
    // Taken first: the records are read once, whatever happens while they are.
    const std::unique_ptr<TUnreadText> unread = std::move(unread_);
    const char *b = unread->text.data(), *e = b + unread->text.size();
    std::vector<std::unique_ptr<TZRF8Message>> read;
    if (!ReadLineRunText(b, e, unread->realTime, read)) {
        // Only plain runs are taken unread; anything else is read as the XML it is.
        pugi::xml_document part;
        if (part.load_buffer(b, size_t(e - b), pugi::parse_default | pugi::parse_fragment, pugi::encoding_utf8))
            ReadXMLLineRun(part.child("LogLine"), unread->realTime, read);
    }
    // Every change of the log reads the text first, so there are no records beside it.
    PrepareRun(read, 1);
    items_ = std::move(read);
}

int32_t TZRF8MessageLogger::ReplaceMessages(std::vector<std::unique_ptr<TZRF8Message>> AMsgs)
{
    ArrayClear();
    return AddMessages(std::move(AMsgs));
}

void TZRF8MessageLogger::PrepareRun(std::vector<std::unique_ptr<TZRF8Message>> &run, uint32_t first)
{
    for (std::unique_ptr<TZRF8Message> &m : run) {
        if (!m)
            continue;
        MaskMessageSecrets(m.get());
        m->Index = first++;
        m->FilterIndex = 0;
    }
}

int32_t TZRF8MessageLogger::ReplaceWithPrepared(std::vector<std::unique_ptr<TZRF8Message>> AMsgs)
{
    // Prepared runs hold no gaps: the first record is number 1 and the last the count.
    const bool numbered = !AMsgs.empty() && AMsgs.front() && AMsgs.back() && AMsgs.front()->Index == 1 &&
                          AMsgs.back()->Index == uint32_t(AMsgs.size());
    if (!numbered)
        return ReplaceMessages(std::move(AMsgs));
    ArrayClear();
    const TListChange change{TListChangeKind::Inserted, 0, int32_t(AMsgs.size()) - 1};
    OnChange.NotifyBefore(change);
    items_ = std::move(AMsgs);
    Changed = true;
    OnChange.NotifyAfter(change);
    return Count();
}

int32_t TZRF8MessageLogger::LoadFromXML(const pugi::xml_document &xmlsoubor)
{
    return ReplaceMessages(ReadXMLLines(xmlsoubor.document_element(), Clock().now()));
}

int32_t TZRF8MessageLogger::SaveToLogFile(const QString &aLogFileName) const
{
    if (!isRflName(aLogFileName))
        return SaveToXMLFile(aLogFileName);
    QByteArray out = QByteArray(kRflHeader) + "\r\n#LogData\r\n";
    int32_t n = 0;
    for (const auto &m : items()) {
        out += MessageToSaveString(m.get()).toLatin1() + "\r\n";
        ++n;
    }
    out += "#End\r\n";
    if (!writeFileAtomically(aLogFileName, out)) {
        reportCannotOpen();
        return -1;
    }
    return n;
}

int32_t TZRF8MessageLogger::SaveToXMLFile(const QString &aLogFileName) const
{
    if (aLogFileName.isEmpty())
        return -1;
    pugi::xml_document doc;
    pugi::xml_node decl = doc.append_child(pugi::node_declaration);
    decl.append_attribute("version") = "1.0";
    decl.append_attribute("encoding") = "UTF-8";
    decl.append_attribute("standalone") = "yes";
    pugi::xml_node root = doc.append_child("Data");
    pugi::xml_node info = root.append_child("ProgramInfo");
    info.append_child("ProgramName").text().set("CORVANE 868MHz - Testovaci aplikace ");
    const QString version = QCoreApplication::applicationVersion().isEmpty() ? QStringLiteral("0.1.0")
                                                                             : QCoreApplication::applicationVersion();
    info.append_child("ProgramVersion").text().set(version.toUtf8().constData());
    info.append_child("XMLDataVersion").text().set("02");
    info.append_child("SystemCodePage").text().set(QString::number(AnsiCodePage()).toUtf8().constData());
    info.append_child("Saved").text().set(DateTimeToQDateTime(Now()).toString("d.M.yyyy H:mm:ss").toUtf8().constData());
    const int32_t n = SaveToXML(doc, &root);
    std::ostringstream os;
    doc.save(os, "  ", pugi::format_indent, pugi::encoding_utf8);
    if (!writeFileAtomically(aLogFileName, QByteArray::fromStdString(os.str()))) {
        reportCannotOpen();
        return -1;
    }
    // A good save reports what it wrote.
    return n;
}

int32_t TZRF8MessageLogger::LoadFromFile(const QString &aLogFileName)
{
    QFile f(aLogFileName);
    if (!f.exists() || !f.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray bytes = f.readAll();
    if (bytes.startsWith(kRflHeader)) {
        // The text form: every line between "#LogData" and "#End" is a save line.
        ArrayClear();
        std::vector<std::unique_ptr<TZRF8Message>> read;
        const double now = Clock().now();
        const TZRF8CodecContext ctx;
        bool inData = false;
        for (const QByteArray &raw : bytes.split('\n')) {
            const QByteArray line = raw.trimmed();
            if (line == "#LogData") {
                inData = true;
                continue;
            }
            if (line == "#End")
                break;
            if (!inData || line.isEmpty())
                continue;
            if (auto m = restoreLine(line.constData(), size_t(line.size()), &ctx, now))
                read.push_back(std::move(m));
        }
        return AddMessages(std::move(read));
    }
    pugi::xml_document doc;
    if (!doc.load_buffer(bytes.constData(), size_t(bytes.size())))
        return -1;
    return LoadFromXML(doc);
}

bool MaskMessageSecrets(TZRF8Message *msg)
{
    if (!msg)
        return false;
    // The air copy (RAWData) decides the layout, so records that were never decoded are masked
    // too; a route keeps bytes 2..L in place and puts the plain type byte at L+1.
    // Read through a constant view: the check of every record of a log read from a file then
    // never touches the text's shared header (nor would it detach it).
    const QByteArray &raw = msg->RAWData;
    auto airByte = [&raw](int i) -> int {
        if (2 * i + 1 >= raw.size())
            return -1;
        // Two hex digits, the usual case, without a temporary; anything else the long way.
        const int hi = hexDigit(raw[2 * i]), lo = hexDigit(raw[2 * i + 1]);
        if (hi >= 0 && lo >= 0)
            return hi << 4 | lo;
        bool ok = false;
        const int v = raw.mid(2 * i, 2).toInt(&ok, 16);
        return ok ? v : -1;
    };
    int len = airByte(0);
    int type = airByte(1);
    if (len < 9 || type < 0)
        return false;
    if (type > 0xC0) {
        const int n = ((type >> 4) & 3) + 1;
        len = len - 3 * n - 1;
        type = airByte(len + 1);
        if (len < 9 || type < 0)
            return false;
    }
    // Only our own session commands (family 0x90, bit 0 clear) carry keys or new passwords.
    if ((type & 0xFC) != 0x90 || (type & 1))
        return false;
    const bool encrypted = type & 2;
    const bool decoded = msg->DecodeState >= 0 && msg->MsgData[0] == len && msg->MsgData[1] == type;
    const int code = encrypted ? (decoded ? msg->MsgData[9] : -1) : airByte(9);
    int from = 10, to = 0;
    if (code == 7)
        to = std::min(len, 25);
    else if (code == 4)
        // The new password; under an empty current password the air copy is readable too.
        to = encrypted ? len : std::min(len, 15);
    else
        return false;
    for (int i = from; i <= to; ++i) {
        if (decoded && i < ZRF8_MSGDATA_SIZE)
            msg->MsgData[i] = 0;
        if (2 * i + 1 < msg->RAWData.size()) {
            msg->RAWData[2 * i] = '0';
            msg->RAWData[2 * i + 1] = '0';
        }
    }
    return true;
}
