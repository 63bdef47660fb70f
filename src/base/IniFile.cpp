/*
 * Keeps an INI file in memory as a prologue and a list of sections, each an ordered list of lines.
 * Load fills that model once, at construction; the readers search it and the typed ones parse what
 * ReadString returns, while the typed writers format their value and pass it to WriteString.
 * Changes set modified_, which makes the destructor save through UpdateFile. A file that exists
 * but could not be read sets loadFailed_, and from then on saving is refused.
 */
#include "base/IniFile.h"

#include "base/AtomicFile.h"

#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <cmath>

namespace {

bool SameName(const QString &a, const QString &b) { return a.compare(b, Qt::CaseInsensitive) == 0; }

// Integer text as the classic readers take it: optional sign, decimal or "$"/"0x" hex.
bool ParseInt(const QString &text, int &out)
{
    QString t = text.trimmed();
    if (t.isEmpty())
        return false;
    bool negative = false;
    if (t[0] == '-' || t[0] == '+') {
        negative = t[0] == '-';
        t.remove(0, 1);
    }
    int base = 10;
    if (t.startsWith('$')) {
        base = 16;
        t.remove(0, 1);
    } else if (t.startsWith("0x", Qt::CaseInsensitive)) {
        base = 16;
        t.remove(0, 2);
    }
    if (t.isEmpty())
        return false;
    // toULongLong is more lenient than this format, so the characters are checked first; a second
    // sign, as in "--5" or "$-1", is refused here.
    for (QChar c : t) {
        const bool ok =
            base == 16 ? (c.isDigit() || (c.toLower() >= 'a' && c.toLower() <= 'f')) : (c >= '0' && c <= '9');
        if (!ok)
            return false;
    }
    bool ok = false;
    const qulonglong magnitude = t.toULongLong(&ok, base);
    if (!ok)
        return false;
    if (base == 16 && !negative) {
        // Hex text names the 32 bits: "$FFFFFFFF" is -1, as in the classic readers.
        if (magnitude > 0xFFFFFFFFull)
            return false;
        out = int32_t(uint32_t(magnitude));
        return true;
    }
    // Range first: negating a magnitude of 2^63 or more would overflow.
    if (magnitude > 0x80000000ull)
        return false;
    const long long value = negative ? -(long long)magnitude : (long long)magnitude;
    if (value < INT32_MIN || value > INT32_MAX)
        return false;
    out = int(value);
    return true;
}

} // namespace

TIniFile::TIniFile(const QString &fileName) : fileName_(fileName) { Load(); }

TIniFile::~TIniFile()
{
    // A failure here reaches nobody, since the object and its LastError() are going away.
    if (modified_)
        UpdateFile();
}

void TIniFile::Load()
{
    QFile f(fileName_);
    // A file that does not exist is an empty one, not a failure: loadFailed_ stays false, so the
    // first save may create it.
    if (!f.exists())
        return;
    if (!f.open(QIODevice::ReadOnly)) {
        loadFailed_ = true;
        lastError_ = f.errorString();
        return;
    }
    QByteArray data = f.readAll();
    // readAll can return part of the data when reading fails. Parsing that part and saving it
    // later would cut the file short, so nothing is taken over.
    if (f.error() != QFileDevice::NoError) {
        loadFailed_ = true;
        lastError_ = f.errorString();
        return;
    }
    // The mark is not remembered, so a saved file starts without one.
    if (data.startsWith("\xEF\xBB\xBF"))
        data.remove(0, 3);
    const QString text = QString::fromUtf8(data);
    Section *current = nullptr;
    for (QString raw : text.split('\n')) {
        // Lines may be stored as they stand, so the "\r" of a CRLF ending has to go first. Saving
        // writes "\n" alone.
        if (raw.endsWith('\r'))
            raw.chop(1);
        const QString line = raw.trimmed();
        // Blank lines are not kept; Serialise puts its own between sections.
        if (line.isEmpty())
            continue;
        if (line.startsWith('[')) {
            const qsizetype close = line.indexOf(']');
            // A header without "]" takes the rest of the line as its name; text after the "]" is
            // dropped.
            const QString name = (close < 0 ? line.mid(1) : line.mid(1, close - 1)).trimmed();
            // A section that appears again, in whatever case, continues the earlier one, so its
            // lines are merged there and the second header is gone after a save.
            current = FindSection(name);
            if (!current) {
                sections_.push_back(Section{name, {}});
                // The push may move the sections in memory, so the pointer is taken again from the
                // vector.
                current = &sections_.back();
            }
            continue;
        }
        if (!current) {
            prologue_.push_back(raw);
            continue;
        }
        const qsizetype eq = line.indexOf('=');
        // An eq of -1 means no "=" and 0 means nothing before it; neither line has a key, so both
        // are kept whole in value, like comments.
        if (line.startsWith(';') || eq <= 0 || line.left(eq).trimmed().isEmpty()) {
            current->lines.push_back(Line{false, QString(), raw});
            continue;
        }
        // Only the first "=" splits: "Path = a=b" gives the key "Path" and the value "a=b".
        current->lines.push_back(Line{true, line.left(eq).trimmed(), line.mid(eq + 1).trimmed()});
    }
}

// The pointer leads into sections_ and holds only until a section is added or erased.
TIniFile::Section *TIniFile::FindSection(const QString &name)
{
    for (Section &s : sections_)
        if (SameName(s.name, name))
            return &s;
    return nullptr;
}

const TIniFile::Section *TIniFile::FindSection(const QString &name) const
{
    for (const Section &s : sections_)
        if (SameName(s.name, name))
            return &s;
    return nullptr;
}

const TIniFile::Line *TIniFile::FindKey(const Section &s, const QString &key)
{
    // With duplicate keys the first one counts, for reading here and for replacing in WriteString.
    for (const Line &l : s.lines)
        if (l.isKey && SameName(l.key, key))
            return &l;
    return nullptr;
}

QString TIniFile::ReadString(const QString &section, const QString &key, const QString &def) const
{
    const Section *s = FindSection(section);
    if (!s)
        return def;
    const Line *l = FindKey(*s, key);
    // WriteString keeps surrounding blanks in memory; trimming here gives the same answer before
    // and after the file is reloaded. A key with an empty value returns empty text, not def.
    return l ? l->value.trimmed() : def;
}

int TIniFile::ReadInteger(const QString &section, const QString &key, int def) const
{
    int v = 0;
    // A missing key arrives as empty text, which ParseInt refuses, so missing and malformed values
    // both end in def.
    return ParseInt(ReadString(section, key, QString()), v) ? v : def;
}

bool TIniFile::ReadBool(const QString &section, const QString &key, bool def) const
{
    // Words such as "true" are not numbers and therefore give def.
    return ReadInteger(section, key, def ? 1 : 0) != 0;
}

double TIniFile::ReadFloat(const QString &section, const QString &key, double def) const
{
    QString t = ReadString(section, key, QString());
    // There are no thousands separators: "1,5" reads as 1.5, but "1,234.5" turns into "1.234.5"
    // and gives def.
    t.replace(',', '.');
    bool ok = false;
    const double v = QLocale::c().toDouble(t, &ok);
    return ok && std::isfinite(v) ? v : def;
}

void TIniFile::WriteString(const QString &sectionName, const QString &keyName, const QString &value)
{
    // A line break would start a new line of the file; keep names and value on one line. Names
    // are stored as they read back: without surrounding blanks.
    auto oneLine = [](QString t) { return t.replace('\r', ' ').replace('\n', ' '); };
    const QString section = oneLine(sectionName).trimmed();
    const QString key = oneLine(keyName).trimmed();
    const QString v = oneLine(value);
    Section *s = FindSection(section);
    if (!s) {
        sections_.push_back(Section{section, {}});
        s = &sections_.back();
    }
    for (Line &l : s->lines) {
        if (l.isKey && SameName(l.key, key)) {
            // Writing the same value again leaves modified_ alone, so the destructor does not
            // rewrite the file for nothing. The key keeps the spelling it already has.
            if (l.value != v) {
                l.value = v;
                modified_ = true;
            }
            return;
        }
    }
    // A section created above is empty, so the loop finds nothing and control gets here, where
    // modified_ is set for the new section as well.
    s->lines.push_back(Line{true, key, v});
    modified_ = true;
}

void TIniFile::WriteInteger(const QString &section, const QString &key, int value)
{
    WriteString(section, key, QString::number(value));
}

void TIniFile::WriteBool(const QString &section, const QString &key, bool value)
{
    WriteString(section, key, value ? QStringLiteral("1") : QStringLiteral("0"));
}

void TIniFile::WriteFloat(const QString &section, const QString &key, double value)
{
    // The shortest digits that read back as the same double are written, so 0.1 is stored as
    // "0.1".
    WriteString(section, key, QString::number(value, 'g', QLocale::FloatingPointShortest));
}

QStringList TIniFile::ReadSection(const QString &section) const
{
    QStringList keys;
    if (const Section *s = FindSection(section))
        for (const Line &l : s->lines)
            if (l.isKey)
                keys << l.key;
    return keys;
}

QStringList TIniFile::ReadSectionValues(const QString &section) const
{
    QStringList lines;
    if (const Section *s = FindSection(section))
        for (const Line &l : s->lines)
            if (l.isKey)
                lines << l.key + '=' + l.value.trimmed();
    return lines;
}

QStringList TIniFile::ReadSections() const
{
    QStringList names;
    for (const Section &s : sections_)
        names << s.name;
    return names;
}

bool TIniFile::SectionExists(const QString &section) const { return FindSection(section) != nullptr; }

bool TIniFile::ValueExists(const QString &section, const QString &key) const
{
    const Section *s = FindSection(section);
    return s && FindKey(*s, key);
}

void TIniFile::DeleteKey(const QString &section, const QString &key)
{
    Section *s = FindSection(section);
    if (!s)
        return;
    const auto before = s->lines.size();
    // All duplicates go; removing just the first would let the next one show through. Comments and
    // the section itself stay, even when no key is left.
    std::erase_if(s->lines, [&](const Line &l) { return l.isKey && SameName(l.key, key); });
    if (s->lines.size() != before)
        modified_ = true;
}

void TIniFile::EraseSection(const QString &section)
{
    const auto before = sections_.size();
    // The section's comment lines go with it, including those that stood just above the next
    // header, because Load files them under the section before.
    std::erase_if(sections_, [&](const Section &s) { return SameName(s.name, section); });
    if (sections_.size() != before)
        modified_ = true;
}

QByteArray TIniFile::Serialise() const
{
    QString out;
    for (const QString &l : prologue_)
        out += l + '\n';
    bool first = true;
    for (const Section &s : sections_) {
        // The blank line goes between sections only; Load skips it, so repeated loading and saving
        // does not pile up blank lines.
        if (!first)
            out += '\n';
        first = false;
        out += '[' + s.name + "]\n";
        for (const Line &l : s.lines)
            out += (l.isKey ? l.key + '=' + l.value : l.value) + '\n';
    }
    // A text that begins with U+FEFF would lose it as a byte-order mark when read again (a
    // first line kept as it stood could then read as a section): start with a blank line.
    if (out.startsWith(QChar(0xFEFF)))
        out.prepend(QLatin1Char('\n'));
    return out.toUtf8();
}

bool TIniFile::UpdateFile()
{
    if (loadFailed_) {
        // Writing now would replace a file whose content we never saw.
        lastError_ = QStringLiteral("the file could not be read when it was opened: ") + fileName_;
        return false;
    }
    QString why;
    // On failure modified_ stays as it was, so pending changes are tried again by a later call or
    // by the destructor.
    if (!WriteFileAtomically(fileName_, Serialise(), &why)) {
        lastError_ = why;
        return false;
    }
    modified_ = false;
    lastError_.clear();
    return true;
}
