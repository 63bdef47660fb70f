#include "project/ProjectFile.h"
#include "model/ViewChange.h"

#include "project/ElementXml.h"
#include "project/ElementReaders.h"
#include "project/ProjectSplit.h"
#include "radio/RadioKeys.h"
#include "base/AtomicFile.h"
#include "base/DateTime.h"
#include "base/Codings.h"
#include "base/IniFile.h"
#include "base/LanguageTexts.h"
#include "base/LogCategories.h"
#include "base/MenuText.h"
#include "base/Services.h"
#include "model/AppSetup.h"
#include "catalogue/Catalogue.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <algorithm>
#include <atomic>
#include <future>
#include <optional>
#include <thread>
#include <cstring>
#include <memory>
#include <functional>
#include <utility>
#include <string>
#include <vector>
#include <cmath>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr int kIndentLimit = 500;
// The pieces a saved project's text is written in.
constexpr size_t kPiece = 256 * 1024;
// Files from this size are parsed in pieces on several threads (a project of a few hundred
// devices); the pieces are a few per thread, so a thread that is done early takes another.
constexpr size_t kSplitFrom = 512 * 1024;
// A file that large holds a few hundred devices at the least: every thread the machine offers.
constexpr size_t kSplitDevices = 256;
constexpr size_t kRunsPerThread = 6;
// A run is read right after it is parsed: while its text and nodes still fit the core's own
// cache, the reading finds them there instead of in memory.
constexpr size_t kMostRunBytes = 256 * 1024;
constexpr int kProjectMask = 15;
const char *const kCaption = "Fendral";
const char *const kFilter = "Fendral project files|*.k5c|All files (*.*)|*.*";

TZRF8ProjectFile *g_mainProject = nullptr;
TElementFromXml g_factory;
TFileChooser g_chooser;
std::function<void(int32_t)> g_changeHandler;
std::function<void(TZRF8Element *)> g_elementChange;
std::function<void(TMainProjectStep, TZRF8ProjectFile *)> g_mainProjectEvent;

void mainProjectStep(TMainProjectStep step, TZRF8ProjectFile *project)
{
    if (g_mainProjectEvent)
        g_mainProjectEvent(step, project);
}

QString programVersion()
{
    const QString v = QCoreApplication::applicationVersion();
    return v.isEmpty() ? QStringLiteral("0.1.0.0") : v;
}

void requestAttention() { RequestAttention(); }

// One device of the file as its reader left it.
struct TReadElement {
    uint id = 0;
    bool idError = false; // the ID is not one: the load ends here
    QString badId;        // its text
    std::unique_ptr<TZRF8Element> element;
    int32_t result = 1;
    TXmlPassRead passwords = TXmlPassRead::Ok;
};

QByteArray u8(const QString &s) { return s.toUtf8(); }

void textChild(pugi::xml_node parent, const char *name, const QString &text)
{
    pugi::xml_node n = parent.append_child(name);
    if (!text.isEmpty())
        n.text().set(u8(text).constData());
}

QString childText(pugi::xml_node parent, const char *name)
{
    return QString::fromUtf8(parent.child(name).text().get());
}

QString fileNameOnly(const QString &path) { return QFileInfo(path).fileName(); }

QString replaceAll(const QString &text, const QString &pattern, const QString &value)
{
    return ReplaceSubStr(text, pattern, value, true);
}

// Reads a project file into text (size bytes). Only a regular file is read: a folder, a device
// or a pipe is refused before any byte is asked for (a folder would ask the XML library for an
// absurd size, a pipe would block). The type is checked on the opened descriptor, so the name
// cannot be swapped in between.
bool readRegularFile(const QString &path, std::unique_ptr<char[]> &text, size_t &size)
{
    size = 0;
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat st {};
    bool ok = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
    if (ok) {
        // One byte more than the file holds: the read that finds the end needs no new room.
        size_t capacity = size_t(st.st_size) + 1;
        text.reset(new char[capacity]);
        for (;;) {
            if (size == capacity) {
                // The file grew while being read.
                std::unique_ptr<char[]> more(new char[2 * capacity]);
                std::memcpy(more.get(), text.get(), size);
                text = std::move(more);
                capacity *= 2;
            }
            const ssize_t n = ::read(fd, text.get() + size, capacity - size);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0) {
                ok = n == 0;
                break;
            }
            size += size_t(n);
        }
    }
    ::close(fd);
    return ok;
}

// The project's text, going to the file as it is made, in large pieces (the library hands it
// over a few kilobytes at a time): a copy of the whole text, or a document of every device,
// costs more memory, and more time on a heap that has to grow for it, than the writing itself.
// The temporary file is opened at the first piece, so a small project that cannot be made
// touches no file. Indented for a project a person may read, raw above kIndentLimit devices.
class TProjectText final : public pugi::xml_writer {
public:
    TProjectText(const QString &path, bool indented) : path_(path), indented_(indented) { buffer_.reserve(kPiece); }

    void write(const void *data, size_t size) override
    {
        if (buffer_.size() + size > kPiece)
            flush();
        const char *bytes = static_cast<const char *>(data);
        buffer_.insert(buffer_.end(), bytes, bytes + size);
    }

    // A node with everything in it, as the library writes it at that depth of the document.
    void Node(pugi::xml_node node, unsigned depth) { node.print(*this, indent(), flags(), pugi::encoding_utf8, depth); }

    // The start and end of an element with children at that depth, as the library writes them
    // around the children (the element's name and attributes, none of its children): its copy
    // with one empty child is written, and the child's line cut out.
    std::pair<std::string, std::string> Around(pugi::xml_node node, unsigned depth) const
    {
        pugi::xml_document frame;
        pugi::xml_node copy = frame.append_child(node.name());
        for (pugi::xml_attribute a = node.first_attribute(); a; a = a.next_attribute())
            copy.append_attribute(a.name()) = a.value();
        copy.append_child("x");
        struct TString final : pugi::xml_writer {
            std::string text;
            void write(const void *data, size_t size) override { text.append(static_cast<const char *>(data), size); }
        } text;
        copy.print(text, indent(), flags(), pugi::encoding_utf8, depth);
        std::string child = indented_ ? std::string(2 * (depth + 1), ' ') + "<x />\n" : std::string("<x/>");
        const size_t at = text.text.rfind(child);
        if (at == std::string::npos)
            return {text.text, std::string()}; // not the library's way of writing an empty child
        return {text.text.substr(0, at), text.text.substr(at + child.size())};
    }

    void Text(const std::string &text) { write(text.data(), text.size()); }

    // Whether writing failed so far (the rest need not be made).
    bool Failed() const { return file_ && file_->Failed(); }

    // The last piece written and the file put in place of the path; false with the reason when
    // anything failed.
    bool Commit(QString &why)
    {
        flush();
        if (!file_)
            file_.emplace(path_);
        if (file_->Commit())
            return true;
        why = file_->Error();
        return false;
    }

private:
    const char *indent() const { return indented_ ? "  " : ""; }
    unsigned flags() const { return indented_ ? pugi::format_indent : pugi::format_raw; }

    void flush()
    {
        if (buffer_.empty())
            return;
        if (!file_)
            file_.emplace(path_);
        file_->Write(buffer_.data(), buffer_.size());
        buffer_.clear();
    }

    QString path_;
    bool indented_;
    std::vector<char> buffer_;
    std::optional<TAtomicFileWriter> file_;
};

} // namespace

TAUTOSAVESETUP TZRF8ProjectFile::AutoSaveMode = EPFASNone;
int32_t TZRF8ProjectFile::AutoSavePeriod = 10;

TZRF8ProjectFile::TZRF8ProjectFile()
{
    Elements = std::make_unique<TZRF8Elements>();
    Log = std::make_unique<TZRF8MessageLogger>();
    Clear();
}

TZRF8ProjectFile::~TZRF8ProjectFile()
{
    Clear();
    freePlaces();
    if (ProjectElements() == Elements.get())
        SetProjectElements(nullptr);
    Log.reset();
    Elements.reset();
    if (g_mainProject == this)
        g_mainProject = nullptr;
}

void TZRF8ProjectFile::Clear()
{
    iProjectFileName.clear();
    iSavedAppName.clear();
    iSavedAppVersion.clear();
    iSavedXmlDataVer = 4;
    iSavedSystemCodePage = 0;
    iSavedDate = iSavedPrevDate = 0;
    iSaved = true;
    iLastAutoSave = Now();
    iAfterOpen = false;
    iLastAfterOpen = 0;
    lastViewMode = 8;
    lastInfoID = lastInputID = lastOutputID = 0;
    Config.ProjName.clear();
    Config.Owner.clear();
    Config.Version = 0;
    Config.Desc.clear();
    Config.DefPass.clear();
    Config.PreferedCodePage = 0;
    Config.DevNameGenerator.clear();
    ClearPlace();
    if (AppSetup.Language == 0x514E)
        SetKastelorProjectPlace();
    Elements->Clear(acForce);
}

void TZRF8ProjectFile::ClearProjectFileName()
{
    if (!iProjectFileName.isEmpty()) {
        iProjectFileName.clear();
        SetChanged();
    }
    iSavedDate = iSavedPrevDate = 0;
    iAfterOpen = false;
}

void TZRF8ProjectFile::SendDataChange(TZRF8Element *aElement)
{
    SetChanged();
    SendMessageDataChange(aElement);
}

void TZRF8ProjectFile::SendMessageDataChange(TZRF8Element *aElement)
{
    if (g_changeHandler)
        g_changeHandler(aElement ? aElement->ID : 0);
    if (aElement && g_elementChange)
        g_elementChange(aElement);
}

std::function<void(TZRF8Element *)> &TZRF8ProjectFile::ElementChangeEvent() { return g_elementChange; }

std::function<void(TMainProjectStep, TZRF8ProjectFile *)> &TZRF8ProjectFile::MainProjectEvent()
{
    return g_mainProjectEvent;
}

void TZRF8ProjectFile::SetDataChangeHandler(std::function<void(int32_t)> handler)
{
    g_changeHandler = std::move(handler);
}

std::function<void(int32_t)> TZRF8ProjectFile::DataChangeHandler() { return g_changeHandler; }

int32_t TZRF8ProjectFile::GetSavedStatus() const
{
    if (!iProjectFileName.isEmpty()) {
        if (iSaved)
            return iAfterOpen ? 2 : 1;
        return iAfterOpen ? 4 : 3;
    }
    return iSaved ? 0 : 5;
}

void TZRF8ProjectFile::warn(const QString &text) const
{
    Prompt().Ask(TPromptKind::Warning, kCaption, text, TPromptAnswer::Ok);
}

// ---- file dialogs and the save question ---------------------------------------------------------

void SetProjectFileChooser(TFileChooser chooser) { g_chooser = std::move(chooser); }

QString TZRF8ProjectFile::FileOpenQuery(const QString &initFileName)
{
    if (!g_chooser)
        return QString();
    return g_chooser({false, "k5c", kFilter, initFileName});
}

int32_t TZRF8ProjectFile::FileSaveQuery(bool beforeClean, bool saveAsRq)
{
    int32_t result = 2;
    resultString = iProjectFileName;
    if (!beforeClean) {
        result = 6;
    } else if (iSaved) {
        result = 7;
    } else {
        requestAttention();
        switch (Prompt().Ask(TPromptKind::QuestionCancel, kCaption, LngText("Messages/SaveChanges"),
                             TPromptAnswer::Cancel)) {
        case TPromptAnswer::Yes:
            result = 6;
            if (!iProjectFileName.isEmpty())
                iAfterOpen = true;
            break;
        case TPromptAnswer::No:
            result = 7;
            break;
        default:
            result = 2;
            break;
        }
    }
    if (result != 6)
        return result;
    bool saveAs = saveAsRq || iProjectFileName.isEmpty();
    if (!saveAs && QFileInfo::exists(iProjectFileName) && iAfterOpen) {
        requestAttention();
        const QString text = replaceAll(LngText("Messages/ReSaveConfirmText"), "%f", fileNameOnly(iProjectFileName));
        // Saving the file the installer opened is what Save means: Enter overwrites it, and only a
        // deliberate No leads to the save dialog.
        if (Prompt().Ask(TPromptKind::Question, LngText("Messages/ReSaveConfirmTitle"), text, TPromptAnswer::Yes) !=
            TPromptAnswer::Yes)
            saveAs = true;
    }
    if (saveAs) {
        const QString name = g_chooser ? g_chooser({true, "k5c", kFilter, resultString}) : QString();
        if (name.isEmpty())
            return 2;
        resultString = name;
    }
    return 6;
}

// ---- saving -----------------------------------------------------------------------------------

void TZRF8ProjectFile::writeSettings(pugi::xml_node root) const
{
    pugi::xml_node s = root.append_child("ProjectSettings");
    textChild(s, "ProjectName", Config.ProjName);
    textChild(s, "ProjectOwner", Config.Owner);
    textChild(s, "ProjectVersion", QString::number(Config.Version));
    for (const QString &line : Config.Desc)
        textChild(s, "ProjectDesc", line);
    textChild(s, "DeviceDefPass", XmlPassCoding(Config.DefPass, false));
    if (Config.PreferedCodePage > 0)
        textChild(s, "ProjectCP", QString::number(Config.PreferedCodePage));
    if (AnsiCodePage() > 0)
        textChild(s, "SystemCP", QString::number(AnsiCodePage()));
    for (int i = 0; i < 256; ++i) {
        if (Config.DeviceGroupName[size_t(i)].isEmpty())
            continue;
        pugi::xml_node g = s.append_child("ProjectDeviceGroup");
        g.append_attribute("Index") = i;
        g.text().set(u8(Config.DeviceGroupName[size_t(i)]).constData());
    }
    for (int i = 0; i < 8; ++i) {
        pugi::xml_node g = s.append_child("ProjectDefaultGroup");
        g.append_attribute("Index") = i;
        g.text().set(u8(LngText("PlaceSetup/GroupDef") + QString::number(i)).constData());
    }
    for (int i = 0; i < 16; ++i) {
        if (Config.UserGroupName[size_t(i)].isEmpty())
            continue;
        pugi::xml_node g = s.append_child("ProjectUserGroup");
        g.append_attribute("Index") = i;
        g.text().set(u8(Config.UserGroupName[size_t(i)]).constData());
    }
    for (PZRF8PlaceElement p = Config.PlaceArray; p; p = p->Dalsi) {
        pugi::xml_node g = s.append_child("ProjectPlace");
        g.append_attribute("Index") = p->ID;
        if (!p->Text.isEmpty())
            g.text().set(u8(p->Text).constData());
    }
    if (!Config.DevNameGenerator.isEmpty())
        textChild(s, "ProjectDeviceNameGenerator", Config.DevNameGenerator);
}

void TZRF8ProjectFile::writeProgramInfo(pugi::xml_node root, double now) const
{
    pugi::xml_node info = root.append_child("ProgramInfo");
    textChild(info, "ProgramVersion", programVersion());
    textChild(info, "XMLDataVersion", "04");
    textChild(info, "SystemCodePage", QString::number(AnsiCodePage()));
    pugi::xml_node saved = info.append_child("Saved");
    saved.text().set(u8(DateTimeToQDateTime(now).toString(QLocale().dateTimeFormat(QLocale::ShortFormat))).constData());
    saved.append_attribute("DT") = u8(DateTimeToHexText(now)).constData();
    if (iSavedDate > 0) {
        pugi::xml_node prev = info.append_child("PrevSaved");
        prev.text().set(
            u8(DateTimeToQDateTime(iSavedDate).toString(QLocale().dateTimeFormat(QLocale::ShortFormat))).constData());
        prev.append_attribute("DT") = u8(DateTimeToHexText(iSavedDate)).constData();
    }
    textChild(info, "ViewMode", QString::number(lastViewMode));
    if (lastInfoID > 0)
        textChild(info, "InfoID", QString::asprintf("%08X", unsigned(lastInfoID)));
    if (lastInputID > 0)
        textChild(info, "InputID", QString::asprintf("%08X", unsigned(lastInputID)));
    if (lastOutputID > 0)
        textChild(info, "OutputID", QString::asprintf("%08X", unsigned(lastOutputID)));
}

// The project's devices by position (the progress callback may let others add devices
// meanwhile), each made as an element of its own and handed to put, which writes it; stops at the
// first device that cannot be written, or when put asks to stop.
TZRF8ProjectFile::TElementsWritten TZRF8ProjectFile::writeElements(const std::function<bool(pugi::xml_node)> &put,
                                                                   TOnProjectFileProcess onFP)
{
    // One device's element at a time: the memory it takes is used again by the next one.
    pugi::xml_document one;
    pugi::xml_node parent = one.append_child("Elements");
    TElementsWritten w;
    w.progress = onFP ? onFP(this, nullptr, 0) : -1;
    for (int32_t i = 0; i < Elements->Size(); ++i) {
        TZRF8Element *e = Elements->At(i);
        if (!e->Platny || !e->IsInArray(kProjectMask))
            continue;
        const pugi::xml_node el = XmlWriteElement(parent, e, 4);
        if (!el) {
            w.failed = e;
            return w;
        }
        const bool more = put(el);
        parent.remove_child(el);
        if (!more)
            return w;
        ++w.written;
        if (w.progress == 1)
            w.progress = onFP(this, e, w.written);
        else if (w.progress > 0)
            --w.progress;
    }
    return w;
}

int32_t TZRF8ProjectFile::SaveToFile(const QString &nFileName, TOnProjectFileProcess onFP)
{
    lastError.clear();
    startTick = Clock().msec();
    const bool wasAfterOpen = iAfterOpen;
    const uint8_t wasLast = iLastAfterOpen;
    iAfterOpen = false;
    iLastAfterOpen = 0;
    auto fail = [&](int32_t code, const QString &why) {
        // The project stays as it was: name, saved state and the open-state flags.
        iAfterOpen = wasAfterOpen;
        iLastAfterOpen = wasLast;
        lastError = why;
        qCWarning(lcProject).noquote() << "project" << nFileName << "not saved (" + QString::number(code) + "):" << why;
        Prompt().Ask(TPromptKind::Error, kCaption,
                     replaceAll(LngText("Messages/ProjectSaveError"), "%f", nFileName) + "\r" + why, TPromptAnswer::Ok);
        return code;
    };
    if (!Config.DefPass.isEmpty() && !RadioKeys().Has(TRadioKey::ProjectPassMask))
        return fail(EPF_SAVE_ELEMENT_ERROR, LngText("Messages/ProjectSaveNoKey"));
    // Passwords that could not be read at opening would be lost in the file: only the user
    // may drop them.
    if (iPassRead != TXmlPassRead::Ok) {
        requestAttention();
        if (Prompt().Ask(TPromptKind::Question, kCaption, LngText("Messages/ProjectPassDropQuestion"),
                         TPromptAnswer::No) != TPromptAnswer::Yes) {
            iAfterOpen = wasAfterOpen;
            iLastAfterOpen = wasLast;
            lastError = LngText("Messages/ProjectPassDropQuestion");
            return EPF_SAVE_PASSWORDS_KEPT;
        }
    }

    // The document without the devices: their elements are made one at a time and written as
    // they are made, between the tags of "Elements" (or, with none written, that element empty).
    pugi::xml_document doc;
    pugi::xml_node decl = doc.append_child(pugi::node_declaration);
    decl.append_attribute("version") = "1.0";
    decl.append_attribute("encoding") = "UTF-8";
    decl.append_attribute("standalone") = "yes";
    pugi::xml_node root = doc.append_child("Data");
    const double now = Now();
    writeProgramInfo(root, now);
    writeSettings(root);
    pugi::xml_node els = root.append_child("Elements");
    resultInt = Elements->Count(kProjectMask);
    els.append_attribute("Count") = resultInt;
    els.append_attribute("ASM") = Elements->AddOnEnd ? "END" : "ID";

    // The text's layout hangs on the number of devices written, known at the end: it is
    // foreseen, and in the rare save whose progress let that number cross the limit, the text is
    // written again in the layout of the devices then in the project (the first text never
    // reaches the path).
    const auto writable = [this] {
        int32_t n = 0;
        for (int32_t i = 0; i < Elements->Size(); ++i)
            if (Elements->At(i)->Platny && Elements->At(i)->IsInArray(kProjectMask))
                ++n;
        return n;
    };
    bool logMade = false;
    std::optional<TProjectText> text;
    const auto writeText = [&](bool indented, const TOnProjectFileProcess &progress) {
        text.emplace(nFileName, indented);
        text->Node(decl, 0);
        const std::pair<std::string, std::string> dataTags = text->Around(root, 0);
        text->Text(dataTags.first);
        for (pugi::xml_node n = root.first_child(); n != els; n = n.next_sibling())
            text->Node(n, 1);
        const std::pair<std::string, std::string> elsTags = text->Around(els, 1);
        bool first = true;
        const TElementsWritten w = writeElements(
            [&](pugi::xml_node el) {
                if (first)
                    text->Text(elsTags.first);
                first = false;
                text->Node(el, 2);
                return !text->Failed();
            },
            progress);
        if (w.failed || text->Failed())
            return w;
        if (first)
            text->Node(els, 1); // no device: the element empty
        else
            text->Text(elsTags.second);
        // The log after the devices, as it has always been made.
        if (!logMade)
            Log->SaveToXML(doc, &root);
        logMade = true;
        for (pugi::xml_node n = els.next_sibling(); n; n = n.next_sibling())
            text->Node(n, 1);
        text->Text(dataTags.second);
        return w;
    };
    const bool indented = writable() <= kIndentLimit;
    TElementsWritten w = writeText(indented, onFP);
    const int32_t progress = w.progress;
    if (!w.failed && !text->Failed() && (w.written <= kIndentLimit) != indented)
        w = writeText(writable() <= kIndentLimit, nullptr);
    if (w.failed) {
        text.reset(); // its temporary file goes
        return fail(EPF_SAVE_ELEMENT_ERROR, replaceAll(LngText("Messages/ProjectSaveElement"), "%d",
                                                       QString::asprintf("%06X", unsigned(w.failed->ID) & 0xFFFFFFu)));
    }
    if (progress > 0)
        onFP(this, nullptr, w.written);

    // A temporary file beside the target, renamed over it only when everything was written.
    QString why;
    if (!text->Commit(why))
        return fail(EPF_SAVE_WRITE_ERROR, why);
    iProjectFileName = nFileName;
    iSavedPrevDate = iSavedDate;
    iSavedDate = now;
    iSaved = true;
    iPassRead = TXmlPassRead::Ok; // the file now holds what the project holds
    return 0;
}

// ---- loading ----------------------------------------------------------------------------------

void TZRF8ProjectFile::readSettings(pugi::xml_node root)
{
    const pugi::xml_node s = root.child("ProjectSettings");
    if (!s)
        return;
    ClearPlace();
    Config.ProjName = childText(s, "ProjectName");
    Config.Owner = childText(s, "ProjectOwner");
    Config.Version = XmlReadInt(s.child("ProjectVersion"), "", 0);
    Config.Desc.clear();
    for (pugi::xml_node d = s.child("ProjectDesc"); d; d = d.next_sibling("ProjectDesc"))
        Config.Desc << QString::fromUtf8(d.text().get());
    Config.DefPass.clear();
    if (s.child("DeviceDefPass")) {
        TXmlPassRead state = TXmlPassRead::Ok;
        Config.DefPass = XmlPassDecode(childText(s, "DeviceDefPass"), state);
        XmlMergePassRead(iPassRead, state);
    }
    // 0 means none; a negative number in a file means none too (it would not be written back).
    Config.PreferedCodePage = std::max(0, XmlReadInt(s.child("ProjectCP"), "", 0));
    for (pugi::xml_node g = s.child("ProjectDeviceGroup"); g; g = g.next_sibling("ProjectDeviceGroup")) {
        const int32_t i = XmlReadInt(g, "Index", -1);
        if (i >= 0 && i <= 255)
            Config.DeviceGroupName[size_t(i)] = QString::fromUtf8(g.text().get());
    }
    Config.DeviceGroupName[0] = LngText("PlaceSetup/DeviceGroup0");
    for (pugi::xml_node g = s.child("ProjectUserGroup"); g; g = g.next_sibling("ProjectUserGroup")) {
        const int32_t i = XmlReadInt(g, "Index", -1);
        if (i >= 0 && i <= 15)
            Config.UserGroupName[size_t(i)] = QString::fromUtf8(g.text().get());
    }
    PZRF8PlaceElement last = nullptr;
    for (pugi::xml_node p = s.child("ProjectPlace"); p; p = p.next_sibling("ProjectPlace")) {
        const int32_t i = XmlReadInt(p, "Index", -1);
        if (i < 0 || i > 0xFFFFFF)
            continue;
        // The file's text stands as it is, an empty one too.
        const QString text = QString::fromUtf8(p.text().get());
        const uint32_t section = uint32_t(i) & 0xFF0000;
        if (PZRF8PlaceElement pe = placeElement(uint32_t(i), &text, last && last->ID <= section ? last : nullptr))
            last = pe;
    }
    Config.DevNameGenerator = childText(s, "ProjectDeviceNameGenerator");
}

// One open of a project file: the file's text, its document (whole, or the outline of a large
// file read in pieces), the devices as their readers left them, the log's records, and the
// progress told on the way.
class TProjectLoad {
public:
    TProjectLoad(TZRF8ProjectFile *project, TOnProjectFileProcess onFP) : project_(project), onFP_(std::move(onFP)) {}

    // Reads the file into the buffer; false when it is no regular file that can be read.
    bool ReadText(const QString &fileName)
    {
        fileName_ = fileName;
        read_ = readRegularFile(fileName, text_, textSize_);
        logTime_ = Clock().now();
        return read_;
    }
    // A large project is parsed in pieces on several threads: the devices and the log lines in
    // runs, the rest as the outline document. False when the file is not that large, or at any
    // doubt about the cut: it is then to be parsed whole.
    bool ReadInPieces()
    {
        const unsigned threads = read_ && textSize_ >= kSplitFrom ? TElementReaders::ThreadsFor(kSplitDevices) : 1;
        // The readers' helpers wake up while the text is cut and its outline parsed.
        if (threads > 1)
            runReaders_.emplace(threads);
        split_ =
            threads > 1 && SplitProjectText(text_.get(), textSize_,
                                            std::min(textSize_ / (threads * kRunsPerThread), kMostRunBytes), pieces_);
        if (split_)
            split_ = ParseOutline();
        if (split_)
            split_ = ReadRuns();
        return split_;
    }
    // The whole file as one document; its message log needs nothing of the devices and is
    // decoded on a worker while they are read. False when the file is not a project's XML.
    bool ReadWhole()
    {
        pieces_ = TProjectPieces();
        doc_.reset();
        // The runs were parsed in the text itself: a whole parse needs it as the file has it.
        if (read_ && runsParsed_) {
            runsParsed_ = false;
            read_ = readRegularFile(fileName_, text_, textSize_);
        }
        if (read_)
            parsed_ = doc_.load_buffer_inplace(text_.get(), textSize_);
        const pugi::xml_node root = doc_.child("Data");
        if (!read_ || !parsed_ || !root)
            return false;
        try {
            logLines_ = std::async(std::launch::async, [root, logTime = logTime_] {
                return TZRF8MessageLogger::ReadXMLLines(root, logTime);
            });
        } catch (const std::system_error &) {
            // No thread to be had: the log is read after the devices.
        }
        dataVersion_ = DataVersionOf(root);
        const pugi::xml_node els = root.child("Elements");
        StartProgress(els);
        // The first "Element" and every element after it.
        std::vector<pugi::xml_node> items;
        for (pugi::xml_node x = els.child("Element"); x; x = x.next_sibling())
            if (x.type() == pugi::node_element)
                items.push_back(x);
        devices_.resize(items.size());
        runReaders_.reset();
        TElementReaders readers(TElementReaders::ThreadsFor(items.size()));
        readers.Run(
            items.size(), [&](size_t i) { return ReadDevice(items[i], devices_[i]); }, [this] { Tell(); });
        return true;
    }
    // All read: the progress shows it before the devices are taken.
    void TellAllRead()
    {
        for (auto it = devices_.rbegin(); n_ > 0 && it != devices_.rend(); ++it) {
            if (it->element) {
                n_ = onFP_(project_, it->element.get(), done_.load());
                break;
            }
        }
    }
    // The progress's last step: the number of devices that joined the project.
    void TellMade(int32_t made)
    {
        if (n_ > 0)
            onFP_(project_, nullptr, made);
    }

    pugi::xml_node Root() const { return doc_.child("Data"); }
    uint32_t DataVersion() const { return dataVersion_; }
    // The devices in file order as their readers left them.
    std::vector<TReadElement> &Devices() { return devices_; }
    // Whether the log's records were made ready on the readers' threads
    // (TZRF8MessageLogger::PrepareRun).
    bool LogPrepared() const { return split_ && logPrepared_; }
    // Whether the log is left as its text (TZRF8MessageLogger::ReplaceWithText), and that text.
    bool LogUnread() const { return split_ && logUnread_; }
    std::string TakeLogText() { return std::move(logText_); }
    double LogTime() const { return logTime_; }
    // The log's records: read with the pieces, decoded by the worker, or read now.
    std::vector<std::unique_ptr<TZRF8Message>> TakeLog()
    {
        if (!split_)
            logRecords_ = logLines_.valid() ? logLines_.get() : TZRF8MessageLogger::ReadXMLLines(Root(), logTime_);
        return std::move(logRecords_);
    }

private:
    static uint32_t DataVersionOf(pugi::xml_node root)
    {
        bool ok = false;
        const uint ver = childText(root.child("ProgramInfo"), "XMLDataVersion").trimmed().toUInt(&ok, 10);
        return ok ? ver : 0u;
    }

    // The outline's "Elements" and "Log" must be the nodes the cuts were made in.
    bool ParseOutline()
    {
        parsed_ = doc_.load_buffer_inplace(pieces_.outline.data(), pieces_.outline.size());
        const pugi::xml_node root = doc_.child("Data");
        const auto cutHere = [](pugi::xml_node node, const TProjectSection &section) {
            return node && size_t(node.offset_debug()) == section.outlineTag + 1 && !node.first_child();
        };
        return parsed_ && cutHere(root.child("Elements"), pieces_.elements) &&
               (pieces_.log.runs.empty() || cutHere(root.child("Log"), pieces_.log));
    }

    // Parses and reads the runs of the cut file on the readers' threads. False when a run does
    // not parse as whole elements: the cut or the file is not what it seemed.
    bool ReadRuns()
    {
        const pugi::xml_node root = doc_.child("Data");
        dataVersion_ = DataVersionOf(root);
        StartProgress(root.child("Elements"));
        // The jobs: the log's runs first (each only looked over), then the devices' runs.
        const size_t logRuns = pieces_.log.runs.size();
        const size_t deviceRuns = pieces_.elements.runs.size();
        std::vector<std::vector<std::unique_ptr<TZRF8Message>>> runRecords(logRuns);
        std::vector<std::vector<TReadElement>> runDevices(deviceRuns);
        std::vector<char> broken(logRuns + deviceRuns, 0);
        // The log's runs of plain lines as the program writes them.
        std::vector<char> plain(logRuns, 0);
        // The progress is told by this thread, for the devices of every reader. Each run is parsed
        // in its own stretch of the text (the runs do not overlap, and the outline has its own
        // copy), without a copy of it.
        runsParsed_ = true;
        runReaders_->Run(
            logRuns + deviceRuns,
            [&](size_t k) {
                const bool isLog = k < logRuns;
                const auto [begin, end] = isLog ? pieces_.log.runs[k] : pieces_.elements.runs[k - logRuns];
                // A run of log lines as the program writes them is left as text for the log to
                // read when it is first used (a document of its many small elements would only be
                // walked once and thrown away). Any other run is parsed and read now.
                if (isLog && TZRF8MessageLogger::PlainLineRun(text_.get() + begin, text_.get() + end)) {
                    plain[k] = 1;
                    return true;
                }
                pugi::xml_document part;
                if (!part.load_buffer_inplace(text_.get() + begin, end - begin,
                                              pugi::parse_default | pugi::parse_fragment, pugi::encoding_utf8)) {
                    broken[k] = 1;
                    return false;
                }
                if (isLog) {
                    // Made ready while the records are still in this thread's cache, numbered
                    // from 1 in the run; the runs before it are counted on once all are read.
                    TZRF8MessageLogger::ReadXMLLineRun(part.child("LogLine"), logTime_, runRecords[k]);
                    TZRF8MessageLogger::PrepareRun(runRecords[k], 1);
                    return true;
                }
                std::vector<TReadElement> &out = runDevices[k - logRuns];
                for (pugi::xml_node x = part.first_child(); x; x = x.next_sibling()) {
                    if (x.type() != pugi::node_element)
                        continue;
                    out.emplace_back();
                    if (!ReadDevice(x, out.back()))
                        return false;
                }
                return true;
            },
            [this] { Tell(); });
        if (std::find(broken.begin(), broken.end(), 1) != broken.end()) {
            done_ = 0;
            lastRead_ = nullptr; // its run is gone
            return false;
        }
        // A log of plain runs only goes to the log as its text, in the runs' order.
        if (logRuns > 0 && std::find(plain.begin(), plain.end(), 0) == plain.end()) {
            size_t bytes = 0;
            for (const auto &[begin, end] : pieces_.log.runs)
                bytes += end - begin;
            logText_.reserve(bytes);
            for (const auto &[begin, end] : pieces_.log.runs)
                logText_.append(text_.get() + begin, end - begin);
            logUnread_ = true;
        } else {
            // Plain runs beside others (a log another program wrote) are read here.
            for (size_t k = 0; k < logRuns; ++k) {
                if (!plain[k])
                    continue;
                const auto [begin, end] = pieces_.log.runs[k];
                TZRF8MessageLogger::ReadLineRunText(text_.get() + begin, text_.get() + end, logTime_, runRecords[k]);
                TZRF8MessageLogger::PrepareRun(runRecords[k], 1);
            }
        }
        // Each log run numbered on from where the runs before it end.
        if (logRuns > 0 && !logUnread_) {
            uint32_t before = 0;
            for (std::vector<std::unique_ptr<TZRF8Message>> &run : runRecords) {
                if (before > 0) {
                    for (std::unique_ptr<TZRF8Message> &m : run)
                        if (m)
                            m->Index += before;
                }
                before += uint32_t(run.size());
            }
            logPrepared_ = true;
        }
        for (std::vector<TReadElement> &run : runDevices)
            for (TReadElement &r : run)
                devices_.push_back(std::move(r));
        size_t records = 0;
        for (const std::vector<std::unique_ptr<TZRF8Message>> &run : runRecords)
            records += run.size();
        logRecords_.reserve(records);
        for (std::vector<std::unique_ptr<TZRF8Message>> &run : runRecords)
            for (std::unique_ptr<TZRF8Message> &m : run)
                logRecords_.push_back(std::move(m));
        // A log left in the outline (written by another program) is read here.
        if (!logRuns)
            logRecords_ = TZRF8MessageLogger::ReadXMLLines(root, logTime_);
        return true;
    }

    // The progress starts once, with the count the file gives or the elements counted.
    void StartProgress(pugi::xml_node els)
    {
        if (progressStarted_)
            return;
        progressStarted_ = true;
        int32_t count = XmlReadInt(els, "Count", 0);
        if (count <= 0) {
            count = 0;
            for (pugi::xml_node x = els.child("Element"); x; x = x.next_sibling())
                ++count;
        }
        project_->resultInt = count;
        n_ = els ? (onFP_ ? onFP_(project_, nullptr, 0) : -1) : 0;
    }

    // Tells the progress on this thread, as far as all the readers have come; a device the
    // catalogue does not know is not shown, it counts with the next. Every step the progress
    // asked for is told, however many devices came at once: how often the window hears of an
    // open does not hang on which threads read the devices.
    void Tell()
    {
        TZRF8Element *e = lastRead_.load(std::memory_order_acquire);
        if (n_ <= 0 || !e)
            return;
        const int32_t now = done_.load(std::memory_order_relaxed);
        // After a read in pieces gave way to a whole read, the count starts again: the progress
        // stays where it was until it is passed.
        int32_t advance = now - reported_;
        if (advance <= 0)
            return;
        while (n_ > 0 && advance >= n_) {
            reported_ += n_;
            advance -= n_;
            n_ = onFP_(project_, e, reported_);
        }
        if (n_ > 0)
            n_ -= advance;
        reported_ = now;
    }

    // Makes the device of one element (each element is its own; the catalogue and the language
    // texts are only looked up, so this runs on several threads). False when the load ends at
    // it: no usable ID, or data that cannot be read.
    bool ReadDevice(pugi::xml_node x, TReadElement &r)
    {
        const pugi::xml_node idNode = x.child("ID");
        bool idOk = false;
        r.id = idNode ? XmlHexID(idNode.text().get(), idOk) : 0;
        if (!idOk || r.id > 0xFFFFFF) {
            r.idError = true;
            r.badId = idNode ? QString::fromUtf8(idNode.text().get()).trimmed() : QStringLiteral("neplatne id");
            return false;
        }
        if (g_factory) {
            // No view sees the device before it joins the project, which tells the views once.
            const ViewChange::TUnseenScope unseen;
            r.element = g_factory(int32_t(r.id), x, dataVersion_, r.result);
        }
        r.passwords = XmlLastReadPasswords();
        if (r.element)
            lastRead_.store(r.element.get(), std::memory_order_release);
        done_.fetch_add(1, std::memory_order_relaxed);
        return !(r.element && r.result < 0);
    }

    TZRF8ProjectFile *project_;
    TOnProjectFileProcess onFP_;
    // The progress: n_ devices to the next report (0 or less: none), reported_ of done_ told.
    int32_t n_ = 0;
    int32_t reported_ = 0;
    std::atomic<int32_t> done_{0};
    // The device a reader made last (any reader), for the progress's detail line.
    std::atomic<TZRF8Element *> lastRead_{nullptr};
    bool progressStarted_ = false;
    double logTime_ = 0; // the log's records are timed from the read
    uint32_t dataVersion_ = 0;
    std::vector<TReadElement> devices_;
    std::vector<std::unique_ptr<TZRF8Message>> logRecords_;

    // The text stays in this buffer while the document lives: parsed in place, not copied.
    std::unique_ptr<char[]> text_;
    size_t textSize_ = 0;
    bool read_ = false;
    QString fileName_;
    bool runsParsed_ = false; // the text holds runs parsed in place
    // The outline's text stays while the document lives (declared first, destroyed last).
    TProjectPieces pieces_;
    pugi::xml_document doc_;
    pugi::xml_parse_result parsed_;
    bool split_ = false;
    bool logPrepared_ = false;
    bool logUnread_ = false;
    std::string logText_;
    std::optional<TElementReaders> runReaders_;
    // The log decoded on a worker: destroyed first, so the document and its text stay until
    // the worker is done, on every way out.
    std::future<std::vector<std::unique_ptr<TZRF8Message>>> logLines_;
};

int32_t TZRF8ProjectFile::LoadFromFile(const QString &nFileName, TOnProjectFileProcess onFP)
{
    lastError.clear();
    startTick = Clock().msec();
    if (nFileName.isEmpty())
        return 0;
    if (!QFileInfo::exists(nFileName)) {
        const QString t = replaceAll(LngText("Messages/ProjectFileNotFound"), "%f", nFileName);
        warn(t);
        lastError = t;
        return -1;
    }
    TProjectLoad load(this, std::move(onFP));
    const bool read = load.ReadText(nFileName);
    if (!(read && load.ReadInPieces()) && !load.ReadWhole()) {
        const QString t = replaceAll(LngText("Messages/ProjectLoadError"), "%f", nFileName);
        warn(t);
        return failLoad(EPF_LOAD_XML_ERROR, t);
    }
    load.TellAllRead();

    // The project is now the file's.
    const pugi::xml_node root = load.Root();
    iProjectFileName = nFileName;
    iAfterOpen = true;
    iSaved = true;
    iPassRead = TXmlPassRead::Ok;
    readProgramInfo(root.child("ProgramInfo"), load.DataVersion());
    readSettings(root);
    Elements->AddOnEnd = QString::fromUtf8(root.child("Elements").attribute("ASM").value()) != "ID";

    int32_t made = 0;
    QString unsupported;
    if (const int32_t failed = joinDevices(load, nFileName, made, unsupported); failed != 0)
        return failed;
    load.TellMade(made);
    if (load.LogUnread())
        Log->ReplaceWithText(load.TakeLogText(), load.LogTime());
    else if (load.LogPrepared())
        Log->ReplaceWithPrepared(load.TakeLog());
    else
        Log->ReplaceMessages(load.TakeLog());
    iSaved = true;
    warnAfterLoad(unsupported);
    return 1;
}

int32_t TZRF8ProjectFile::failLoad(int32_t code, const QString &why)
{
    // Whatever stops the load part-way leaves a project that is neither named nor saved, so it
    // can never be written over the file it came from.
    iProjectFileName.clear();
    iSaved = false;
    iAfterOpen = false;
    lastError = why;
    return code;
}

void TZRF8ProjectFile::readProgramInfo(pugi::xml_node info, uint32_t dataVersion)
{
    iSavedXmlDataVer = dataVersion;
    iSavedAppVersion = info.child("ProgramVersion") ? childText(info, "ProgramVersion") : QStringLiteral("?.?.?.?");
    if (iSavedXmlDataVer > 4)
        warn(LngText("Messages/NewerProjectType") + "\r(" + iSavedAppVersion + ")");
    else if (iSavedXmlDataVer < 4)
        warn(LngText("Messages/OlderProjectType"));
    iSavedDate = info.child("Saved").text().empty() ? 0 : XmlReadDateTime(info.child("Saved"), "DT", 0);
    iSavedPrevDate = info.child("PrevSaved").text().empty() ? 0 : XmlReadDateTime(info.child("PrevSaved"), "DT", 0);
    SetLastIDValue(EPFlastViewMode, XmlReadInt(info.child("ViewMode"), "", 1));
    SetLastIDValue(EPFlastInfoID, XmlReadHex(info.child("InfoID"), "", 0));
    SetLastIDValue(EPFlastInputID, XmlReadHex(info.child("InputID"), "", 0));
    SetLastIDValue(EPFLastOutputID, XmlReadHex(info.child("OutputID"), "", 0));
}

int32_t TZRF8ProjectFile::joinDevices(TProjectLoad &load, const QString &fileName, int32_t &made, QString &unsupported)
{
    // The elements read join the list as one batch: at the end, or where the load stops.
    std::vector<std::unique_ptr<TZRF8Element>> loaded;
    struct TJoin {
        TZRF8Elements &list;
        std::vector<std::unique_ptr<TZRF8Element>> &loaded;
        ~TJoin() { list.AddBatch(std::move(loaded)); }
    } join{*Elements, loaded};
    for (TReadElement &r : load.Devices()) {
        if (r.idError) {
            const QString t = "ID Error (" + r.badId + ")";
            Prompt().Ask(TPromptKind::Information, kCaption, t, TPromptAnswer::Ok);
            return failLoad(EPF_LOAD_BAD_ID, t);
        }
        if (!r.element) {
            unsupported += QString::asprintf("%06X; ", r.id);
            continue;
        }
        if (r.result < 0) {
            // The element is known but its data could not be read: the load fails as a whole.
            warn(replaceAll(LngText("Messages/ProjectLoadError"), "%f", fileName));
            return failLoad(EPF_LOAD_ELEMENT_ERROR, QString::asprintf("%06X (%d)", r.id, r.result));
        }
        XmlMergePassRead(iPassRead, r.passwords);
        loaded.push_back(std::move(r.element));
        ++made;
    }
    Elements->AddBatch(std::move(loaded));
    loaded.clear();
    return 0;
}

void TZRF8ProjectFile::warnAfterLoad(QString unsupported)
{
    if (!unsupported.isEmpty()) {
        if (unsupported.size() > 320)
            unsupported = unsupported.left(312) + "...";
        warn(LngText("Messages/NotSupportedID") + "\r(" + unsupported + ")");
        iSaved = false;
    }
    if (iPassRead == TXmlPassRead::NoKey)
        warn(LngText("Messages/ProjectPassNoKey"));
    else if (iPassRead == TXmlPassRead::WrongKey)
        warn(LngText("Messages/ProjectPassWrongKey"));
}

// ---- last view --------------------------------------------------------------------------------

int32_t TZRF8ProjectFile::GetLastIDValue(TEPFLASTINDEX iID, bool bClearFlag)
{
    const uint8_t bit = uint8_t(1u << iID);
    if (!(iLastAfterOpen & bit))
        return 0;
    if (bClearFlag)
        iLastAfterOpen &= uint8_t(~bit);
    switch (iID) {
    case EPFlastViewMode:
        return lastViewMode;
    case EPFlastInfoID:
        return lastInfoID;
    case EPFlastInputID:
        return lastInputID;
    case EPFLastOutputID:
        return lastOutputID;
    }
    return 0;
}

void TZRF8ProjectFile::SetLastIDValue(TEPFLASTINDEX iID, int32_t value)
{
    switch (iID) {
    case EPFlastViewMode:
        lastViewMode = value;
        break;
    case EPFlastInfoID:
        lastInfoID = value;
        break;
    case EPFlastInputID:
        lastInputID = value;
        break;
    case EPFLastOutputID:
        lastOutputID = value;
        break;
    }
    if (value > 0)
        iLastAfterOpen |= uint8_t(1u << iID);
}

// ---- places -----------------------------------------------------------------------------------

void TZRF8ProjectFile::freePlaces()
{
    PZRF8PlaceElement p = Config.PlaceArray;
    while (p) {
        PZRF8PlaceElement next = p->Dalsi;
        delete p;
        p = next;
    }
    Config.PlaceArray = nullptr;
}

int32_t TZRF8ProjectFile::ClearPlace()
{
    for (QString &g : Config.DeviceGroupName)
        g.clear();
    Config.DeviceGroupName[0] = LngText("PlaceSetup/DeviceGroup0");
    for (QString &g : Config.UserGroupName)
        g.clear();
    freePlaces();
    return 0;
}

PZRF8PlaceElement TZRF8ProjectFile::AddPlaceElement(uint32_t nPlaceIndex, const QString &nText)
{
    return placeElement(nPlaceIndex, nText.isEmpty() ? nullptr : &nText);
}

PZRF8PlaceElement TZRF8ProjectFile::placeElement(uint32_t nPlaceIndex, const QString *nText, PZRF8PlaceElement from)
{
    nPlaceIndex &= 0xFFFFFF;
    if (nPlaceIndex == 0)
        return nullptr;
    const uint32_t section = (nPlaceIndex >> 16) & 0xFF, floor = (nPlaceIndex >> 8) & 0xFF, room = nPlaceIndex & 0x7F;
    // The list is sorted by ID, and a section's ID is below its floors' and rooms' IDs.
    PZRF8PlaceElement walk = from && from->ID <= (nPlaceIndex & 0xFF0000u) ? from : Config.PlaceArray;
    PZRF8PlaceElement prev = walk ? walk->Predchozi : nullptr;
    for (uint32_t mask : {0xFF0000u, 0xFFFF00u, 0xFFFFFFu}) {
        const uint32_t level = nPlaceIndex & mask;
        while (walk && walk->ID < level) {
            prev = walk;
            walk = walk->Dalsi;
        }
        if (!walk || walk->ID != level) {
            auto *p = new TZRF8PlaceElement();
            p->ID = level;
            if (level == nPlaceIndex && nText)
                p->Text = *nText;
            else if (mask == 0xFF0000u)
                p->Text = LngText("ProjectSetup/HouseSetup/Section") + " " + QString::number(section);
            else if (mask == 0xFFFF00u)
                p->Text = LngText("ProjectSetup/HouseSetup/Floor") + " " + QString::number(section) + "/" +
                          QString::number(floor);
            else
                p->Text =
                    LngText((nPlaceIndex & 0x80) ? "ProjectSetup/HouseSetup/Cabinet" : "ProjectSetup/HouseSetup/Room") +
                    " " + QString::number(section) + "/" + QString::number(floor) + "/" + QString::number(room);
            p->Predchozi = prev;
            p->Dalsi = walk;
            if (prev)
                prev->Dalsi = p;
            else
                Config.PlaceArray = p;
            if (walk)
                walk->Predchozi = p;
            walk = p;
        }
        if (level == nPlaceIndex) {
            if (nText)
                walk->Text = *nText;
            return walk;
        }
    }
    return nullptr;
}

int32_t TZRF8ProjectFile::DeletePlaceElement(PZRF8PlaceElement AElement)
{
    if (!AElement)
        return 0;
    const uint32_t id = AElement->ID;
    uint32_t mask = 0;
    if ((id & 0xFF0000) && !(id & 0xFFFF))
        mask = 0xFF0000;
    else if ((id & 0xFFFF00) && !(id & 0xFF))
        mask = 0xFFFF00;
    if (mask) {
        while (AElement->Dalsi && (AElement->Dalsi->ID & mask) == id) {
            PZRF8PlaceElement d = AElement->Dalsi;
            AElement->Dalsi = d->Dalsi;
            if (d->Dalsi)
                d->Dalsi->Predchozi = AElement;
            delete d;
        }
    }
    if (AElement->Predchozi)
        AElement->Predchozi->Dalsi = AElement->Dalsi;
    else
        Config.PlaceArray = AElement->Dalsi;
    if (AElement->Dalsi)
        AElement->Dalsi->Predchozi = AElement->Predchozi;
    delete AElement;
    return 0;
}

QString TZRF8ProjectFile::GetProjectPlaceName(uint32_t nPlaceIndex, uint32_t nPlaceMask, bool altName) const
{
    const uint32_t id = nPlaceIndex & nPlaceMask;
    for (PZRF8PlaceElement p = Config.PlaceArray; p; p = p->Dalsi)
        if (p->ID == id)
            return p->Text;
    if (!altName)
        return QString();
    uint32_t number = 0;
    if (!(nPlaceMask & 0xFFFF))
        number = (id >> 16) & 0xFF;
    else if (!(nPlaceMask & 0xFF))
        number = (id >> 8) & 0xFF;
    else if (!(nPlaceMask & 0x0F000000))
        number = id & 0x7F;
    return number ? "(" + QString::number(number) + ")" : QString();
}

int32_t TZRF8ProjectFile::SetKastelorProjectPlace()
{
    ClearPlace();
    for (int i = 1; i <= 50; ++i)
        Config.DeviceGroupName[size_t(i)] = "Cell" + QString::number(i);
    for (uint32_t c = 'A'; c <= 'Z'; ++c) {
        AddPlaceElement(c << 16, QString(QChar(char16_t(c))));
        for (uint32_t f = 1; f <= 15; ++f)
            AddPlaceElement((c << 16) | (f << 8), QString::number(f));
    }
    return 0;
}

QString TZRF8ProjectFile::GetAppTitleProjectName() const
{
    if (iProjectFileName.isEmpty())
        return iSaved ? QString() : "*(" + StripMnemonic(LngText("MainMenu/File/New")) + ") - ";
    QString name = fileNameOnly(iProjectFileName);
    const int dot = int(name.indexOf('.'));
    if (dot >= 0)
        name = name.left(dot);
    return iSaved ? name + " - " : "*" + name + " - ";
}

QString TZRF8ProjectFile::GetAppStatusBarProjectName() const
{
    return (iSaved ? QStringLiteral("  ") : QStringLiteral("* ")) + iProjectFileName;
}

// ---- automatic save ---------------------------------------------------------------------------

int32_t TZRF8ProjectFile::AutoSaveTimer() const
{
    return int32_t(std::trunc((Now() - iLastAutoSave) * 86400.0 + 1e-6));
}

void TZRF8ProjectFile::AutoSaveResetTimer() { iLastAutoSave = Now(); }

bool TZRF8ProjectFile::AutoSaveProcess()
{
    if (iSaved) {
        AutoSaveResetTimer();
        return false;
    }
    return AutoSaveTimer() > AutoSavePeriod * 60 && AutoSaveMode != EPFASNone;
}

TAUTOSAVESETUP TZRF8ProjectFile::AutoSaveQuery(int32_t)
{
    AutoSaveResetTimer();
    if (iSaved)
        return EPFASNone;
    TAUTOSAVESETUP r = EPFASNone;
    switch (AutoSaveMode) {
    case EPFASWarn:
    case EPFASWarnSA: {
        const bool sa = AutoSaveMode == EPFASWarnSA;
        requestAttention();
        const QString caption =
            "\"" + StripMnemonic(LngText(sa ? "MainMenu/File/SaveAs" : "MainMenu/File/Save")) + "\"";
        const QString text = LngText("ApplicationSetup/PFAutoSave") + "\r\n\r\n" +
                             replaceAll(LngText("Messages/AutoSaveConfirmText"), "%a", caption);
        if (Prompt().Ask(TPromptKind::Question, kCaption, text, TPromptAnswer::No) == TPromptAnswer::Yes)
            r = sa ? EPFASSaveAs : EPFASSave;
        break;
    }
    case EPFASSave:
    case EPFASSaveAs:
        r = AutoSaveMode;
        break;
    default:
        break;
    }
    AutoSaveResetTimer();
    return r;
}

QString TZRF8ProjectFile::AutoSaveDebugString() const
{
    const int32_t s = AutoSaveTimer() - AutoSavePeriod * 60;
    if (s >= -1)
        return QStringLiteral("-GO-");
    if (s < -99)
        return "{" + QString::number(s / 60) + " min}";
    return "{" + QString::number(s) + " s}";
}

// ---- class-wide -------------------------------------------------------------------------------

namespace {

// What the device trees' branch texts ask of the project: the main project's place names and
// device-group names. It reads whichever project is the main one at the time of the question,
// so replacing or freeing the main project never leaves the trees a project that is gone.
class TMainProjectTreeNames final : public TTreeCacheProject {
public:
    bool PlaceName(uint32_t placeID, QString &name) const override
    {
        const TZRF8ProjectFile *p = TZRF8ProjectFile::GetMainProject();
        if (!p)
            return false;
        for (PZRF8PlaceElement e = p->Config.PlaceArray; e; e = e->Dalsi) {
            if (e->ID == placeID) {
                name = e->Text;
                return true;
            }
        }
        return false;
    }
    QString DeviceGroupName(int32_t group) const override { return GetDeviceGroupName(group, true); }
};

const TMainProjectTreeNames g_mainProjectTreeNames;

} // namespace

void TZRF8ProjectFile::InitMainProject()
{
    auto *p = new TZRF8ProjectFile();
    p->SetAsMainProject(true);
}

void TZRF8ProjectFile::SetAsMainProject(bool deletePrevious)
{
    const bool replaced = g_mainProject != this;
    if (TZRF8ProjectFile *old = replaced ? g_mainProject : nullptr) {
        mainProjectStep(TMainProjectStep::Closing, old);
        g_mainProject = nullptr;
        if (deletePrevious)
            delete old;
        mainProjectStep(TMainProjectStep::Closed, nullptr);
    }
    g_mainProject = this;
    SetProjectElements(Elements.get());
    SetTreeCacheProject(&g_mainProjectTreeNames);
    if (replaced)
        mainProjectStep(TMainProjectStep::Opened, this);
}

TZRF8ProjectFile *TZRF8ProjectFile::GetMainProject() { return g_mainProject; }

void TZRF8ProjectFile::FreeMainProject()
{
    TZRF8ProjectFile *p = g_mainProject;
    if (p)
        mainProjectStep(TMainProjectStep::Closing, p);
    g_mainProject = nullptr;
    if (TreeCacheProject() == &g_mainProjectTreeNames)
        SetTreeCacheProject(nullptr);
    delete p;
    if (p)
        mainProjectStep(TMainProjectStep::Closed, nullptr);
}

int32_t TZRF8ProjectFile::OpenAsMainProject(const QString &fileName, TOnProjectFileProcess onFP)
{
    auto *p = new TZRF8ProjectFile();
    const int32_t r = p->LoadFromFile(fileName, onFP);
    if (r != 1) {
        qCWarning(lcProject).noquote() << "project" << fileName << "not opened (" + QString::number(r) + ")"
                                       << p->lastError;
        delete p;
        if (g_mainProject)
            SetProjectElements(g_mainProject->Elements.get());
        return r;
    }
    p->SetAsMainProject(true);
    qCDebug(lcProject).noquote() << "project" << fileName << "opened";
    return r;
}

void TZRF8ProjectFile::SetElementFactory(TElementFromXml factory) { g_factory = std::move(factory); }

void TZRF8ProjectFile::AppIniLoad(TIniFile &ini, const QString &aSection)
{
    const QString section = aSection.isEmpty() ? QStringLiteral("AppSetup") : aSection;
    const QString mode = ini.ReadString(section, "AutoSave", "").trimmed().toUpper();
    if (mode == "WARNS")
        AutoSaveMode = EPFASWarn;
    else if (mode == "WARNSA")
        AutoSaveMode = EPFASWarnSA;
    else if (mode == "SAVE")
        AutoSaveMode = EPFASSave;
    else if (mode == "SAVEAS")
        AutoSaveMode = EPFASSaveAs;
    else if (mode == "ASTS")
        AutoSaveMode = EPFASShadowTimeStamp;
    else
        AutoSaveMode = EPFASNone;
    const int32_t period = ini.ReadInteger(section, "AutoSavePeriod", 30);
    AutoSavePeriod = period < 1 ? 10 : period;
}

void TZRF8ProjectFile::AppIniSave(TIniFile &ini, const QString &aSection)
{
    const QString section = aSection.isEmpty() ? QStringLiteral("AppSetup") : aSection;
    static const char *const names[] = {"", "WARNS", "WARNSA", "SAVE", "SAVEAS", "ASTS"};
    ini.WriteString(section, "AutoSave", names[AutoSaveMode]);
    ini.WriteInteger(section, "AutoSavePeriod", AutoSavePeriod);
}

// ---- free functions ---------------------------------------------------------------------------

QString MainProjectPlaceName(uint32_t nPlaceIndex, uint32_t nPlaceMask, bool altName)
{
    TZRF8ProjectFile *p = TZRF8ProjectFile::GetMainProject();
    return p ? p->GetProjectPlaceName(nPlaceIndex, nPlaceMask, altName) : QStringLiteral("?");
}

QString GetDeviceGroupName(int32_t index, bool withNumber)
{
    TZRF8ProjectFile *p = TZRF8ProjectFile::GetMainProject();
    if (p && index >= 0 && index <= 255 && !p->Config.DeviceGroupName[size_t(index)].isEmpty())
        return p->Config.DeviceGroupName[size_t(index)];
    if (index == 0)
        return LngText("PlaceSetup/DeviceGroup0");
    return withNumber ? "(" + QString::number(index) + ")" : QString();
}

QString PlaceFullName(PZRF8PlaceElement first, uint32_t placeID, bool withParents, bool withNumbers)
{
    auto find = [&](uint32_t id) -> PZRF8PlaceElement {
        for (PZRF8PlaceElement p = first; p; p = p->Dalsi)
            if (p->ID == id)
                return p;
        return nullptr;
    };
    auto nameOr = [&](uint32_t id, uint32_t number) {
        if (PZRF8PlaceElement p = find(id))
            return p->Text;
        return withNumbers ? "(" + QString::number(number) + ")" : QString();
    };
    const uint32_t section = placeID & 0xFF0000, floor = placeID & 0xFFFF00;
    if (placeID & 0xFF) {
        QString s = nameOr(placeID, placeID & 0x7F);
        if (withParents)
            s = nameOr(section, section >> 16) + "\r" + nameOr(floor, (floor >> 8) & 0xFF) + "\r" + s;
        return s;
    }
    if (placeID & 0xFF00) {
        QString s = nameOr(floor, (floor >> 8) & 0xFF);
        if (withParents)
            s = nameOr(section, section >> 16) + "\r" + s;
        return s;
    }
    return nameOr(section, section >> 16);
}
