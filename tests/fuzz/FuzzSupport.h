// Small helpers shared by the fuzz targets: a check that stops the run with a message (so a
// broken rule counts as a finding, not only a crash), splitting an input into lines, and a
// private scratch folder for decoders that read files.
#pragma once

#include <QByteArray>
#include <QDir>
#include <QString>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

#define FUZZ_CHECK(cond)                                                                                               \
    do {                                                                                                               \
        if (!(cond)) {                                                                                                 \
            std::fprintf(stderr, "fuzz check failed: %s (%s:%d)\n", #cond, __FILE__, __LINE__);                        \
            std::abort();                                                                                              \
        }                                                                                                              \
    } while (0)

namespace fuzz {

// Cuts the first line (up to "\n", which is dropped) off the input; the whole rest when there
// is no line end.
inline QByteArray TakeLine(const uint8_t *&data, size_t &size)
{
    size_t n = 0;
    while (n < size && data[n] != '\n')
        ++n;
    QByteArray line(reinterpret_cast<const char *>(data), qsizetype(n));
    const size_t used = n < size ? n + 1 : n;
    data += used;
    size -= used;
    return line;
}

inline QByteArray Rest(const uint8_t *data, size_t size)
{
    return QByteArray(reinterpret_cast<const char *>(data), qsizetype(size));
}

// A folder of this process alone, made on first use (in memory where /dev/shm exists) and
// removed at exit.
inline const QString &ScratchDir()
{
    static const QString dir = [] {
        std::string tmpl =
            (access("/dev/shm", W_OK) == 0 ? "/dev/shm" : QDir::tempPath().toStdString()) + "/fendral-fuzz-XXXXXX";
        if (!mkdtemp(tmpl.data())) {
            std::perror("mkdtemp");
            std::abort();
        }
        static std::string removeAtExit;
        removeAtExit = tmpl;
        std::atexit([] { QDir(QString::fromStdString(removeAtExit)).removeRecursively(); });
        return QString::fromStdString(tmpl);
    }();
    return dir;
}

// Writes the bytes to a file of the scratch folder and returns its path.
inline QString WriteScratchFile(const QString &name, const QByteArray &bytes)
{
    const QString path = ScratchDir() + '/' + name;
    FILE *f = std::fopen(path.toLocal8Bit().constData(), "wb");
    if (!f) {
        std::perror("fopen");
        std::abort();
    }
    if (!bytes.isEmpty() && std::fwrite(bytes.constData(), 1, size_t(bytes.size()), f) != size_t(bytes.size())) {
        std::perror("fwrite");
        std::abort();
    }
    std::fclose(f);
    return path;
}

} // namespace fuzz
