// The rules of the communication setup window, without the window.
#include "app/CommSetupModel.h"

TComSetupFields ComSetupFieldsFromEntry(const QString &entry)
{
    TComSetupFields f;
    if (entry.startsWith(QLatin1String("TCP "))) {
        // "TCP host:9500 ,lab" gives the note "lab", the port "9500" and the address "host". The
        // note is cut off first, so a colon inside it is not taken for the port's.
        QString rest = entry.mid(4);
        const qsizetype comma = rest.indexOf(QLatin1Char(','));
        if (comma >= 0) {
            f.note = rest.mid(comma + 1);
            qsizetype cut = comma;
            if (cut > 0 && rest[cut - 1] == QLatin1Char(' '))
                --cut;
            rest = rest.left(cut);
        }
        const qsizetype colon = rest.indexOf(QLatin1Char(':'));
        if (colon >= 0) {
            f.tcpPort = rest.mid(colon + 1);
            rest = rest.left(colon);
        }
        f.address = rest;
        f.remote = true;
    } else if (entry.startsWith(QLatin1String("COM "))) {
        f.port = entry.section(QLatin1Char(','), 0, 0);
    } else {
        f.port = QStringLiteral("COM ??");
    }
    return f;
}

QString ComSetupEntryPort(const QString &entry)
{
    if (!entry.startsWith(QLatin1String("COM ")))
        return QString();
    // "COM 3,x" and "COM 3 - ?" both give "3": the text is cut at the first blank, then at the
    // first comma.
    return entry.mid(4).section(QLatin1Char(' '), 0, 0).section(QLatin1Char(','), 0, 0);
}

QStringList ComSetupMergePorts(const QStringList &entries, const QStringList &presentPorts)
{
    QStringList list;
    QStringList listed;
    for (const QString &e : entries) {
        const QString port = ComSetupEntryPort(e);
        // A kept entry keeps its probe text; an entry without "COM " yields an empty port name,
        // which a list of real ports does not hold.
        if (presentPorts.contains(port)) {
            list << e;
            listed << port;
        }
    }
    for (const QString &port : presentPorts) {
        if (listed.contains(port))
            continue;
        const QString entry = QStringLiteral("COM ") + port + QStringLiteral(" - ?");
        qsizetype at = 0;
        // Plain text order, so "COM 10 - ?" goes before "COM 3 - ?". The place is right only if
        // the entries kept are already sorted.
        while (at < list.size() && list[at] < entry)
            ++at;
        list.insert(at, entry);
        listed << port;
    }
    return list;
}

void ComSetupFieldsToChoice(const TComSetupFields &fields, TComSetupChoice &choice)
{
    choice.Interface = fields.remote ? 2 : 1;
    choice.PortField = fields.port;
    choice.Address = fields.address.trimmed();
    choice.TcpPort = fields.tcpPort.trimmed();
    choice.Note = fields.note;
}

bool ComSetupTcpPortValid(const QString &tcpPort)
{
    const QString t = tcpPort.trimmed();
    // Five characters at most keep toInt far from overflow. The digit test below refuses signs and
    // inner blanks, the range test 0 and 65536 to 99999.
    if (t.isEmpty() || t.size() > 5)
        return false;
    for (QChar c : t)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    const int v = t.toInt();
    return v >= 1 && v <= 65535;
}
