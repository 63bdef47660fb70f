// Texts and cells shared by the analog input's calibration window and its panels.
#pragma once

#include "base/LanguageTexts.h"

#include <QChar>
#include <QString>
#include <QTableWidget>
#include <cstdint>

namespace AnalogCalibUi {

inline QString T(const char *path) { return LngText(QLatin1String(path)); }

// A 16-bit word as "0x" and four upper-case digits.
inline QString Hex4(uint32_t v)
{
    return QStringLiteral("0x%1")
        .arg(v & 0xFFFF, 4, 16, QLatin1Char('0'))
        .toUpper()
        .replace(QStringLiteral("0X"), QStringLiteral("0x"));
}

// The unit of a reference kind's quantity.
inline QString UnitOfKind(int32_t kind)
{
    switch (kind & 0x0F) {
    case 1:
        return QStringLiteral("V");
    case 2:
        return QStringLiteral("mA");
    case 3:
        return QString(QChar(0x03A9));
    default:
        return {};
    }
}

// Sets a cell's text, making the cell when it has none; an unchanged text is left alone.
inline void SetCell(QTableWidget *g, int row, int col, const QString &text)
{
    auto *item = g->item(row, col);
    if (!item)
        g->setItem(row, col, item = new QTableWidgetItem);
    if (item->text() != text)
        item->setText(text);
}

} // namespace AnalogCalibUi
