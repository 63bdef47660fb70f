// Project files (".k5c"): installers send them to each other and keep them for years. Input:
// the file. A project that loads is saved and loaded again and must come back the same:
// devices, memory images, passwords, settings, places and the message log.
#include "FuzzSupport.h"

#include <set>
#include "project/ProjectFile.h"
#include "project/ElementXml.h"
#include "radio/RadioKeys.h"
#include "base/Services.h"

#include <QFile>

#include <algorithm>
#include <vector>

namespace {

// Every device is known, except the ID family 0xEE; each reads its node into a plain element.
std::unique_ptr<TZRF8Element> Factory(int32_t id, pugi::xml_node node, uint32_t, int32_t &readResult)
{
    if ((id >> 16) == 0xEE)
        return nullptr;
    auto e = std::make_unique<TZRF8Element>();
    e->Platny = true;
    e->ID = id;
    int objs = 0;
    for (pugi::xml_node o = node.child("Obj"); o && objs < 255; o = o.next_sibling("Obj"))
        ++objs;
    e->ObjNum = uint8_t(objs);
    e->CheckObjectCount(false, true, false);
    readResult = XmlReadElement(node, e.get());
    return e;
}

// What a project holds, as text lines, for comparing two loads. A memory that read as empty (no length in the file) may come back at the size the device
// model gives it: memories are compared where the first load (model) found a length.
QStringList Describe(const TZRF8ProjectFile &p, const TZRF8ProjectFile &model)
{
    std::vector<TZRF8Element *> modelDevices;
    for (TZRF8Element *e : *model.Elements)
        if (e->IsInArray(15))
            modelDevices.push_back(e);
    size_t k = 0;
    QStringList d;
    d << p.Config.ProjName << p.Config.Owner << QString::number(p.Config.Version) << p.Config.Desc.join('|')
      << p.Config.DefPass << QString::number(p.Config.PreferedCodePage) << p.Config.DevNameGenerator;
    for (const QString &g : p.Config.DeviceGroupName)
        d << g;
    for (const QString &g : p.Config.UserGroupName)
        d << g;
    for (PZRF8PlaceElement pl = p.Config.PlaceArray; pl; pl = pl->Dalsi)
        d << QString::number(pl->ID, 16) + '=' + pl->Text;
    // A saved project holds the devices of the project's lists: a device read with a list
    // membership outside them (a hand-edited "ArrayIdent") is not kept.
    for (TZRF8Element *e : *p.Elements) {
        if (!e->IsInArray(15))
            continue;
        TZRF8Element *me = k < modelDevices.size() ? modelDevices[k] : nullptr;
        ++k;
        d << QStringLiteral("E %1 %2 %3").arg(e->ID, 6, 16).arg(e->Heslo, e->HesloNew);
        for (int m = 0; m <= 8; ++m)
            if (const TZRF8Mem *mem = e->GetMemP(m))
                if (me && me->GetMemP(m) && me->GetMemP(m)->Length > 0)
                    d << QStringLiteral(" M%1 %2 ").arg(m).arg(mem->Length) +
                             QByteArray(reinterpret_cast<const char *>(mem->Mem.data()), qsizetype(mem->Mem.size()))
                                 .toHex();
    }
    // A log line's raw text is hex when it is a telegram; other characters are read as the
    // file's bytes by the project reader but written as text, so only printable lines must
    // come back the same.
    for (int32_t i = 0; i < p.Log->Count(); ++i) {
        const TZRF8Message *m = p.Log->At(i);
        const QString line = TZRF8MessageLogger::MessageToSaveString(m);
        const bool printable =
            std::all_of(line.begin(), line.end(), [](QChar c) { return c.unicode() >= 0x20 && c.unicode() < 0x7F; });
        d << (printable && line == line.trimmed() ? line : QStringLiteral("(not printable)"));
    }
    return d;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    static TManualClock clock;
    static TScriptedPrompt prompt;
    SetClock(&clock);
    SetPrompt(&prompt);
    TRadioKeys keys;
    QFile f(QStringLiteral(FENDRAL_FIXTURES "/radio.keys"));
    FUZZ_CHECK(f.open(QIODevice::ReadOnly) && keys.ParseText(f.readAll()) == RADIOKEYS_OK);
    SetRadioKeys(keys);
    TZRF8ProjectFile::SetElementFactory(Factory);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString path = fuzz::WriteScratchFile(QStringLiteral("project.k5c"), fuzz::Rest(data, size));
    TZRF8ProjectFile p;
    const int32_t r = p.LoadFromFile(path);
    FUZZ_CHECK(r == 1 || r == EPF_LOAD_XML_ERROR || r == EPF_LOAD_BAD_ID || r == EPF_LOAD_ELEMENT_ERROR);
    // A load that failed leaves a project that can never be saved over the file.
    if (r != 1) {
        FUZZ_CHECK(p.iProjectFileName.isEmpty() && !p.iSaved);
        return 0;
    }
    p.GetAppTitleProjectName();
    for (PZRF8PlaceElement pl = p.Config.PlaceArray; pl; pl = pl->Dalsi)
        p.GetProjectPlaceName(pl->ID, 0xFFFFFF, false);

    const QString path2 = fuzz::ScratchDir() + QStringLiteral("/again.k5c");
    QFile::remove(path2); // an earlier input may have left its copy
    // Device passwords the key file cannot decode are not written away unasked: with nobody to
    // answer, the save keeps them by refusing, and nothing is written.
    const int32_t saved = p.SaveToFile(path2);
    if (saved == EPF_SAVE_PASSWORDS_KEPT) {
        FUZZ_CHECK(!QFile::exists(path2));
        return 0;
    }
    FUZZ_CHECK(saved == 0);
    TZRF8ProjectFile again;
    FUZZ_CHECK(again.LoadFromFile(path2) == 1);
    // Elements that share an ID keep the order of the list's insertion rule (each new one goes
    // before the first equal ID), so a reload swaps them; such projects are compared no further.
    std::set<int32_t> ids;
    for (TZRF8Element *e : *p.Elements)
        if (e->IsInArray(15) && !ids.insert(e->ID).second)
            return 0;
    const QStringList before = Describe(p, p), after = Describe(again, p);
    if (before != after) {
        for (int i = 0; i < std::max(before.size(), after.size()); ++i)
            if (before.value(i) != after.value(i)) {
                std::fprintf(stderr, "first difference at %d:\n  %s\n  %s\n", i, qPrintable(before.value(i)),
                             qPrintable(after.value(i)));
                break;
            }
    }
    FUZZ_CHECK(before == after);
    QFile::remove(path2);
    return 0;
}
