// The temporary folder of a test binary's run: a folder of its own inside the one the binary was
// given (TMPDIR, else /tmp), which its tests and the programs they start take as theirs. What the
// tests leave in it fails the run, by name, and is removed; the folder itself goes with the run.
// So a run leaves the temporary folder as it found it, and a test that leaves something behind is
// named by the run that did it.
#pragma once

#include <QByteArray>
#include <QDir>
#include <QFileInfo>
#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

class TTestTempFolder {
public:
    TTestTempFolder() : outer_(qgetenv("TMPDIR")), runtimeSet_(qEnvironmentVariableIsSet("XDG_RUNTIME_DIR"))
    {
        std::string tmpl = (outer_.isEmpty() ? std::string("/tmp") : outer_.toStdString()) + "/fendral-tests-XXXXXX";
        if (!mkdtemp(tmpl.data()))
            return; // the tests run in the folder given
        path_ = QString::fromStdString(tmpl);
        qputenv("TMPDIR", QByteArray::fromStdString(tmpl));
        // Without a runtime folder of the session, Qt makes one in the temporary folder
        // ("runtime-" and the user's name) and leaves it there; this folder, the user's own and
        // closed to others as Qt wants it, serves instead.
        if (!runtimeSet_)
            qputenv("XDG_RUNTIME_DIR", QByteArray::fromStdString(tmpl));
    }
    ~TTestTempFolder()
    {
        if (path_.isEmpty())
            return;
        QDir(path_).removeRecursively();
        if (outer_.isEmpty())
            qunsetenv("TMPDIR");
        else
            qputenv("TMPDIR", outer_);
        if (!runtimeSet_)
            qunsetenv("XDG_RUNTIME_DIR");
    }
    TTestTempFolder(const TTestTempFolder &) = delete;
    TTestTempFolder &operator=(const TTestTempFolder &) = delete;

    // What the tests left, removed.
    QStringList TakeLeftovers()
    {
        if (path_.isEmpty())
            return {};
        QDir dir(path_);
        const QStringList left = dir.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
        for (const QString &name : left) {
            const QFileInfo entry(dir.filePath(name));
            if (entry.isDir() && !entry.isSymLink())
                QDir(entry.filePath()).removeRecursively();
            else
                dir.remove(name);
        }
        return left;
    }

private:
    QByteArray outer_;
    bool runtimeSet_;
    QString path_;
};

// After the last test: a failure naming what the tests left in the run's temporary folder.
class TTempFolderCheck final : public ::testing::Environment {
public:
    explicit TTempFolderCheck(TTestTempFolder &folder) : folder_(folder) {}
    void TearDown() override
    {
        const QStringList left = folder_.TakeLeftovers();
        if (!left.isEmpty())
            ADD_FAILURE() << "The tests left in the temporary folder: "
                          << left.join(QStringLiteral(", ")).toStdString();
    }

private:
    TTestTempFolder &folder_;
};
