// The catalogue's ties to the rest of the program: the catalogue files in the program folder,
// the language texts of type names and the ID rules of the element model.
#include "catalogue/Catalogue.h"

#include "base/AppPaths.h"
#include "base/Codings.h"
#include "base/LanguageTexts.h"
#include "model/Route.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <mutex>
#include <shared_mutex>

namespace {
// Lookups share the catalogue; the one that adds a minimal entry has it to itself.
std::shared_mutex gLookupMutex;
} // namespace

QString TZRF8InitElement::DevelopmentInitFileName(const QString &programFolder)
{
    const QString folder = QDir::fromNativeSeparators(programFolder);
    // The build tree lies in a folder "build..." of the source tree; the source tree is the
    // folder above it that holds the project's CMakeLists.txt.
    int at = int(folder.lastIndexOf(QLatin1String("/build")));
    if (at <= 0)
        return {};
    const QString root = folder.left(at);
    if (!QFileInfo::exists(root + QStringLiteral("/CMakeLists.txt")))
        return {};
    return root + QStringLiteral("/core/ZRF8Devices.Inits");
}

QString TZRF8InitElement::GetInitFileName(int32_t index, bool checkExists)
{
    QString name;
    if (index == 0)
        name = DevelopmentInitFileName(AppPaths::ProgramFolder());
    else if (index == 1)
        name = AppPaths::ProgramFolder() + QStringLiteral("/RFDevices.Inits");
    if (name.isEmpty() || (checkExists && !QFileInfo::exists(name)))
        return {};
    return name;
}

int32_t TZRF8InitElement::FillInitElementsFromFile(const QString &iFN)
{
    QFile f(iFN);
    if (iFN.isEmpty() || !f.exists() || !f.open(QIODevice::ReadOnly))
        return -1;
    QStringList lines;
    for (QByteArray line : f.readAll().split('\n')) {
        if (line.endsWith('\r'))
            line.chop(1);
        lines << AnsiToStr(line); // the file is in the ANSI code page of the settings
    }
    return FillInitElementsFromLines(lines);
}

QString TZRF8InitElement::TypeNameFromLanguage(const QString &path) { return LngText(path); }

QString TZRF8InitElement::OwnTypeNameOf(int32_t fullID, uint32_t varVerBuild)
{
    std::shared_lock lock(gLookupMutex);
    const TZRF8InitElement *e = SearchInitFull(fullID, varVerBuild & 0xFFFFFF);
    if (!e || e->TypeName.isEmpty() || e->TypeName == QLatin1String("*"))
        return QString();
    return e->GetTypeNameStr();
}

TZRF8InitElement *TZRF8InitElement::SearchInit(TZRF8InitParam &InitParam, bool rewriteParam)
{
    const int32_t full = ConvertVirtualIDtoFull(InitParam.ID);
    TZRF8InitElement *e = nullptr;
    {
        std::shared_lock lock(gLookupMutex);
        e = SearchInitFull(full, InitParam.TempVarVerBuild);
    }
    // The known ID blocks are blocks of full IDs: a virtual device's ID is looked up in its full
    // form there too, or no virtual device of a block without a full row could be made.
    if (!e) {
        std::unique_lock lock(gLookupMutex);
        // Another reader may have added the entry between the two locks.
        e = SearchInitFull(full, InitParam.TempVarVerBuild);
        if (!e)
            e = AddByID(full, InitParam.TempVarVerBuild);
    }
    if (e && rewriteParam) {
        InitParam.InitClass = e;
        InitParam.ElementClassType = e->ElementClassType;
    }
    return e;
}
