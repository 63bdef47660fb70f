#include "model/WindowTitle.h"

#include "model/Element.h"
#include "model/Route.h"

QString DeviceWindowTitle(TZRF8Element &e, const QString &purpose)
{
    QString title = purpose.trimmed();
    // A caption written to stand before a name ("Repeating link:") leads the title without its colon.
    if (title.endsWith(QLatin1Char(':')))
        title.chop(1);
    if (!title.isEmpty())
        title += QStringLiteral(" - ");
    title += e.Nazev(63, true);
    // The kind and the name as the setup caption joins them (GetFormCaption).
    const QString name = e.Nazev(-1, false).trimmed();
    if (!name.isEmpty())
        title += QStringLiteral(" > ") + name;
    return title + QStringLiteral(" (ID:") + IDToHexStr(e.ID & 0xFFFFFF) + QLatin1Char(')');
}

QString DeviceNameOrKind(TZRF8Element &e)
{
    const QString name = e.Nazev(-1, false).trimmed();
    return name.isEmpty() ? e.Nazev(63, true).trimmed() : name;
}
