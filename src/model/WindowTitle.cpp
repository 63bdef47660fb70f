#include "model/WindowTitle.h"

#include "model/Element.h"
#include "model/Route.h"

QString DeviceWindowTitle(TZRF8Element &e, const QString &purpose)
{
    QString title = purpose.trimmed();
    if (!title.isEmpty())
        title += QStringLiteral(" - ");
    title += e.Nazev(63, true);
    // The kind and the name as the setup caption joins them (GetFormCaption).
    const QString name = e.Nazev(-1, false).trimmed();
    if (!name.isEmpty())
        title += QStringLiteral(" > ") + name;
    return title + QStringLiteral(" (ID:") + IDToHexStr(e.ID & 0xFFFFFF) + QLatin1Char(')');
}
