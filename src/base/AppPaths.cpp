/*
 * Works out the program folder and the user's data folder, and builds the settings path from the
 * latter. Overrides come first, then the environment, then a default. Until PrepareDataFolder has
 * run, DataFolder may name a folder that does not exist yet. The overrides and the settled folder
 * are shared behind one mutex that is not recursive, so it is released before a call that takes it
 * again.
 */
#include "base/AppPaths.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QMutex>
#include <QMutexLocker>

namespace {

QMutex g_mutex;
QString g_programOverride;
QString g_dataOverride;
QString g_preparedData;

// Makes the path absolute against the current directory and folds ".." in the text alone:
// "/opt/bin/../share/fendral" becomes "/opt/share/fendral".
QString Clean(const QString &path) { return QDir::cleanPath(QDir(path).absolutePath()); }

} // namespace

namespace AppPaths {

QString ExeFolder()
{
    if (QCoreApplication::instance())
        return QCoreApplication::applicationDirPath();
    // Without an application object (early start, some tests) ask the kernel.
    const QFileInfo exe(QStringLiteral("/proc/self/exe"));
    // The entry is a link; the canonical path leads to the real file, whose folder is wanted.
    return exe.exists() ? QFileInfo(exe.canonicalFilePath()).absolutePath() : QDir::currentPath();
}

QString ProgramFolder()
{
    {
        QMutexLocker lock(&g_mutex);
        if (!g_programOverride.isEmpty())
            return g_programOverride;
    }
    const QString home = qEnvironmentVariable("FENDRAL_HOME");
    if (!home.isEmpty())
        return Clean(home);
    const QString exe = ExeFolder();
    const QString shared = Clean(exe + QStringLiteral("/../share/fendral"));
    if (QFileInfo(shared).isDir())
        return shared;
    return Clean(exe);
}

QString DefaultDataFolder()
{
    QString base = qEnvironmentVariable("XDG_DATA_HOME");
    // The base-directory rules say a relative value is to be ignored.
    if (base.isEmpty() || QDir::isRelativePath(base))
        base = QDir::homePath() + QStringLiteral("/.local/share");
    return Clean(base) + '/' + QLatin1String(kDataFolderName);
}

QString DataFolder()
{
    QMutexLocker lock(&g_mutex);
    if (!g_dataOverride.isEmpty())
        return g_dataOverride;
    if (!g_preparedData.isEmpty())
        return g_preparedData;
    lock.unlock();
    return DefaultDataFolder();
}

QString PrepareDataFolder()
{
    {
        QMutexLocker lock(&g_mutex);
        if (!g_dataOverride.isEmpty())
            return g_dataOverride;
    }
    QString folder = DefaultDataFolder();
    QDir().mkpath(folder); // a failure is not reported: the program folder serves instead
    if (!QFileInfo(folder).isDir())
        folder = ProgramFolder();
    // Locked only now, because ProgramFolder above takes the same mutex and would deadlock.
    QMutexLocker lock(&g_mutex);
    g_preparedData = folder;
    return folder;
}

QString IniPath() { return DataFolder() + '/' + QLatin1String(kAppName) + QStringLiteral(".ini"); }

void SetProgramFolder(const QString &folder)
{
    QMutexLocker lock(&g_mutex);
    g_programOverride = folder.isEmpty() ? QString() : Clean(folder);
}

void SetDataFolder(const QString &folder)
{
    QMutexLocker lock(&g_mutex);
    g_dataOverride = folder.isEmpty() ? QString() : Clean(folder);
    // A folder settled earlier would otherwise outlive the override once that is emptied.
    g_preparedData.clear();
}

} // namespace AppPaths
