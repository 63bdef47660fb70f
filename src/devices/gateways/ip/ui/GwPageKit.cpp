/*
 * Turns a key press into a step for a cell's value list, and paints an edit's background by
 * replacing its whole style sheet.
 */
#include "devices/gateways/ip/ui/GwPageKit.h"

#include <QKeyEvent>
#include <QLineEdit>

std::optional<int> GwCellListStep(const QKeyEvent *key)
{
    switch (key->key()) {
    case Qt::Key_F2:
    case Qt::Key_F4:
    case Qt::Key_Insert:
        return 0;
    case Qt::Key_Plus:
        return +1;
    case Qt::Key_Minus:
        return -1;
    default:
        return std::nullopt;
    }
}

void GwColourEdit(QLineEdit *edit, const char *colour)
{
    edit->setStyleSheet(QStringLiteral("background: %1").arg(QLatin1String(colour)));
}
