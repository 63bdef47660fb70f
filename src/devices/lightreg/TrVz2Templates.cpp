/*
 * Turns the configuration shadows of a light sensor into one line of text and back, and keeps such
 * lines grouped by family in a list shared with other entries. EntryText writes three shadows as
 * hex behind a description, and Create numbers the result into the list. The other way,
 * FamilyTexts gives the texts without their name parts, and Apply parses one into a model's
 * shadows and marks the named ones as changed. Byte 0 of a shadow holds the loaded length and the
 * configuration starts at byte 1, so both hex directions count from 1.
 */
#include "devices/lightreg/TrVz2Templates.h"

#include "devices/lightreg/TrVz2SetupModel.h"
#include "devices/lightreg/TrVzSetupModel.h"

#include <QRegularExpression>
#include <algorithm>

namespace TrVz2Template {
namespace {

QString FamilyHex(int32_t family) { return QStringLiteral("%1").arg(family & 0xFF, 2, 16, QLatin1Char('0')).toUpper(); }

// The length of the entry's name part when it is one of the family's, else 0.
qsizetype NamePartLength(const QString &entry, int32_t family)
{
    // The captured length takes in the semicolon, so callers can cut the entry right behind it.
    // The number may grow past two digits: entry 256 of family 98 starts with "Template98100;".
    static const QRegularExpression name(QStringLiteral("^Template([0-9A-F]{2})[0-9A-F]{2,};"));
    const QRegularExpressionMatch m = name.match(entry);
    if (!m.hasMatch() || m.captured(1) != FamilyHex(family))
        return 0;
    return m.capturedLength(0);
}

// Configuration bytes 0 .. n-1 of a shadow (shadow bytes 1 .. n) as hex, n the loaded length
// but never beyond the shadow.
template <size_t N>
QString ShadowHex(const std::array<uint8_t, N> &shadow)
{
    const size_t n = std::min<size_t>(shadow[0], N - 1);
    QString s;
    s.reserve(qsizetype(2 * n));
    for (size_t i = 1; i <= n; ++i)
        s += QStringLiteral("%1").arg(shadow[i], 2, 16, QLatin1Char('0')).toUpper();
    return s;
}

// Pair i (from 1) into shadow byte i, for the bytes the shadow holds and the object has.
template <size_t N>
void ApplyHex(std::array<uint8_t, N> &shadow, const QString &value)
{
    // A short value leaves the remaining bytes as they are, and a lone last digit is ignored: with
    // a loaded length of 31, ten digits reach shadow bytes 1 to 5.
    const size_t last = std::min<size_t>(shadow[0], N - 1);
    for (size_t i = 1; i <= last && qsizetype(2 * i) <= value.size(); ++i) {
        bool ok = false;
        const uint32_t b = value.mid(qsizetype(2 * i - 2), 2).toUInt(&ok, 16);
        // A bad pair leaves its byte alone while i still advances, so the pairs after it keep
        // their places.
        if (ok)
            shadow[i] = uint8_t(b);
    }
}

template <size_t P, size_t L, size_t R>
QString EntryOf(const std::array<uint8_t, P> &pir, const std::array<uint8_t, L> &light,
                const std::array<uint8_t, R> &regli, const QString &description)
{
    return QStringLiteral("(") + description + QStringLiteral(");OC0=") + ShadowHex(pir) + QStringLiteral(";OC1=") +
           ShadowHex(light) + QStringLiteral(";OC2=") + ShadowHex(regli) + QStringLiteral(";");
}

template <size_t P, size_t L, size_t R>
TApplied ApplyTo(std::array<uint8_t, P> &pir, std::array<uint8_t, L> &light, std::array<uint8_t, R> &regli,
                 const QString &text)
{
    TApplied done;
    QString s = text;
    // Each round handles the part before the first semicolon and then cuts it off, so text behind
    // the last semicolon is not applied. An equals sign found beyond a belongs to a later part.
    for (qsizetype a = s.indexOf(QLatin1Char(';')); a >= 0; a = s.indexOf(QLatin1Char(';'))) {
        const qsizetype b = s.indexOf(QLatin1Char('='));
        if (b > 0 && b < a) {
            const QString key = s.left(b);
            const QString value = s.mid(b + 1, a - b - 1);
            if (key == QLatin1String("OC0")) {
                ApplyHex(pir, value);
                done.Pir = true;
            } else if (key == QLatin1String("OC1")) {
                ApplyHex(light, value);
                done.Light = true;
            } else if (key == QLatin1String("OC2")) {
                ApplyHex(regli, value);
                done.Regli = true;
            }
        }
        s.remove(0, a + 1);
    }
    return done;
}

} // namespace

int32_t FamilyByte(const TTrVz2SetupModel &m) { return (m.FamilyCode() >> 16) & 0xFF; }

QStringList FamilyTexts(const QStringList &list, int32_t family)
{
    QStringList texts;
    for (const QString &entry : list)
        if (const qsizetype n = NamePartLength(entry, family))
            texts << entry.mid(n, MaxShown);
    return texts;
}

QString Description(const QString &comboText)
{
    if (!comboText.startsWith(QLatin1Char('(')))
        return QString();
    // For "(Hall);OC0=" end is 5, and the four characters from position 1 give "Hall".
    const qsizetype end = comboText.indexOf(QLatin1String(");"));
    return end < 0 ? QString() : comboText.mid(1, end - 1).trimmed();
}

QString EntryText(const TTrVz2SetupModel &m, const QString &description)
{
    return EntryOf(m.NastaveniPIR, m.NastaveniLight, m.NastaveniRegLi[0], description);
}

QString EntryText(const TTrVzSetupModel &m, const QString &description)
{
    return EntryOf(m.NastaveniPIR, m.NastaveniLight, m.NastaveniRegLi, description);
}

QStringList Create(QStringList &list, int32_t family, const QString &entryText)
{
    // The old texts must be collected before the erase below takes their entries out of the list.
    QStringList texts = FamilyTexts(list, family);
    texts.prepend(entryText);
    list.erase(std::remove_if(list.begin(), list.end(),
                              [family](const QString &entry) { return NamePartLength(entry, family) > 0; }),
               list.end());
    // Prepending reverses the order, so the loop counts down: of two texts, 02 goes in first and
    // 01 then lands in front of it.
    for (qsizetype k = texts.size(); k >= 1; --k)
        list.prepend(QStringLiteral("Template") + FamilyHex(family) +
                     QStringLiteral("%1").arg(k, 2, 16, QLatin1Char('0')).toUpper() + QLatin1Char(';') + texts[k - 1]);
    return texts;
}

TApplied Apply(TTrVz2SetupModel &m, const QString &text)
{
    TApplied done = ApplyTo(m.NastaveniPIR, m.NastaveniLight, m.NastaveniRegLi[0], text);
    // Four regulators leave 3, and a count of 0 gives 0 rather than -1.
    done.RegliLeft = std::max(0, std::min<int32_t>(m.PocetRegli, TTrVz2SetupModel::MaxRegli) - 1);
    // The flags are or-ed in, so a change already pending stays marked when the text does not name
    // that shadow.
    m.ChangeObjPIR |= done.Pir;
    m.ChangeObjLight |= done.Light;
    m.ChangeObjRegLiX[0] |= done.Regli;
    return done;
}

TApplied Apply(TTrVzSetupModel &m, const QString &text)
{
    const TApplied done = ApplyTo(m.NastaveniPIR, m.NastaveniLight, m.NastaveniRegLi, text);
    m.ChangeObjPIR |= done.Pir;
    m.ChangeObjLight |= done.Light;
    m.ChangeObjRegLi |= done.Regli;
    return done;
}

} // namespace TrVz2Template
