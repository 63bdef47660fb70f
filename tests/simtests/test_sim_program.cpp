// The corvane-sim program: it tells where to connect and serves there until stopped.
#include "simtests/RawClient.h"

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace simtest;

namespace {
const QString kProgram = QStringLiteral(FENDRAL_BIN_DIR "/corvane-sim");
}

TEST(SimProgram, PrintsWhereToConnectAndServesUntilStopped)
{
    QProcess p;
    p.start(kProgram, {"--firmware", "7", "--id", "ABCDEF", "--kind", "ip", "--pipe", "run"});
    ASSERT_TRUE(p.waitForStarted(5000));
    QString out;
    const QRegularExpression tcpLine("tcp: 127\\.0\\.0\\.1:(\\d+)");
    const QRegularExpression ptyLine("pty: (\\S+)");
    while (!out.contains("Ctrl+C") && p.waitForReadyRead(5000))
        out += QString::fromUtf8(p.readAllStandardOutput());
    const auto tcp = tcpLine.match(out);
    const auto pty = ptyLine.match(out);
    ASSERT_TRUE(tcp.hasMatch()) << out.toStdString();
    ASSERT_TRUE(pty.hasMatch()) << out.toStdString();
    EXPECT_TRUE(out.contains("setup: TCP 127.0.0.1:" + tcp.captured(1)));
    EXPECT_TRUE(out.contains("setup: COM " + pty.captured(1)));

    RawClient c;
    ASSERT_TRUE(c.ConnectTcp(uint16_t(tcp.captured(1).toUInt())));
    c.Write(":T0\r");
    EXPECT_EQ(c.NextFrame(), ":T00A55B\r");
    c.Write(":S06FA\r");
    EXPECT_EQ(c.NextFrame(), ":S.\r");
    EXPECT_EQ(c.NextFrame(), Frame('S', "0607"));
    c.Write(":S13ED\r");
    EXPECT_EQ(c.NextFrame(), ":S.\r");
    EXPECT_EQ(c.NextFrame(), Frame('S', "13AB"));
    c.Write(":S07F9\r");
    EXPECT_EQ(c.NextFrame(), ":S.\r");
    EXPECT_EQ(c.NextFrame(), Frame('S', "0703"));

    RawClient serial;
    ASSERT_TRUE(serial.OpenPty(pty.captured(1).toStdString()));
    serial.Write(":S06FA\r");
    EXPECT_EQ(serial.NextFrame(), ":S.\r");

    p.terminate();
    ASSERT_TRUE(p.waitForFinished(5000));
    EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(p.exitCode(), 0);
}

TEST(SimProgram, RefusesBadOptions)
{
    const QStringList bad[] = {{"--pipe", "sometimes"}, {"--id", "XYZ"}, {"--kind", "radio"}, {"--port", "70000"}};
    for (const QStringList &args : bad) {
        SCOPED_TRACE(args.join(' ').toStdString());
        QProcess p;
        p.start(kProgram, args);
        ASSERT_TRUE(p.waitForFinished(5000));
        EXPECT_EQ(p.exitCode(), 2);
    }
}

// A key file it will not load is told in words with what to do, as the program tells it: a file
// other users may read, a missing file, a malformed line.
TEST(SimProgram, RefusedKeyFileIsToldWithWhatToDo)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString open = dir.filePath(QStringLiteral("open.keys"));
    ASSERT_TRUE(QFile::copy(QStringLiteral(FENDRAL_FIXTURES "/radio.keys"), open));
    ASSERT_TRUE(QFile::setPermissions(open, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadOther));
    const QString bad = dir.filePath(QStringLiteral("bad.keys"));
    {
        QFile f(bad);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("not a key line\n");
    }
    ASSERT_TRUE(QFile::setPermissions(bad, QFileDevice::ReadOwner | QFileDevice::WriteOwner));
    struct Case {
        QString path;
        QStringList says;
    } const cases[] = {
        {open,
         {QStringLiteral("Other users may read the radio key file ") + open, QStringLiteral("chmod 600 ") + open}},
        {dir.filePath(QStringLiteral("none.keys")), {QStringLiteral("was not found")}},
        {bad, {QStringLiteral("malformed"), QStringLiteral("line 1")}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        QProcess p;
        p.start(kProgram, {"--keys", c.path});
        ASSERT_TRUE(p.waitForFinished(5000));
        EXPECT_EQ(p.exitCode(), 2);
        const QString err = QString::fromUtf8(p.readAllStandardError());
        for (const QString &s : c.says)
            EXPECT_TRUE(err.contains(s)) << err.toStdString();
    }
}
