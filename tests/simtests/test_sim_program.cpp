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

// Commands typed into the running simulator: a device's button press and its reset
// identification go on air (the program connected to it hears them in sniffer mode), each
// command says what it did, and a mistyped one says why it did nothing.
TEST(SimProgram, TypedCommandsPressAButtonAndSendAResetIdentification)
{
    QProcess p;
    p.start(kProgram, {"--no-tcp", "--building", FENDRAL_SOURCE_DIR "/tests/sim/building.xml"});
    ASSERT_TRUE(p.waitForStarted(5000));
    QString out;
    while (!out.contains("Ctrl+C") && p.waitForReadyRead(5000))
        out += QString::fromUtf8(p.readAllStandardOutput());
    EXPECT_TRUE(out.contains("commands on this terminal: press <ID>, reset <ID>")) << out.toStdString();
    const auto pty = QRegularExpression("pty: (\\S+)").match(out);
    ASSERT_TRUE(pty.hasMatch()) << out.toStdString();
    RawClient c;
    ASSERT_TRUE(c.OpenPty(pty.captured(1).toStdString()));
    c.Write(Frame('S', "0454")); // sniffer mode: telegrams from the air come through
    ASSERT_EQ(c.NextFrame(), ":S.\r");

    // Each answer line, after its command.
    auto command = [&](const char *line) {
        out.clear();
        p.write(QByteArray(line) + '\n');
        while (!out.contains('\n') && p.waitForReadyRead(5000))
            out += QString::fromUtf8(p.readAllStandardOutput());
        return out.trimmed();
    };
    auto onAir = [&](const std::string &hex) {
        return c.WaitFrame([&](const std::string &f) { return f.find(hex) != std::string::npos; }, 3000);
    };
    EXPECT_EQ(command("press BF1234"), "BF1234: button pressed, identification sent");
    // An own telegram of type 1 with the identify flag (byte 2 bit 7), from BF1234.
    const std::string press = onAir("BF1234");
    ASSERT_FALSE(press.empty());
    const std::vector<uint8_t> pressed = PayloadOf(press);
    ASSERT_GE(pressed.size(), 6u);
    EXPECT_EQ(pressed[1] & 0x0F, 0x01);
    EXPECT_TRUE(pressed[2] & 0x80);
    EXPECT_EQ(command("reset 201b2c"), "201B2C: reset identification sent");
    // The search answer with CFGI 0: "12 85 00" and the ID.
    EXPECT_FALSE(onAir("128500201B2C").empty());

    const struct {
        const char *line;
        const char *answer;
    } refused[] = {
        {"press 123456", "no device 123456 in the building (\"devices\" lists them)"},
        {"press", "press needs one device ID of six hexadecimal digits, e.g. \"press BF2001\""},
        {"reset 20XB2C", "reset needs one device ID of six hexadecimal digits, e.g. \"reset BF2001\""},
        {"jump 201B2C", "unknown command \"jump\"; commands: press <ID> (the device's button: its identification "
                        "telegram), reset <ID> (its identification after a reset), devices, help"},
    };
    for (const auto &r : refused)
        EXPECT_EQ(command(r.line), r.answer) << r.line;
    EXPECT_TRUE(command("devices").startsWith("devices: 201B2C 222D3E"));

    p.terminate();
    ASSERT_TRUE(p.waitForFinished(5000));
    EXPECT_EQ(p.exitCode(), 0);
}
