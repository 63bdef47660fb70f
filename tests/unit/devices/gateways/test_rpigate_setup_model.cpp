// The single-board gateway's setup model over a small project: the lists it fills from the project,
// adding channels from the add list, the PID editor's texts, and the two files it writes, compared
// byte for byte with reference files (byte-order mark and CR LF included).
#include "base/AppPaths.h"
#include "base/LanguageTexts.h"
#include "catalogue/Catalogue.h"
#include "catalogue/DeviceNameFile.h"
#include "devices/ElementFactory.h"
#include "devices/gateways/RPIGateSetupModel.h"
#include "model/ElementList.h"
#include "model/LinkRecord.h"
#include "model/Object.h"
#include "unit/element_texts_util.h"
#include "model/WindowTitle.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

constexpr int32_t kGateway = 0x140020, kButton = 0xBF1234, kSensor = 0x810123, kRelay = 0x201B2C;

QByteArray ReadAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// A project of a gateway, a wall button, a temperature sensor and a relay that takes the gateway's
// destination telegrams.
class RPIGateSetupModelTest : public ElementTextsTest {
protected:
    QTemporaryDir dir;
    TZRF8Elements project;
    TZRF8Element *gateway = nullptr, *button = nullptr, *sensor = nullptr, *relay = nullptr;

    void SetUp() override
    {
        ElementTextsTest::SetUp();
        InstallDeviceCatalogue();
        AppPaths::SetProgramFolder(dir.path());
        AppPaths::SetDataFolder(dir.path());
        TZRF8InitElement::FillInitElements();
        project.AddOnEnd = true;
        gateway = Add(kGateway, "Gate");
        button = Add(kButton, "Button");
        sensor = Add(kSensor, "Sensor");
        relay = Add(kRelay, "Relay");
        TZRF8TxRec *t = relay->NewSens(relay->ObjectOfIndex(0), gateway->Objects);
        ASSERT_NE(t, nullptr);
        t->SetMsgType(0x0D);
        t->SetFnc(0);
        t->State = TXREC_NEWx;
    }
    void TearDown() override
    {
        TZRF8InitElement::ClearInitElements();
        TZRF8InitElement::SetBuiltInFiller(nullptr);
        TZRF8InitElement::SetFallbackRowFinder(nullptr);
        TZRF8InitElement::SetElementFactory(nullptr);
        TZRF8InitElement::SetTypeNameMaker(nullptr);
        TZRF8InitElement::SetAfterFill(nullptr);
        SetDeviceNameLookup(nullptr);
        ClearDeviceNames();
        AppPaths::SetProgramFolder(QString());
        AppPaths::SetDataFolder(QString());
        ElementTextsTest::TearDown();
    }
    TZRF8Element *Add(int32_t id, const char *name)
    {
        auto e = TZRF8InitElement::NewElement(id, 0);
        e->Platny = true;
        e->ArrayIdent = ElementList::Real;
        e->NastavNazev(-1, QString::fromUtf8(name));
        return project.Add(std::move(e), false);
    }
    static QStringList Texts(const std::vector<TRPIGateListItem> &items)
    {
        QStringList t;
        for (const TRPIGateListItem &i : items)
            t << i.Text;
        return t;
    }
};

} // namespace

TEST_F(RPIGateSetupModelTest, ListsFromTheProjectAndAddingChannels)
{
    TRPiGateSetupModel m(*gateway, &project);
    EXPECT_EQ(m.Caption(), DeviceWindowTitle(*gateway, LngText(QStringLiteral("Config/Setting"))));
    EXPECT_TRUE(m.Caption().endsWith(QStringLiteral(" (ID:140020)"))) << m.Caption().toStdString();
    // The gateway itself and the relay (a receiver) publish nothing; the button's channel and the
    // sensor's temperature channel do.
    const QStringList listen = Texts(m.ListenItems());
    ASSERT_EQ(listen.size(), 4) << listen.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(listen[0], QStringLiteral("<Button> All"));
    EXPECT_TRUE(listen[1].startsWith(QStringLiteral("- "))) << listen[1].toStdString();
    EXPECT_EQ(listen[2], QStringLiteral("<Sensor> All"));
    EXPECT_TRUE(listen[3].endsWith(QStringLiteral("[#50]"))) << listen[3].toStdString();
    EXPECT_EQ(m.ListenItems()[0].Value, uint32_t(kButton));
    EXPECT_EQ(m.ListenItems()[3].Value, uint32_t(0x40000000 + kSensor));
    ASSERT_EQ(m.DestItems().size(), 1u);
    EXPECT_EQ(m.DestItems()[0].Prvek, relay);
    EXPECT_EQ(m.DestItems()[0].Text, QStringLiteral("Relay (") + relay->Nazev(63, false) + QLatin1Char(')'));

    // A channel row adds that channel alone; the device disappears once all its channels are in.
    EXPECT_TRUE(m.AddFromAddList(3, false).empty());
    EXPECT_EQ(m.Channels().Count(), 1);
    EXPECT_EQ(m.Channels().At(0)->Cfg[0], 0x00810123u);
    EXPECT_EQ(Texts(m.AddItems()), (QStringList{listen[0], listen[1]}));
    // A device row adds its channels, and stops at the next device.
    EXPECT_TRUE(m.AddFromAddList(0, false).empty());
    EXPECT_EQ(m.Channels().Count(), 2);
    EXPECT_TRUE(m.AddItems().empty());
    // Each row names its channel as the program names objects: device ID, "/", channel index.
    EXPECT_EQ(m.ChannelRows()[0], QStringLiteral("810123/0 ") + m.Channels().At(0)->Popis);
    EXPECT_EQ(m.ChannelRows()[1], QStringLiteral("BF1234/0 ") + m.Channels().At(1)->Popis);
    const std::vector<TRPIGateSlotRow> slotRows = m.SlotRows(*m.Channels().At(0));
    EXPECT_EQ(slotRows[2].Text, QStringLiteral("[2] (20000) / Teplota ____ °C"));
    EXPECT_EQ(slotRows[3].Text, QStringLiteral("[3] (0)"));
    EXPECT_EQ(slotRows[3].PID, nullptr);
    EXPECT_EQ(slotRows[5].Text, QStringLiteral("[5] (1)"));

    // A key whose channel the project lost is named, and nothing is added.
    EXPECT_EQ(m.AddChannel(0x41DEAD00), nullptr);
    EXPECT_EQ(TRPiGateSetupModel::ChannelNotFoundText(0x41DEAD00),
              QStringLiteral("Kanal 0x41DEAD00 nebyl v projektu nalezen!"));
    EXPECT_EQ(m.Channels().Count(), 2);

    // A device row alone stops at the next device; with every following device it takes them all.
    TRPiGateSetupModel one(*gateway, &project);
    EXPECT_TRUE(one.AddFromAddList(0, false).empty());
    EXPECT_EQ(one.Channels().Count(), 1);
    TRPiGateSetupModel all(*gateway, &project);
    EXPECT_TRUE(all.AddFromAddList(0, true).empty());
    EXPECT_EQ(all.Channels().Count(), 2);
    EXPECT_TRUE(all.AddItems().empty());
}

TEST_F(RPIGateSetupModelTest, PIDEditorTexts)
{
    EXPECT_EQ(TRPiGateSetupModel::ChangeMaskText(0x000F), QStringLiteral("0x000F a,b,"));
    EXPECT_EQ(TRPiGateSetupModel::ChangeMaskText(0xFFFF), QStringLiteral("0xFFFF a,b,c,d,e,f,g,h,"));
    EXPECT_EQ(TRPiGateSetupModel::ChangeMaskText(0), QStringLiteral("0x0000 "));
    EXPECT_EQ(TRPiGateSetupModel::OwnerIndex(3), 1);
    EXPECT_EQ(TRPiGateSetupModel::OwnerIndex(0xC000), 8);
    EXPECT_EQ(TRPiGateSetupModel::OwnerIndex(5), -1);
    EXPECT_EQ(TRPiGateSetupModel::InvalidOwnerText(5), QStringLiteral("0x0005 (?) Invalid owner!!!"));
    struct Case {
        const char *text;
        uint16_t mask;
    } const cases[] = {{"0x000C Drv b", 12}, {"0xFFFF All Drv", 0xFFFF}, {"48", 48}, {"x", 0}, {"0x1FFFF", 0}};
    for (const Case &c : cases)
        EXPECT_EQ(TRPiGateSetupModel::ParseMaskText(QLatin1String(c.text)), c.mask) << c.text;

    TRPiGateSetupModel m(*gateway, &project);
    TRPIGATEK5CH *ch = m.AddChannel(0x40000000 + kSensor);
    ASSERT_TRUE(ch);
    TRPIGATEPID *pid = m.PIDs().Search(20000);
    EXPECT_EQ(TRPiGateSetupModel::PIDGroupCaption(*pid), QStringLiteral("PID20000 [2]Teplota"));
    // An item with a name that would break the items file is refused; the PID keeps its item.
    TOPENHABITEM bad;
    bad.Config(true, 20000, 0, QStringLiteral("Number"), QStringLiteral("my item"), {}, {}, {}, {});
    const TOPENHABITEM *before = pid->OHItem.get();
    EXPECT_EQ(m.WriteOHItem(*pid, bad), TOPENHABITEM::ohiBadName);
    EXPECT_EQ(pid->OHItem.get(), before);
    EXPECT_FALSE(m.CheckText(TOPENHABITEM::ohiBadName).isEmpty());
    EXPECT_EQ(m.AddFreeItem(QStringLiteral("Switch"), QStringLiteral("a{b")), TOPENHABITEM::ohiBadName);
    EXPECT_EQ(m.AddFreeItem(QStringLiteral("Switch"), QStringLiteral("light")), TOPENHABITEM::ohiOK);
    EXPECT_EQ(m.FreeItemRows(), QStringList{QStringLiteral("Switch light ()")});
    EXPECT_EQ(m.SiteMapRows(), (QStringList{QStringLiteral("[0] sitemap kelvado \"\""),
                                            QStringLiteral("-[1] Frame  \"Kelvado - test\"")}));
}

// Both files of the fixture project, byte for byte: the button's and the sensor's channels with
// their PIDs, a logged and exported PID, a disabled item (commented out in the items file but still
// an OHI line of the configuration) and an item with a binding of its own. Free items are not
// written. A project without channels writes two files holding only the byte-order mark.
TEST_F(RPIGateSetupModelTest, ExportedFilesMatchTheReferenceFiles)
{
    button->NastavNazev(0, QStringLiteral("Door"));
    sensor->NastavNazev(0, QStringLiteral("Obývák"));
    TRPiGateSetupModel m(*gateway, &project);
    EXPECT_EQ(m.ExportGatewayFiles(), QString());
    EXPECT_EQ(ReadAll(QDir(dir.path()).filePath(QStringLiteral("kelvado.config"))), QByteArray("\xEF\xBB\xBF"));
    EXPECT_EQ(ReadAll(QDir(dir.path()).filePath(QStringLiteral("default.items"))), QByteArray("\xEF\xBB\xBF"));

    ASSERT_TRUE(m.AddChannel(0x40000000 + kButton));
    ASSERT_TRUE(m.AddChannel(0x40000000 + kSensor));
    TRPIGATEPID *temp = m.PIDs().Search(20000);
    TZOXMLE zo;
    zo.Enabled = true;
    zo.EID = 12;
    zo.EType = QStringLiteral("TEMP");
    zo.Name = QStringLiteral("Obývák");
    zo.Range = QStringLiteral("0-40");
    m.WriteLogAndExport(*temp, true, zo);
    TRPiGateSetupModel::TPIDSettings s;
    s.ValueType = 2;
    s.RW = QStringLiteral("R");
    s.OwnerMask = 3;
    s.ChangeMask = 0xFFFF;
    s.PrefixName = QStringLiteral("Teplota");
    s.PostFixName = QStringLiteral("°C");
    s.MinValue = QStringLiteral("-20");
    s.MaxValue = QStringLiteral("60");
    s.Step = QStringLiteral("0.1");
    m.WritePID(*temp, s);
    TOPENHABITEM item;
    item.Config(true, 20000, 0, QStringLiteral("Number"), QStringLiteral("LivingRoom"),
                QStringLiteral("Obývák \"nahoře\" [%.1f °C]"), QStringLiteral("temperature"), QStringLiteral("Temps"),
                QStringLiteral("mqtt=\"<[broker:home/t:state:default]\""));
    ASSERT_EQ(m.WriteOHItem(*temp, item), TOPENHABITEM::ohiOK);
    TRPIGATEPID *on1 = m.PIDs().Search(30000);
    ASSERT_TRUE(on1 && on1->OHItem);
    on1->OHItem->Enabled = false;
    ASSERT_EQ(m.AddFreeItem(QStringLiteral("Switch"), QStringLiteral("light")), TOPENHABITEM::ohiOK);

    const QString config = QDir(dir.path()).filePath(QStringLiteral("gw/kelvado.config"));
    ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("gw")));
    EXPECT_EQ(m.ExportGatewayFiles(config), QString());
    EXPECT_EQ(ReadAll(config), ReadAll(QStringLiteral(FENDRAL_FIXTURES "/rpigate/kelvado.config")));
    EXPECT_EQ(ReadAll(QDir(dir.path()).filePath(QStringLiteral("gw/default.items"))),
              ReadAll(QStringLiteral(FENDRAL_FIXTURES "/rpigate/default.items")));

    // A folder that cannot be written names the file, and the old file stays as it was.
    const QString missing = QDir(dir.path()).filePath(QStringLiteral("none/kelvado.config"));
    const QString error = m.ExportGatewayFiles(missing);
    EXPECT_TRUE(error.startsWith(missing)) << error.toStdString();
}
