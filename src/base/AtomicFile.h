// Writing a whole file so that it is either fully replaced or left as it was.
#pragma once

#include <QByteArray>
#include <QString>

// Writes bytes to a temporary file beside path and renames it over path only when every byte
// reached the disk. A failure (no folder, no permission, disk full) leaves an existing file
// byte for byte as it was and gives the reason in error.
bool WriteFileAtomically(const QString &path, const QByteArray &bytes, QString *error = nullptr);
