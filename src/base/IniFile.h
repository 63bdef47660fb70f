// The settings file in the classic INI form that the program and its users already know:
// "[Section]" headers and "Key=Value" lines. Section and key names compare without regard to
// case, a line splits at its first "=", nothing is escaped, the text is UTF-8 and sections and
// keys stay in the order they were first written. Values are read back trimmed of surrounding
// blanks, as the classic readers do.
//
// The whole file is held in memory. Writes change the memory copy; UpdateFile() stores it by
// writing a temporary file beside it and renaming it over the old one, so a crash or a full disk
// never leaves half a file. The destructor stores pending changes too (callers open the file for
// one piece of work and drop it at the end); call UpdateFile() where a failure must be known.
#pragma once

#include <QString>
#include <QStringList>
#include <vector>

class TIniFile {
public:
    explicit TIniFile(const QString &fileName);
    ~TIniFile();
    TIniFile(const TIniFile &) = delete;
    TIniFile &operator=(const TIniFile &) = delete;

    const QString &FileName() const { return fileName_; }

    QString ReadString(const QString &section, const QString &key, const QString &def) const;
    // Decimal, or hexadecimal after "$" or "0x"; anything else (or out of 32-bit range) gives def.
    int ReadInteger(const QString &section, const QString &key, int def) const;
    // A number that is not zero is true; text that is not a number gives def.
    bool ReadBool(const QString &section, const QString &key, bool def) const;
    // Accepts "." and "," as the decimal separator.
    double ReadFloat(const QString &section, const QString &key, double def) const;

    void WriteString(const QString &section, const QString &key, const QString &value);
    void WriteInteger(const QString &section, const QString &key, int value);
    void WriteBool(const QString &section, const QString &key, bool value);    // "1" / "0"
    void WriteFloat(const QString &section, const QString &key, double value); // "." separator

    QStringList ReadSection(const QString &section) const;       // keys in file order
    QStringList ReadSectionValues(const QString &section) const; // "key=value" lines in file order
    QStringList ReadSections() const;
    bool SectionExists(const QString &section) const;
    bool ValueExists(const QString &section, const QString &key) const;
    void DeleteKey(const QString &section, const QString &key);
    void EraseSection(const QString &section);

    // Stores the file. False when it could not be written (the old file is then unchanged) or
    // when the file existed but could not be read at opening, so its content would be lost.
    bool UpdateFile();
    bool Modified() const { return modified_; }
    const QString &LastError() const { return lastError_; }

private:
    struct Line {
        bool isKey = false; // false: a comment or another line kept as it stands
        QString key;
        QString value; // for other lines: the whole line
    };
    struct Section {
        QString name;
        std::vector<Line> lines;
    };

    void Load();
    Section *FindSection(const QString &name);
    const Section *FindSection(const QString &name) const;
    static const Line *FindKey(const Section &s, const QString &key);
    QByteArray Serialise() const;

    QString fileName_;
    std::vector<QString> prologue_; // lines before the first section, kept as they stand
    std::vector<Section> sections_;
    bool modified_ = false;
    bool loadFailed_ = false;
    QString lastError_;
};
