/*
 * Edits and reads one record kept as a plain string. A write splits the text into fields, cleans
 * and places the value, and joins the fields again, while a read checks the index against
 * TsvFieldCount first and falls back to the caller's default.
 */
#include "devices/gateways/RPIGateTsv.h"

#include <QStringList>

namespace RPIGateTsv {

namespace {

// The fields of a text as TsvFieldCount counts them.
QStringList Fields(const QString &text, QChar separator)
{
    // QString::split gives an empty last piece after a trailing separator and one empty piece for
    // an empty text; cutting to the count drops both, so an append to "a" plus TAB lands at index
    // 1.
    QStringList f = text.split(separator);
    const int32_t n = TsvFieldCount(text, separator);
    while (f.size() > n)
        f.removeLast();
    return f;
}

} // namespace

QString CleanField(const QString &value, QChar separator)
{
    QString v = value;
    for (QChar &c : v)
        if (c == separator || c == QLatin1Char('\r') || c == QLatin1Char('\n'))
            c = QLatin1Char(' ');
    return v;
}

int32_t TsvFieldCount(const QString &text, QChar separator)
{
    if (text.isEmpty())
        return 0;
    return int32_t(QStringView(text).left(text.size() - 1).count(separator)) + 1;
}

int32_t TsvInit(QString &text, const QString &firstField, QChar separator)
{
    text = CleanField(firstField, separator);
    return TsvFieldCount(text, separator);
}

int32_t TsvSetField(QString &text, int32_t n, const QString &value, QChar separator)
{
    QStringList f = Fields(text, separator);
    if (n < 0)
        n = int32_t(f.size());
    // Setting field 3 of "a" adds three empty fields first, which puts three TABs before the
    // value.
    while (f.size() <= n)
        f.append(QString());
    f[n] = CleanField(value, separator);
    text = f.join(separator);
    return n;
}

int32_t TsvSetIntField(QString &text, int32_t n, int64_t number, QChar separator)
{
    return TsvSetField(text, n, QString::number(number), separator);
}

int32_t TsvSetHexField(QString &text, int32_t n, uint32_t number, int32_t digits, QChar separator)
{
    return TsvSetField(text, n,
                       QStringLiteral("0x") + QStringLiteral("%1").arg(number, digits, 16, QLatin1Char('0')).toUpper(),
                       separator);
}

QString TsvGetField(const QString &text, int32_t n, const QString &def, QChar separator)
{
    if (n < 0 || n >= TsvFieldCount(text, separator))
        return def;
    return text.section(separator, n, n);
}

int64_t TsvGetIntField(const QString &text, int32_t n, int64_t def, QChar separator)
{
    if (n < 0 || n >= TsvFieldCount(text, separator))
        return def;
    const QString f = text.section(separator, n, n).trimmed();
    bool ok = false;
    int64_t v = 0;
    // Nine hexadecimal digits always fit 64 bits; further digits are cut off, not refused. A bare
    // "0x" fails the conversion and gives the default.
    if (f.startsWith(QLatin1String("0x"), Qt::CaseInsensitive))
        v = f.mid(2, 9).toLongLong(&ok, 16);
    else if (f.startsWith(QLatin1Char('$')))
        v = f.mid(1, 9).toLongLong(&ok, 16);
    else
        v = f.toLongLong(&ok, 10);
    return ok ? v : def;
}

} // namespace RPIGateTsv
