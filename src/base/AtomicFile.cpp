#include "base/AtomicFile.h"

TAtomicFileWriter::TAtomicFileWriter(const QString &path) : file_(path)
{
    if (path.isEmpty()) {
        fail(QStringLiteral("no file name"));
        return;
    }
    file_.setDirectWriteFallback(false);
    // Unbuffered: a buffered device reports a full disk only while committing, and the commit
    // then renames the cut file over the old one. Written directly, each write reports it.
    if (!file_.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        fail(file_.errorString());
}

bool TAtomicFileWriter::fail(const QString &why)
{
    if (!failed_) {
        failed_ = true;
        error_ = why;
        if (file_.isOpen())
            file_.cancelWriting();
    }
    return false;
}

bool TAtomicFileWriter::Write(const char *data, size_t size)
{
    if (failed_ || committed_)
        return false;
    size_t done = 0;
    while (done < size) {
        const qint64 n = file_.write(data + done, qint64(size - done));
        if (n <= 0)
            return fail(file_.errorString());
        done += size_t(n);
    }
    return true;
}

bool TAtomicFileWriter::Commit()
{
    if (failed_ || committed_)
        return false;
    if (!file_.commit())
        return fail(file_.errorString());
    committed_ = true;
    return true;
}

bool WriteFileAtomically(const QString &path, const QByteArray &bytes, QString *error)
{
    TAtomicFileWriter file(path);
    if (file.Write(bytes.constData(), size_t(bytes.size())) && file.Commit())
        return true;
    if (error)
        *error = file.Error();
    return false;
}
