// Modules loaded on first use.
#include "base/OnDemandModule.h"

#include <QCoreApplication>
#include <QDir>
#include <QHash>
#include <QLibrary>
#include <QMutex>

QFunctionPointer OnDemandSymbol(const QString &file, const char *symbol, QString &error)
{
    // Beside the program's own binary: the program folder of the data files may be set elsewhere.
    const QString path = QDir::isAbsolutePath(file) || !QCoreApplication::instance()
                             ? file
                             : QDir(QCoreApplication::applicationDirPath()).filePath(file);
    static QMutex mutex;
    // Never unloaded, and never destroyed: the modules' code runs until the program's very end
    // (the objects they made are destroyed with the windows and the application).
    static auto *loaded = new QHash<QString, QLibrary *>;
    const QMutexLocker lock(&mutex);
    QLibrary *lib = loaded->value(path);
    if (!lib) {
        auto *candidate = new QLibrary(path);
        if (!candidate->load()) {
            error = candidate->errorString();
            delete candidate;
            return nullptr;
        }
        lib = candidate;
        loaded->insert(path, lib);
    }
    const QFunctionPointer found = lib->resolve(symbol);
    if (!found)
        error = QStringLiteral("%1 lacks %2").arg(path, QLatin1String(symbol));
    return found;
}
