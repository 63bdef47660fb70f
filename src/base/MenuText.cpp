/*
 * Reads, drops and adds the "&" marks of captions. WithMnemonic takes its caption as plain text,
 * so a mark already in it is doubled; one taken string passed through a menu's items keeps their
 * letters distinct.
 */
#include "base/MenuText.h"

QString StripMnemonic(const QString &caption)
{
    QString plain;
    plain.reserve(caption.size());
    for (qsizetype i = 0; i < caption.size(); ++i) {
        if (caption[i] == QLatin1Char('&') && i + 1 < caption.size())
            ++i; // the marked letter (or the second "&" of "&&") stays
        plain += caption[i];
    }
    return plain;
}

QChar MnemonicOf(const QString &caption)
{
    for (qsizetype i = 0; i + 1 < caption.size(); ++i) {
        if (caption[i] != QLatin1Char('&'))
            continue;
        if (caption[i + 1] != QLatin1Char('&'))
            return caption[i + 1].toLower();
        // Without this step the second "&" of "&&File" would pass for a mark on F.
        ++i; // "&&" is a plain "&"
    }
    return QChar();
}

QString WithMnemonic(const QString &caption, QString &taken)
{
    auto free = [&](qsizetype i) {
        const QChar c = caption[i];
        return c.isLetterOrNumber() && !taken.contains(c.toLower());
    };
    qsizetype pick = -1;
    // Word starts come first: "Save as" with "s" taken gives "Save &as"; with "sa" taken no start
    // is free, and the second loop gives "Sa&ve as".
    for (qsizetype i = 0; i < caption.size() && pick < 0; ++i)
        if ((i == 0 || !caption[i - 1].isLetterOrNumber()) && free(i))
            pick = i;
    for (qsizetype i = 0; i < caption.size() && pick < 0; ++i)
        if (free(i))
            pick = i;
    QString out;
    out.reserve(caption.size() + 4);
    for (qsizetype i = 0; i < caption.size(); ++i) {
        if (i == pick)
            out += QLatin1Char('&');
        out += caption[i];
        if (caption[i] == QLatin1Char('&'))
            out += QLatin1Char('&');
    }
    if (pick >= 0)
        taken += caption[pick].toLower();
    return out;
}
