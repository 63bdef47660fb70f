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
