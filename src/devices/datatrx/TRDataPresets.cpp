/*
 * Saves the configuration rows, variables and messages as an XML preset and takes chosen parts of
 * such a preset back into the rows and the record chain. TTrDataPresetFile loads one file and
 * lists its parts under numeric values; TrDataApplyPresetParts decodes those values, adds records
 * under new indexes and then rewrites the references among them. TTrDataWizardModel drives this
 * for a window: List fills the entries, Select previews one, the checks are set, and Apply reads
 * the file again and merges it. Rows is the model's own copy, while the record chain is changed in
 * place.
 */
#include "devices/datatrx/TRDataPresets.h"

#include "base/AppPaths.h"
#include "base/Codings.h"
#include "base/LanguageTexts.h"
#include "devconfig/CfgRecord.h"
#include "devices/datatrx/TRDataFrames.h"
#include "devices/datatrx/TRDataValues.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <algorithm>

namespace {

constexpr const char *kRoot = "K5TRDATA";
constexpr const char *kWizard = "WizardData";
constexpr int32_t kMaxCfg = 14;    // header bytes after the header byte
constexpr int32_t kValIdMsg = 128; // transmit source: 128 + n is transmit message n
// Byte 0 of a slot is its count of bytes, so configuration byte 6 stands at 7.
constexpr int32_t kValIdByte = 7;  // configuration byte 6 in its slot
constexpr int32_t kSlotBytes = 30; // configuration bytes a slot holds

struct TTextWriter final : pugi::xml_writer {
    QByteArray text;
    void write(const void *data, size_t size) override
    {
        text.append(static_cast<const char *>(data), qsizetype(size));
    }
};

// The temporary string lives until the end of the calling statement, which is enough because
// pugixml copies the value it is given.
std::string Utf8(const QString &s) { return s.toStdString(); }

QByteArray Hex(const uint8_t *bytes, size_t count) { return AnsiBytesToHex(bytes, int32_t(count)); }

// Stops at the first index without a record, so the indexes of a kind have to run from 1 without
// gaps: with 1, 2 and 4 present, 1 and 2 are written.
void AddRecords(pugi::xml_node wizard, const char *tag, int32_t type, int32_t limit, const TZRF8CfgRecList &records)
{
    for (int32_t n = 1; n <= limit; ++n) {
        const TZRF8CfgRecord *r = TrDataRecOfIndex(records, type, n);
        if (!r)
            break;
        pugi::xml_node e = wizard.append_child((QByteArray(tag) + QByteArray::number(n)).constData());
        e.text().set(Utf8(r->Note).c_str());
        e.append_attribute("Cfg").set_value(Hex(r->iHeaderData.data(), r->iHeaderData.size()).constData());
        e.append_attribute("Data").set_value(Hex(r->iData.data(), r->iData.size()).constData());
    }
}

// The parts of one kind in list order.
struct TKind {
    const char *Tag;
    // A part's value is Base plus its number. TrDataApplyPresetParts tells the kinds apart by
    // testing Var, then RxMsg, then TxMsg, so the bases have to rise in the opposite order.
    int32_t Base;
    int32_t Type;
    const char *Attr; // the attribute a part needs
};
constexpr TKind kVar{"VAR", TrDataPresetPart::Var, TrDataRecType::Variable, "Cfg"};
constexpr TKind kTx{"TXMSG", TrDataPresetPart::TxMsg, TrDataRecType::TxMsg, "Data"};
constexpr TKind kRx{"RXMSG", TrDataPresetPart::RxMsg, TrDataRecType::RxMsg, "Data"};

QString TagOf(const char *tag, int32_t n) { return QLatin1String(tag) + QString::number(n); }

int32_t LimitOf(const TTrDataLimits &l, int32_t type)
{
    switch (type) {
    case TrDataRecType::TxMsg:
        return l.MaxTxMsg;
    case TrDataRecType::RxMsg:
        return l.MaxRxMsg;
    default:
        return l.MaxVar;
    }
}

// A number that was not taken over comes back as it is, so a reference to it keeps pointing at
// whatever has that index in the device.
int32_t Renumbered(const std::map<int32_t, int32_t> &map, int32_t n)
{
    const auto it = map.find(n);
    return it == map.end() ? n : it->second;
}

// A MSGID variable's values name transmit messages by their index: the initial value, minimum
// and maximum it stores (4 bytes each, most significant first) and the one-byte values of its
// enumeration follow the messages taken over with it. Values that name none of them stay.
void RenumberMsgIdVar(TZRF8CfgRecord &rec, const std::map<int32_t, int32_t> &txMsgs)
{
    const int32_t typeByte = rec.GetHeaderData(0, 0);
    if ((typeByte & 0x1F) != TrDataVarType::MsgId || txMsgs.empty())
        return;
    // The values stand right behind the type byte, and a flag that is not set takes no room: with
    // 0x80 and 0x20 set they begin at bytes 1 and 5. Hence the offset moves on only past a stored
    // value.
    int32_t at = 1;
    for (int32_t flag : {0x80, 0x40, 0x20}) {
        if (!(typeByte & flag))
            continue;
        uint32_t v = 0;
        for (int32_t k = 0; k < 4; ++k)
            v = v << 8 | uint32_t(rec.GetHeaderData(at + k, 0));
        // 0 and values above 255 are not taken as message indexes. With message 3 now 7, the bytes
        // 00 00 00 03 become 00 00 00 07.
        if (v > 0 && v <= 255) {
            const int32_t to = Renumbered(txMsgs, int32_t(v));
            if (to != int32_t(v) && to <= 255)
                for (int32_t k = 0; k < 4; ++k)
                    rec.SetHeaderData(at + k, k == 3 ? to : 0);
        }
        at += 4;
    }
    std::vector<uint8_t> &data = rec.iData;
    // The first data byte counts the enumeration's values. A count outside 1 to 31, or one larger
    // than the bytes behind it, leaves the data alone.
    const size_t n = data.empty() ? 0 : data[0];
    if (n < 1 || n > 31 || data.size() < n + 1)
        return;
    // The changes go into a copy, so that WriteData is not handed the very bytes it replaces. With
    // message 1 now 4 and 3 not taken over, 02 01 03 becomes 02 04 03.
    std::vector<uint8_t> renumbered = data;
    for (size_t i = 1; i <= n; ++i) {
        const int32_t to = data[i] > 0 ? Renumbered(txMsgs, data[i]) : 0;
        if (to > 0 && to <= 255)
            renumbered[i] = uint8_t(to);
    }
    if (renumbered != data)
        rec.WriteData(renumbered.data(), int32_t(renumbered.size()));
}

} // namespace

QString TrDataPresetFolder() { return AppPaths::DataFolder() + QStringLiteral("/BEXK5TRDATA"); }

QByteArray TrDataPresetXml(const QString &name, const TTrDataPresetRows &rows, int32_t objDataCount,
                           const TZRF8CfgRecList &records, const TTrDataLimits &limits)
{
    pugi::xml_document doc;
    pugi::xml_node decl = doc.append_child(pugi::node_declaration);
    decl.append_attribute("version").set_value("1.0");
    decl.append_attribute("encoding").set_value("UTF-8");
    pugi::xml_node wizard = doc.append_child(kRoot).append_child(kWizard);
    wizard.append_attribute("Name").set_value(Utf8(name).c_str());
    // A row holds its byte count and then the bytes; a count above 30 is cut to what a slot holds.
    auto config = [&](const char *tag, size_t slot) {
        const auto &row = rows[slot];
        const size_t n = std::min<size_t>(row[0], kSlotBytes);
        wizard.append_child(tag).append_attribute("Data").set_value(Hex(row.data() + 1, n).constData());
    };
    config("CONFIG", 0);
    for (int32_t c = 2; c <= std::min(objDataCount, 4); ++c)
        config(TagOf("CONFIGTX", c).toLatin1().constData(), size_t(c - 1));
    AddRecords(wizard, kVar.Tag, kVar.Type, limits.MaxVar, records);
    AddRecords(wizard, kTx.Tag, kTx.Type, limits.MaxTxMsg, records);
    AddRecords(wizard, kRx.Tag, kRx.Type, limits.MaxRxMsg, records);
    TTextWriter w;
    doc.save(w, "  ", pugi::format_indent, pugi::encoding_utf8);
    return w.text;
}

// QSaveFile writes beside the target and replaces it in commit, so a failed open or a short write
// leaves an existing preset as it was. The result of mkpath is not looked at: a folder that could
// not be made shows up as the error of open.
bool TrDataSavePreset(const QString &file, const QString &name, const TTrDataPresetRows &rows, int32_t objDataCount,
                      const TZRF8CfgRecList &records, const TTrDataLimits &limits, QString *error)
{
    QDir().mkpath(QFileInfo(file).absolutePath());
    QSaveFile f(file);
    const QByteArray text = TrDataPresetXml(name, rows, objDataCount, records, limits);
    if (f.open(QIODevice::WriteOnly) && f.write(text) == text.size() && f.commit())
        return true;
    if (error)
        *error = f.errorString();
    return false;
}

// ---- reading ----

bool TTrDataPresetFile::Load(const QString &path, QString *error)
{
    QFile f(path);
    // A file that cannot be opened also drops the document of an earlier load, so old parts cannot
    // be mistaken for the new file's.
    if (!f.open(QIODevice::ReadOnly)) {
        if (error)
            *error = f.errorString();
        doc_.reset();
        wizard_ = {};
        return false;
    }
    return LoadText(f.readAll(), error);
}

bool TTrDataPresetFile::LoadText(const QByteArray &xml, QString *error)
{
    doc_ = std::make_unique<pugi::xml_document>();
    // wizard_ is a handle into the document just replaced and has to be cleared with it.
    wizard_ = {};
    const pugi::xml_parse_result r = doc_->load_buffer(xml.constData(), size_t(xml.size()));
    if (!r) {
        if (error)
            *error = QString::fromUtf8(r.description()) + QStringLiteral(" (offset ") + QString::number(r.offset) +
                     QLatin1Char(')');
        doc_.reset();
        return false;
    }
    // Well-formed XML without this path still loads; wizard_ is then null, and Name, Element and
    // Parts answer empty.
    wizard_ = doc_->select_node("//K5TRDATA/WizardData").node();
    return true;
}

QString TTrDataPresetFile::Name() const { return QString::fromUtf8(wizard_.attribute("Name").value()); }

pugi::xml_node TTrDataPresetFile::Element(const QString &name) const
{
    if (!wizard_)
        return {};
    return wizard_.child(name.toLatin1().constData());
}

// present separates a missing attribute from an empty one, as both give no bytes. A negative count
// from the hex reader is taken as 0.
QByteArray TTrDataPresetFile::Bytes(const pugi::xml_node &element, const char *attribute, bool *present)
{
    const pugi::xml_attribute a = element.attribute(attribute);
    if (present)
        *present = bool(a);
    if (!a)
        return {};
    uint8_t buf[TrDataMaxRecordData] = {};
    const int32_t n = HexTextToBytes(QByteArray(a.value()), buf, true, TrDataMaxRecordData);
    return QByteArray(reinterpret_cast<const char *>(buf), std::max(0, n));
}

QString TTrDataPresetFile::Text(const pugi::xml_node &element) { return QString::fromUtf8(element.child_value()); }

// Lists settings, variables, transmit messages and receive messages in that order. The value of a
// setting is its slot plus 1, that of a record its kind's base plus its number in the file;
// TrDataApplyPresetParts relies on both.
std::vector<TTrDataPresetFile::TPart> TTrDataPresetFile::Parts(const pugi::xml_document *lng,
                                                               const TTrDataLimits &limits, int32_t objDataCount) const
{
    std::vector<TPart> parts;
    if (!wizard_)
        return parts;
    const QString setting = LngText(lng, QStringLiteral("Base/Config/Setting"));
    if (Element(QStringLiteral("CONFIG")).attribute("Data"))
        parts.push_back({TrDataPresetPart::Config, QStringLiteral("[") + setting + QStringLiteral("] ")});
    for (int32_t c = 2; c <= std::min(objDataCount, 4); ++c)
        if (Element(TagOf("CONFIGTX", c)).attribute("Data"))
            parts.push_back({c, QStringLiteral("[") + setting + QStringLiteral(" - ") +
                                    LngText(lng, QStringLiteral("TRDATA/Info/ObjTypeDataTx"))
                                        .replace(QStringLiteral("%i"), QString::number(c)) +
                                    QStringLiteral("] ")});
    const struct {
        const TKind &kind;
        const char *title;
    } kinds[] = {{kVar, "ObjData/Variables/Title"}, {kTx, "ObjData/Msgs/TxTitle"}, {kRx, "ObjData/Msgs/RxTitle"}};
    for (const auto &k : kinds) {
        const int32_t limit = std::min(LimitOf(limits, k.kind.Type), TrDataPresetPart::MaxIndex);
        for (int32_t n = 1; n <= limit; ++n) {
            const pugi::xml_node e = Element(TagOf(k.kind.Tag, n));
            bool present = false;
            const QByteArray bytes = Bytes(e, k.kind.Attr, &present);
            // A gap in the file's numbering is stepped over; it does not end the list.
            if (!present)
                continue;
            QString detail;
            if (k.kind.Type == TrDataRecType::Variable)
                detail = TrDataVarTypeName(lng, bytes.isEmpty() ? 0 : uint8_t(bytes[0]) & 0x1F);
            else
                detail = QString::fromLatin1(AnsiBytesToHex(bytes, " "));
            parts.push_back({k.kind.Base + n, QStringLiteral("[") + LngText(lng, QLatin1String(k.title)) +
                                                  QStringLiteral("] ") + Text(e) + QStringLiteral(" (") + detail +
                                                  QLatin1Char(')')});
        }
    }
    return parts;
}

std::vector<TTrDataPresetEntry> TrDataListPresets(const QString &folder, QStringList *errors)
{
    std::vector<TTrDataPresetEntry> entries;
    const QDir dir(folder);
    for (const QFileInfo &info : dir.entryInfoList({QStringLiteral("*.xml")}, QDir::Files, QDir::Name)) {
        TTrDataPresetFile file;
        QString error;
        // A file that does not load goes into errors and the rest are still listed; one that loads
        // without wizard data is left out without an error.
        if (!file.Load(info.absoluteFilePath(), &error)) {
            if (errors)
                *errors << info.fileName() + QStringLiteral(": ") + error;
            continue;
        }
        if (file.HasWizardData())
            entries.push_back(
                {file.Name() + QStringLiteral(" (") + info.fileName() + QLatin1Char(')'), info.absoluteFilePath()});
    }
    return entries;
}

// ---- applying ----

QByteArray TrDataRenumberMakros(const QByteArray &frame, const std::map<int32_t, int32_t> &vars)
{
    QByteArray out;
    out.reserve(frame.size());
    qsizetype i = 0;
    while (i < frame.size()) {
        if (frame[i] != '%') {
            out += frame[i++];
            continue;
        }
        // A literal percent has to be taken as a pair: in "%%:2d" the second "%" would otherwise
        // begin the macro "%:2d".
        if (i + 1 < frame.size() && frame[i + 1] == '%') {
            out += "%%";
            i += 2;
            continue;
        }
        TTrDataMakro m;
        const int32_t len = TrDataParseMakro(frame.mid(i), m);
        if (len <= 0) {
            out += frame[i++];
            continue;
        }
        const auto it = vars.find(m.Index);
        // Rebuilt only when the index changes, since the canonical text may order the fields
        // differently from what was typed. With variable 2 now 5, "%4:2d" becomes "%4:5d"; index
        // 0, the default, is not mapped.
        if (m.Conversion != 0 && m.Index > 0 && it != vars.end() && it->second != m.Index) {
            m.Index = it->second;
            out += TrDataBuildMakro(m);
        } else {
            out += frame.mid(i, len);
        }
        i += len;
    }
    return out;
}

// Copies the checked parts in and notes their new indexes, then maps the references in the added
// records and in the rows taken. Records that were there before are not rewritten, though clear
// removes the messages and variables first. Parts that the file lacks or that AddRec gives no
// record for are skipped without an error.
TTrDataPresetApplied TrDataApplyPresetParts(const TTrDataPresetFile &file, const std::vector<int32_t> &checked,
                                            bool clear, TTrDataPresetRows &rows, TZRF8CfgRecList &records,
                                            const TTrDataLimits &limits)
{
    TTrDataPresetApplied done;
    if (!file.HasWizardData())
        return done;
    if (clear)
        for (int32_t type : {TrDataRecType::TxMsg, TrDataRecType::RxMsg, TrDataRecType::Variable})
            for (int32_t n = TrDataPresetPart::MaxIndex; n >= 1; --n)
                if (TZRF8CfgRecord *r = TrDataRecOfIndex(records, type, n))
                    TZRF8CfgRecList::DeleteRec(records, r);

    // Records first, so that every new index is known before the references are rewritten.
    struct TNew {
        TZRF8CfgRecord *Rec;
        int32_t Type;
    };
    // These record pointers are used after further AddRec calls, so records already added must not
    // move in memory.
    std::vector<TNew> added;
    std::vector<size_t> rowsTaken;
    for (int32_t value : checked) {
        if (value >= TrDataPresetPart::Config && value <= 4) {
            const QString tag = value == TrDataPresetPart::Config ? QStringLiteral("CONFIG") : TagOf("CONFIGTX", value);
            bool present = false;
            const QByteArray data = TTrDataPresetFile::Bytes(file.Element(tag), "Data", &present);
            if (!present)
                continue;
            auto &row = rows[size_t(value - 1)];
            // The device's row sets the length and keeps its own count: with row[0] at 12 and 20
            // bytes in the file, 12 are copied to row[1] through row[12].
            const qsizetype n = std::min<qsizetype>({data.size(), row[0], kSlotBytes});
            std::copy_n(reinterpret_cast<const uint8_t *>(data.constData()), n, row.begin() + 1);
            rowsTaken.push_back(size_t(value - 1));
            done.Rows = true;
            continue;
        }
        // The highest base below the value wins; a value past the last number of its kind is
        // dropped by the MaxIndex test.
        const TKind *kind = value > kVar.Base ? &kVar : value > kRx.Base ? &kRx : value > kTx.Base ? &kTx : nullptr;
        const int32_t n = kind ? value - kind->Base : 0;
        if (!kind || n < 1 || n > TrDataPresetPart::MaxIndex)
            continue;
        const pugi::xml_node e = file.Element(TagOf(kind->Tag, n));
        bool hasCfg = false, hasData = false;
        const QByteArray cfg = TTrDataPresetFile::Bytes(e, "Cfg", &hasCfg).left(kMaxCfg);
        QByteArray data = TTrDataPresetFile::Bytes(e, "Data", &hasData);
        if (!(kind->Type == TrDataRecType::Variable ? hasCfg : hasData))
            continue;
        TZRF8CfgRecord *rec = TZRF8CfgRecList::AddRec(records, kind->Type, LimitOf(limits, kind->Type));
        if (!rec)
            continue;
        const QString text = TTrDataPresetFile::Text(e);
        if (kind->Type == TrDataRecType::Variable && data.isEmpty() && !text.isEmpty())
            data = StrToAnsi(text).left(TrDataMaxRecordData);
        // A record's length byte counts itself, its header and its data and must stay below 255
        // (that value ends the chain in memory): the data gets what the header leaves.
        data = data.left(TrDataMaxRecordData - (int32_t(cfg.size()) + 1));
        rec->SetRecType(kind->Type, false, int32_t(cfg.size()) + 1, 0);
        for (qsizetype i = 0; i < cfg.size(); ++i)
            rec->SetHeaderData(int32_t(i), uint8_t(cfg[i]));
        rec->WriteData(reinterpret_cast<const uint8_t *>(data.constData()), int32_t(data.size()));
        rec->Note = text;
        rec->Change = true;
        // Maps the number in the file to the new index for the second pass: RXMSG2 added as record
        // 5 gives RxMsgs[2] = 5.
        auto &map = kind == &kVar ? done.Vars : kind == &kTx ? done.TxMsgs : done.RxMsgs;
        map[n] = rec->Index;
        added.push_back({rec, kind->Type});
    }

    // References among the parts taken over follow their new indexes.
    for (const TNew &a : added) {
        if (a.Type == TrDataRecType::Variable) {
            RenumberMsgIdVar(*a.Rec, done.TxMsgs);
            continue;
        }
        const QByteArray frame(reinterpret_cast<const char *>(a.Rec->iData.data()), qsizetype(a.Rec->iData.size()));
        const QByteArray renumbered = TrDataRenumberMakros(frame, done.Vars);
        if (renumbered != frame)
            a.Rec->WriteData(reinterpret_cast<const uint8_t *>(renumbered.constData()), int32_t(renumbered.size()));
        // The first two header bytes of a receive message name the transmit messages its filter
        // answers to; 0 is none and stays.
        if (a.Type == TrDataRecType::RxMsg)
            for (int32_t h = 0; h < 2; ++h) {
                const int32_t v = a.Rec->GetHeaderData(h, 0);
                if (v > 0)
                    a.Rec->SetHeaderData(h, std::clamp(Renumbered(done.TxMsgs, v), 0, 255));
            }
    }
    for (size_t slot : rowsTaken) {
        auto &row = rows[slot];
        if (row[0] < kValIdByte)
            continue;
        // 1 to 127 name a variable and 129 upwards a transmit message; 0 and 128 stay. With
        // message 2 now 5, 130 becomes 133. A variable whose new index is 128 or more would read
        // as a message, so the old byte is kept.
        const int32_t v = row[kValIdByte];
        int32_t to = v;
        if (v > 0 && v < kValIdMsg)
            to = Renumbered(done.Vars, v);
        else if (v > kValIdMsg)
            to = kValIdMsg + Renumbered(done.TxMsgs, v - kValIdMsg);
        // A new index the byte cannot express leaves the source as the file had it.
        if ((v < kValIdMsg && to < kValIdMsg) || (v > kValIdMsg && to <= 255))
            row[kValIdByte] = uint8_t(to);
    }
    return done;
}

// ---- the preset window's state ----

TTrDataWizardModel::TTrDataWizardModel(TZRF8CfgRecList &records, const TTrDataPresetRows &rows, int32_t objDataCount,
                                       const TTrDataLimits &limits, const pugi::xml_document *lng,
                                       const QString &folder)
    : Rows(rows), records_(records), objDataCount_(objDataCount), limits_(limits), lng_(lng), folder_(folder)
{
}

QStringList TTrDataWizardModel::List()
{
    QStringList errors;
    entries_ = TrDataListPresets(folder_, &errors);
    // Positions in the old list mean nothing in the new one, so selection, parts and checks go
    // with it.
    selected_ = -1;
    previewed_ = false;
    Parts.clear();
    Checked.clear();
    return errors;
}

bool TTrDataWizardModel::Select(int32_t i, QString *error)
{
    // The old preview is cleared before the load, so a failure leaves no parts to check. A
    // position outside the list means no selection and is no error.
    selected_ = i;
    previewed_ = false;
    Parts.clear();
    Checked.clear();
    if (i < 0 || i >= int32_t(entries_.size()))
        return true;
    TTrDataPresetFile file;
    if (!file.Load(entries_[size_t(i)].Path, error))
        return false;
    previewed_ = file.HasWizardData();
    Parts = file.Parts(lng_, limits_, objDataCount_);
    Checked.assign(Parts.size(), false);
    return true;
}

void TTrDataWizardModel::CheckAll(bool on) { Checked.assign(Parts.size(), on); }

bool TTrDataWizardModel::Apply()
{
    if (selected_ < 0 || selected_ >= int32_t(entries_.size()))
        return false;
    TTrDataPresetFile file;
    // Select keeps no document, so the file is read again; a checked part that has gone from it
    // since is skipped.
    if (!file.Load(entries_[size_t(selected_)].Path))
        return false;
    std::vector<int32_t> checked;
    for (size_t i = 0; i < Parts.size() && i < Checked.size(); ++i)
        if (Checked[i])
            checked.push_back(Parts[i].Value);
    applied_ = TrDataApplyPresetParts(file, checked, Clear, Rows, records_, limits_);
    TrDataRenumber(records_);
    return true;
}

bool TTrDataWizardModel::Save(const QString &file, const QString &name, QString *error)
{
    const bool ok = TrDataSavePreset(file, name, Rows, objDataCount_, records_, limits_, error);
    // The folder is read again even after a failed save, which also drops the selection and the
    // checks.
    List();
    return ok;
}
