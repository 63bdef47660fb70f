// Writing a whole file so that it is either fully replaced or left as it was.
#pragma once

#include <QByteArray>
#include <QSaveFile>
#include <QString>

#include <cstddef>

// Writes bytes to a temporary file beside path and renames it over path only when every byte
// reached the disk. A failure (no folder, no permission, disk full) leaves an existing file
// byte for byte as it was and gives the reason in error.
bool WriteFileAtomically(const QString &path, const QByteArray &bytes, QString *error = nullptr);

// The same for a text made piece by piece, written as it is made instead of being held whole
// first: the pieces go to a temporary file beside the path, which replaces the path only at
// Commit, once every byte reached the disk. A failure at any step, or an object dropped before
// its Commit, leaves an existing file byte for byte as it was, and no temporary file.
class TAtomicFileWriter {
public:
    explicit TAtomicFileWriter(const QString &path);
    ~TAtomicFileWriter() = default; // without Commit the temporary file goes
    TAtomicFileWriter(const TAtomicFileWriter &) = delete;
    TAtomicFileWriter &operator=(const TAtomicFileWriter &) = delete;

    // Appends bytes; false once anything failed (the rest is then ignored).
    bool Write(const char *data, size_t size);
    // Puts the file in place of the path; false when it failed, or anything before it did.
    bool Commit();
    bool Failed() const { return failed_; }
    // Why it failed.
    const QString &Error() const { return error_; }

private:
    bool fail(const QString &why);

    QSaveFile file_;
    bool failed_ = false;
    bool committed_ = false;
    QString error_;
};
