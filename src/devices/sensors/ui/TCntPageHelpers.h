// Small helpers the pulse counter's setup window and its channel pages share.
#pragma once

#include <QComboBox>
#include <QString>
#include <QStringList>
#include <cstdint>

namespace CntPage {

// The text with each "%" replaced by the next argument.
inline QString Fill(QString text, const QStringList &args)
{
    for (const QString &a : args) {
        const qsizetype at = text.indexOf(QLatin1Char('%'));
        if (at < 0)
            break;
        text.replace(at, 1, a);
    }
    return text;
}

// The item whose data is value chosen (none for a negative value or one no item holds).
inline void Select(QComboBox *c, int32_t value)
{
    const int i = value < 0 ? -1 : c->findData(value);
    if (c->currentIndex() != i)
        c->setCurrentIndex(i);
}

} // namespace CntPage
