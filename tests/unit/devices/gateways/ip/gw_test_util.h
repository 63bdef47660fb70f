// Helpers of the gateway tests: project devices with channels, the authored variants file and
// variants files of their own in a temporary program folder.
#pragma once

#include "base/AppPaths.h"
#include "devices/gateways/ip/GwRegMap.h"
#include "model/Element.h"
#include "model/ElementList.h"
#include "model/Object.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <initializer_list>
#include <memory>

// A project device with one channel per given radio object type; channel IDs follow the device's.
inline TZRF8Element *AddDevice(TZRF8Elements &list, int32_t id, std::initializer_list<int32_t> types)
{
    auto e = std::make_unique<TZRF8Element>(nullptr, 1);
    e->ID = id;
    e->Platny = true;
    e->ArrayIdent = ElementList::Real;
    e->ObjNum = uint8_t(types.size());
    e->IDNum = uint8_t(types.size());
    e->CheckObjectCount(true, true, false);
    TZRF8Object *o = e->Objects;
    for (int32_t t : types) {
        o->ObjType = t;
        o->MemConfig = {uint8_t(t), 0};
        o = o->Dalsi;
    }
    list.AddOnEnd = true;
    return list.Add(std::move(e), false);
}

// The variants file that ships with the program.
inline TGwVariantsPlace AuthoredPlace(const QString &dataFolder)
{
    return {QStringLiteral(FENDRAL_SOURCE_DIR "/data"), dataFolder, QStringLiteral("EN")};
}

// A program folder of its own with the given variants file text; the program's folders point
// there while it lives.
class TGwProgramFolder {
public:
    explicit TGwProgramFolder(const QByteArray &variantsXml)
    {
        QDir(dir_.path()).mkpath(QStringLiteral("K5_TR_IP"));
        QDir(dir_.path()).mkpath(QStringLiteral("data/gateway"));
        QFile f(dir_.filePath(QStringLiteral("K5_TR_IP/variants.xml")));
        if (f.open(QIODevice::WriteOnly))
            f.write(variantsXml);
        AppPaths::SetProgramFolder(dir_.path());
        AppPaths::SetDataFolder(dir_.filePath(QStringLiteral("data")));
    }
    ~TGwProgramFolder()
    {
        AppPaths::SetProgramFolder(QString());
        AppPaths::SetDataFolder(QString());
    }
    TGwVariantsPlace Place() const
    {
        return {dir_.path(), dir_.filePath(QStringLiteral("data")), QStringLiteral("EN")};
    }
    void AddGatewayFile(const QString &name, const QByteArray &xml)
    {
        QFile f(dir_.filePath(QStringLiteral("data/gateway/") + name));
        if (f.open(QIODevice::WriteOnly))
            f.write(xml);
    }
    QString Path() const { return dir_.path(); }

private:
    QTemporaryDir dir_;
};

// The authored program folder as the program's own (the model loads maps from there).
class TGwAuthoredFolder {
public:
    TGwAuthoredFolder()
    {
        AppPaths::SetProgramFolder(QStringLiteral(FENDRAL_SOURCE_DIR "/data"));
        AppPaths::SetDataFolder(data_.path());
    }
    ~TGwAuthoredFolder()
    {
        AppPaths::SetProgramFolder(QString());
        AppPaths::SetDataFolder(QString());
    }

private:
    QTemporaryDir data_;
};
