// The rules of the communication setup window: history entries into fields, the port list kept
// in step with the ports present, and the fields handed to the kernel's setup.
#include "app/CommSetupModel.h"

#include <gtest/gtest.h>

namespace {

TEST(ComSetupModel, HistoryEntriesFillTheFields)
{
    struct Case {
        const char *entry;
        bool remote;
        const char *port, *address, *tcpPort, *note;
    };
    const Case cases[] = {
        {"TCP 10.0.0.5:9600 ,Lab", true, "", "10.0.0.5", "9600", "Lab"},
        {"TCP 10.0.0.5:9600,Lab, second floor", true, "", "10.0.0.5", "9600", "Lab, second floor"},
        {"TCP gateway.local", true, "", "gateway.local", "", ""},
        {"TCP 127.0.0.1:9500/20", true, "", "127.0.0.1", "9500/20", ""},
        {"COM /dev/ttyUSB0 SLOW", false, "COM /dev/ttyUSB0 SLOW", "", "", ""},
        {"COM 3,old note", false, "COM 3", "", "", ""},
        {"", false, "COM ??", "", "", ""},
        {"USB 4", false, "COM ??", "", "", ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.entry);
        const TComSetupFields f = ComSetupFieldsFromEntry(c.entry);
        EXPECT_EQ(f.remote, c.remote);
        EXPECT_EQ(f.port, c.port);
        EXPECT_EQ(f.address, c.address);
        EXPECT_EQ(f.tcpPort, c.tcpPort);
        EXPECT_EQ(f.note, c.note);
    }
}

TEST(ComSetupModel, PortListFollowsThePortsPresent)
{
    const QStringList before{"COM /dev/ttyS0 - ?", "COM /dev/ttyUSB0 - K5 TR USB (ID: $123456)"};
    // ttyS0 went away, ttyACM0 and ttyUSB1 came: the probe's text of ttyUSB0 stays.
    const QStringList after = ComSetupMergePorts(before, {"/dev/ttyUSB0", "/dev/ttyACM0", "/dev/ttyUSB1"});
    EXPECT_EQ(after, (QStringList{"COM /dev/ttyACM0 - ?", "COM /dev/ttyUSB0 - K5 TR USB (ID: $123456)",
                                  "COM /dev/ttyUSB1 - ?"}));
    EXPECT_TRUE(ComSetupMergePorts(before, {}).isEmpty());
    EXPECT_EQ(ComSetupEntryPort("COM /dev/ttyUSB0 - ?"), "/dev/ttyUSB0");
    EXPECT_EQ(ComSetupEntryPort("COM 3,x"), "3");
}

// What the kernel makes of the fields: the whole device path of a local port, the address,
// port and note of a remote one.
TEST(ComSetupModel, FieldsBecomeTheSetupText)
{
    struct Case {
        TComSetupFields fields;
        const char *setup;
    };
    const Case cases[] = {
        {{false, "COM /dev/ttyUSB0 - K5 TR USB", "", "", ""}, "COM /dev/ttyUSB0"},
        {{true, "", " 127.0.0.1 ", "9500", ""}, "TCP 127.0.0.1:9500"},
        {{true, "", "10.0.0.5", "9600", "Lab"}, "TCP 10.0.0.5:9600,Lab"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.setup);
        TRF868ComKernel kernel;
        int32_t cfgi = 7;
        ASSERT_EQ(kernel.Setup(cfgi,
                               [&](TComSetupChoice &choice) {
                                   ComSetupFieldsToChoice(c.fields, choice);
                                   return true;
                               }),
                  1);
        EXPECT_EQ(kernel.GetSetupString(), c.setup);
        EXPECT_EQ(cfgi, 7);
    }
}

} // namespace
