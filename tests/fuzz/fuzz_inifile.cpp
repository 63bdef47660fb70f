// The settings file: users edit it by hand and other programs write it. Input: the file. The
// target reads every value in every form, stores the file and reads it again (what was read
// must read back the same), then writes a few values and reads them back from memory.
#include "FuzzSupport.h"
#include "base/IniFile.h"

#include <QFile>

namespace {

struct Snapshot {
    QStringList sections;
    QList<QStringList> values;
};

Snapshot Read(const TIniFile &ini)
{
    Snapshot s;
    s.sections = ini.ReadSections();
    for (const QString &section : s.sections) {
        FUZZ_CHECK(ini.SectionExists(section));
        const QStringList keys = ini.ReadSection(section);
        const QStringList lines = ini.ReadSectionValues(section);
        FUZZ_CHECK(keys.size() == lines.size());
        for (int i = 0; i < keys.size(); ++i) {
            const QString &key = keys[i];
            FUZZ_CHECK(ini.ValueExists(section, key));
            FUZZ_CHECK(lines[i].startsWith(key + '='));
            const QString value = ini.ReadString(section, key, QStringLiteral("\x01"));
            // The first of several equal keys is the one that reads.
            int firstOfKey = 0;
            while (keys[firstOfKey].compare(key, Qt::CaseInsensitive) != 0)
                ++firstOfKey;
            if (firstOfKey == i)
                FUZZ_CHECK(lines[i] == key + '=' + value);
            ini.ReadInteger(section, key, -7);
            ini.ReadBool(section, key, true);
            ini.ReadFloat(section, key, 0.5);
        }
        s.values << lines;
    }
    return s;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString path = fuzz::WriteScratchFile(QStringLiteral("settings.ini"), fuzz::Rest(data, size));
    Snapshot first;
    {
        TIniFile ini(path);
        FUZZ_CHECK(!ini.Modified());
        first = Read(ini);
        FUZZ_CHECK(ini.UpdateFile());
    }
    {
        TIniFile ini(path);
        const Snapshot second = Read(ini);
        FUZZ_CHECK(second.sections == first.sections);
        FUZZ_CHECK(second.values == first.values);

        // Writes with names and values taken from the file itself.
        // (A name read from the file may hold a CR, which a write turns into a blank.)
        auto oneLine = [](const QString &t, const char *def) {
            return t.isEmpty() || t.contains('\r') ? QString::fromLatin1(def) : t;
        };
        const QString section = oneLine(first.sections.value(0), "S");
        const QString key = oneLine(first.values.value(0).value(0).section('=', 0, 0), "k");
        const QString value = first.sections.value(1, QStringLiteral(" v\r\nw "));
        ini.WriteString(section, key, value);
        QString stored = value;
        stored.replace('\r', ' ').replace('\n', ' ');
        FUZZ_CHECK(ini.ReadString(section, key, QString()) == stored.trimmed());
        ini.WriteInteger(section, QStringLiteral("Number"), int(size) - 1000);
        FUZZ_CHECK(ini.ReadInteger(section, QStringLiteral("number"), 0) == int(size) - 1000);
        ini.DeleteKey(section, QStringLiteral("Number"));
        FUZZ_CHECK(!ini.ValueExists(section, QStringLiteral("Number")));
        ini.EraseSection(section);
        FUZZ_CHECK(!ini.SectionExists(section));
        FUZZ_CHECK(ini.UpdateFile());
    }
    QFile::remove(path);
    return 0;
}
