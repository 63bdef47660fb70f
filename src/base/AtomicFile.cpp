#include "base/AtomicFile.h"

#include <QSaveFile>

bool WriteFileAtomically(const QString &path, const QByteArray &bytes, QString *error)
{
    auto failed = [&](const QString &why) {
        if (error)
            *error = why;
        return false;
    };
    if (path.isEmpty())
        return failed(QStringLiteral("no file name"));
    QSaveFile f(path);
    f.setDirectWriteFallback(false);
    // Unbuffered: a buffered device reports a full disk only while committing, and the commit
    // then renames the cut file over the old one. Written directly, each write reports it.
    if (!f.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return failed(f.errorString());
    qint64 done = 0;
    while (done < bytes.size()) {
        const qint64 n = f.write(bytes.constData() + done, bytes.size() - done);
        if (n <= 0) {
            const QString why = f.errorString();
            f.cancelWriting();
            return failed(why);
        }
        done += n;
    }
    if (!f.commit())
        return failed(f.errorString());
    return true;
}
