/*
 * Keeps one list of names for the whole process, keyed by 24-bit device ID, and moves it between
 * memory and UTF-8 text files. Loading adds a file's lines to the names already held, while
 * syncing replaces the list with the merge of two files. The remembered path links the calls:
 * load, save and sync set it, and a save without a name writes there.
 */
#include "catalogue/DeviceNameFile.h"

#include "base/AppPaths.h"
#include "base/AtomicFile.h"

#include <QFile>
#include <QTextStream>
#include <map>
#include <memory>

namespace {

constexpr int kMaxNameLength = 100;

struct TNameList {
    std::map<uint32_t, QString> names;
    QString path;
    // Set by a load (even a failed one), a sync or a name change; until then saving is refused, so
    // an untouched list cannot overwrite a file.
    bool created = false;
};

TNameList &list()
{
    static TNameList l;
    return l;
}

// Reads the valid lines of a name file into the list; false when it cannot be opened.
bool readInto(const QString &path, std::map<uint32_t, QString> &into)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text))
        return false;
    QTextStream in(&f);
    in.setEncoding(QStringConverter::Utf8);
    while (!in.atEnd()) {
        const QString line = in.readLine();
        // Six hex digits and a separator are the least a line can have; "0012AB=" passes and
        // stores an empty name.
        if (line.size() < 7)
            continue;
        const QChar sep = line.at(6);
        if (sep != '=' && sep != ' ' && sep != ':' && sep != '\t')
            continue;
        bool ok = false;
        const uint32_t id = line.left(6).toUInt(&ok, 16);
        if (!ok || id == 0)
            continue;
        // A later line for the same ID replaces the earlier one, also across files read into the
        // same map.
        into[id] = line.mid(7, kMaxNameLength);
    }
    return true;
}

bool writeTo(const QString &path, const std::map<uint32_t, QString> &names)
{
    QByteArray out;
    // The map is ordered, so lines come out by rising ID, padded to six digits: 0x12AB is written
    // as "0012AB=".
    for (const auto &[id, name] : names)
        out += QString::asprintf("%06X=", id).toUtf8() + name.toUtf8() + '\n';
    return WriteFileAtomically(path, out);
}

} // namespace

QString LocalDeviceNameFile() { return AppPaths::DataFolder() + "/NameOfDeviceID.txt"; }

int LoadDeviceNameFile(const QString &name)
{
    TNameList &l = list();
    const QString path = name == "local" ? LocalDeviceNameFile() : name;
    l.created = true;
    if (path.isEmpty() || !QFile::exists(path)) {
        l.path.clear();
        return -1;
    }
    if (!readInto(path, l.names)) {
        l.path.clear();
        return -1;
    }
    l.path = path;
    return int(l.names.size());
}

int SaveDeviceNameFile(const QString &name)
{
    TNameList &l = list();
    if (!name.isEmpty())
        l.path = name;
    if (l.path.isEmpty() || !l.created)
        return -1;
    if (!writeTo(l.path, l.names))
        return -2;
    return int(l.names.size());
}

int SyncDeviceNameFiles(const QString &externalPath, bool externalWins)
{
    if (externalPath.isEmpty() || !QFile::exists(externalPath))
        return 255;
    TNameList &l = list();
    const QString local = l.path.isEmpty() ? LocalDeviceNameFile() : l.path;
    // The file read last wins, because readInto overwrites equal IDs. A local file that cannot be
    // opened just adds nothing.
    std::map<uint32_t, QString> merged;
    if (externalWins) {
        readInto(local, merged);
        readInto(externalPath, merged);
    } else {
        readInto(externalPath, merged);
        readInto(local, merged);
    }
    l.names = std::move(merged);
    l.created = true;
    l.path = local;
    // Both files are written, also when the first write fails.
    const bool wroteExternal = writeTo(externalPath, l.names);
    const bool wroteLocal = writeTo(local, l.names);
    const bool ok = wroteExternal && wroteLocal;
    return ok ? 1 : -2;
}

QString GetDeviceNameOfID(uint32_t id)
{
    const auto &names = list().names;
    // The top byte is ignored here and when setting: 0x050012AB finds the name of 0x0012AB.
    const auto it = names.find(id & 0xFFFFFF);
    return it == names.end() ? QString() : it->second;
}

void SetDeviceNameOfID(uint32_t id, const QString &name)
{
    TNameList &l = list();
    l.created = true;
    if (name.isEmpty())
        l.names.erase(id & 0xFFFFFF);
    else
        l.names[id & 0xFFFFFF] = name.left(kMaxNameLength);
}

void ClearDeviceNames() { list() = TNameList(); }

QString DeviceNameFilePath() { return list().path; }
