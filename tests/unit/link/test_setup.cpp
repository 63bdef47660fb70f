// Setup strings of both drivers and the list of serial ports.
#include "unit/link_rig.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

TEST(LinkSetup, SerialSetupStrings)
{
    struct Case {
        QByteArray setup;
        int32_t result;
        int port;
        QString path;
        int speed;
        char filler;
    };
    // A result above 0 is the port number, or 1 with Port 0 when a path was given; -2 is a number
    // that cannot be used, and 0 a string that is not for this driver. The prefix is
    // case-sensitive, so com 3 gives 0. FILLER counts even after the comma, where SLOW does not:
    // #20 is a space.
    const Case cases[] = {
        {"COM 3", 3, 3, "", 57600, 0},
        {"COM 03", 3, 3, "", 57600, 0},
        {"COM 12 SLOW", 12, 12, "", 19200, 0},
        {"COM 3 SLOW", 3, 3, "", 19200, 0},
        {"COM 3,SLOW", 3, 3, "", 57600, 0}, // the word stands in the note
        {"COM 3,FILLER#20", 3, 3, "", 57600, ' '},
        {"COM 3 FILLER#0D", 3, 3, "", 57600, 0}, // CR is no filler
        {"COM 3 FILLER#3A", 3, 3, "", 57600, 0}, // nor is ":"
        {"COM 3 FILLER#zz", 3, 3, "", 57600, 0},
        {"COM A", -2, -2, "", 57600, 0},
        {"COM 0", -2, -2, "", 57600, 0},
        {"COM /dev/ttyUSB0 SLOW", 1, 0, "/dev/ttyUSB0", 19200, 0},
        {"COM /dev/serial/by-id/usb-X_Y-if00,Lab", 1, 0, "/dev/serial/by-id/usb-X_Y-if00", 57600, 0},
        {"TCP 192.168.1.20", 0, 0, "", 57600, 0},
        {"com 3", 0, 0, "", 57600, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.setup.constData());
        // Data and driver are new for each case, so no field keeps a value from the case before.
        TRF868ComDrvData data;
        TRF868ComDrvSerial drv(&data, 1);
        data.DrvSetupString = c.setup;
        EXPECT_EQ(drv.VerifyDrvSetup(), c.result);
        if (c.result != 0) {
            EXPECT_EQ(drv.Port, c.port);
            EXPECT_EQ(drv.PortPath, c.path);
            EXPECT_EQ(drv.UserComSpeed, c.speed);
            EXPECT_EQ(data.AddFillers, c.filler);
        }
    }
}

TEST(LinkSetup, TcpSetupStrings)
{
    struct Case {
        QByteArray setup;
        int32_t result;
        QString host;
        int port;
        int limit;
    };
    // The result is the port, 9500 when none is given; the time limit follows the slash and is 50
    // by default. Negative results tell the refusals apart: -2 for the host, -3 for the port, -4
    // for the limit. Fields are filled in even then, as with the host gw.
    const Case cases[] = {
        {"TCP 192.168.1.20", 9500, "192.168.1.20", 9500, 50},
        {"TCP 192.168.1.20:9600/120,Office", 9600, "192.168.1.20", 9600, 120},
        {"TCP 10.0.0.5:9600 ,Lab", 9600, "10.0.0.5", 9600, 50}, // one stray character after the port
        {"TCP 127.0.0.1:9501,FILLER#41", 9501, "127.0.0.1", 9501, 50},
        {"TCP gw:9500", -2, "gw", 9500, 50}, // host too short
        {"TCP 192.168.1.20/0", -4, "192.168.1.20", 9500, 0},
        {"TCP 192.168.1.20:x9", -3, "192.168.1.20", -1, 50},
        {"COM 3", 0, "", 0, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.setup.constData());
        TRF868ComDrvData data;
        TRF868ComDrvTcpIp drv(&data, 2);
        data.DrvSetupString = c.setup;
        EXPECT_EQ(drv.VerifyDrvSetup(), c.result);
        if (c.result != 0) {
            EXPECT_EQ(drv.HostIP, c.host);
            EXPECT_EQ(drv.Port, c.port);
            EXPECT_EQ(drv.T3AckTimeLimit, c.limit);
        }
    }
}

TEST(LinkSetup, PortListNamesEachDeviceOnceWithLinksFirst)
{
    QTemporaryDir dev;
    ASSERT_TRUE(dev.isValid());
    // Of these eight files tty0 and null are not listed, which leaves the six entries expected
    // below.
    for (const char *n : {"ttyS1", "ttyS0", "ttyUSB10", "ttyUSB2", "ttyUSB0", "ttyACM0", "tty0", "null"}) {
        QFile f(dev.filePath(QString::fromLatin1(n)));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    QDir().mkpath(dev.filePath("serial/by-id"));
    // The link target is relative to serial/by-id, so it leads back to ttyUSB0, which is then
    // listed by its link and not a second time by its own name.
    ASSERT_TRUE(QFile::link("../../ttyUSB0", dev.filePath("serial/by-id/usb-Maker_Stick-if00")));
    QStringList list{"stale"};
    EXPECT_EQ(ListComPorts(list, dev.path()), 6);
    const QString d = dev.path();
    // Numbers are ordered by value, so ttyUSB2 stands before ttyUSB10, and the entry the list held
    // before the call is gone.
    EXPECT_EQ(list, (QStringList{d + "/serial/by-id/usb-Maker_Stick-if00", d + "/ttyUSB2", d + "/ttyUSB10",
                                 d + "/ttyACM0", d + "/ttyS0", d + "/ttyS1"}));
    QStringList untouched{"kept"};
    EXPECT_EQ(ListComPorts(untouched, d + "/missing"), 1);
    EXPECT_EQ(untouched, QStringList{"kept"});
}

TEST(LinkSetup, BareNumberNamesTheNthPortAndAMissingPortFailsTheOpen)
{
    TSerialRig rig("COM 99");
    QString opened;
    rig.drv->PortFactory = [&](const QString &path, int) -> std::unique_ptr<TByteLink> {
        opened = path;
        return nullptr;
    };
    // Open accepts the setup string and returns its number; the port is looked for in the cycle,
    // so that is where the error appears.
    ASSERT_EQ(rig.drv->Open(false), 99);
    rig.Cycle();
    EXPECT_EQ(rig.State(), dstError);
    EXPECT_EQ(rig.drv->ErrCode(), ERR_CREATE);
    EXPECT_TRUE(opened.isEmpty()); // no 99th port on this machine: nothing was opened

    rig.data.DrvSetupString = "COM /dev/fendral-no-such-port";
    ASSERT_EQ(rig.drv->Open(false), 1);
    rig.Cycle();
    EXPECT_EQ(opened, QStringLiteral("/dev/fendral-no-such-port"));
    EXPECT_EQ(rig.drv->ErrCode(), ERR_CREATE);

    // The real port class refuses a path that is no serial device with its message.
    try {
        // /dev/null exists and can be opened as a file, so the refusal has to come from its not
        // being a serial device. ADD_FAILURE is reached if the constructor does not throw.
        TSerial s(QStringLiteral("/dev/null"), 57600);
        ADD_FAILURE() << "/dev/null opened as a serial port";
    } catch (const TSerialException &e) {
        EXPECT_STREQ(e.what(), "Port /dev/null není k dispozici");
    }
}
