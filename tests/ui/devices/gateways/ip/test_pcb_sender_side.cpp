// The IP gateway as the sender of links, in the program as its start sets it up (catalogue,
// factory, English texts, sender panels): a relay's link from the gateway's keyboard emulator
// shows the button code's description in the links grid, the listening window names the code of
// a heard keyboard telegram, and the link window's sender panel of that channel is the gateway's
// own, offering the emulator's codes.
#include "app/AppStart.h"
#include "base/LanguageTexts.h"
#include "links/LinkRows.h"
#include "model/Element.h"
#include "model/ElementList.h"
#include "model/LinkRecord.h"
#include "model/Object.h"
#include "model/Message.h"
#include "model/ui/SenderPanels.h"
#include "project/ProjectFile.h"
#include "search/IdentTable.h"
#include "tests/support/AppFixtures.h"

#include <QComboBox>
#include <QWidget>
#include <gtest/gtest.h>

namespace {

constexpr int32_t kGateway = 0xE00040;
constexpr int32_t kRelay = 0x201B2C;

class PCBSenderSideTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        program_.Install();
        ASSERT_EQ(LngLoad(LNG_CODE_EN, TLngFolders{QStringLiteral(FENDRAL_SOURCE_DIR "/lang"), QString()}),
                  LNG_CODE_EN);
        TZRF8Elements &list = *TZRF8ProjectFile::GetMainProject()->Elements;
        list.AddOnEnd = true;
        for (int32_t id : {kGateway, kRelay}) {
            auto e = TZRF8InitElement::NewElement(id, 0);
            ASSERT_NE(e, nullptr);
            e->Platny = true;
            e->ArrayIdent = ElementList::Real;
            (id == kGateway ? gateway_ : relay_) = list.Add(std::move(e), false);
        }
        keyboard_ = gateway_->ObjectOfIndex(1);
        ASSERT_NE(keyboard_, nullptr);
        keyboard_->SetSubChannel(3, 104, QStringLiteral("Hall lights"));
    }

    TProgramScope program_{QStringLiteral(FENDRAL_SOURCE_DIR "/data")};
    TZRF8Element *gateway_ = nullptr;
    TZRF8Element *relay_ = nullptr;
    TZRF8Object *keyboard_ = nullptr;
};

} // namespace

TEST_F(PCBSenderSideTest, LinksGridNamesTheKeyboardCode)
{
    TZRF8TxRec *rec = relay_->NewSens(relay_->ObjectOfIndex(0), keyboard_);
    ASSERT_NE(rec, nullptr);
    EXPECT_EQ(rec->GetID(), keyboard_->ID & 0xFFFFFF);
    rec->SetRecData(5, 0);
    rec->SetRecData(6, 3);
    rec->SetRecData(7, 0x01); // output 1
    rec->SetRecData(8, 0x20); // switch on
    rec->State = TXREC_EDIT;
    const TLinksForwardFill fill = VazbyForwardRows(relay_->ObjectOfIndex(0), -1, QString());
    ASSERT_EQ(fill.Rows.size(), 1u);
    const TLinksRow &row = fill.Rows[0];
    // The gateway has no name of its own: the device column names it as the device is shown.
    EXPECT_TRUE(gateway_->Nazev(-1, false).isEmpty());
    EXPECT_EQ(row.Cells[2], gateway_->Nazev(-1, true));
    EXPECT_TRUE(row.Cells[3].startsWith(QStringLiteral("[Hall lights] "))) << row.Cells[3].toStdString();
    EXPECT_FALSE(row.Cells[3].contains(QStringLiteral("mismatched")));
    // Nor the relay's output: it is named as the trees show it.
    EXPECT_EQ(row.Cells[4], relay_->Nazev(0, true));
}

TEST_F(PCBSenderSideTest, LinkWindowGetsTheGatewaysSenderPanel)
{
    TZRF8TxRec *rec = relay_->NewSens(relay_->ObjectOfIndex(0), keyboard_);
    ASSERT_NE(rec, nullptr);
    QWidget host;
    ASSERT_EQ(GenerujSnimacPanel(*gateway_, &host, keyboard_, rec, 0), 1);
    ASSERT_NE(SensGraphics(*gateway_), nullptr);
    bool offered = false;
    for (QComboBox *c : host.findChildren<QComboBox *>())
        for (int i = 0; i < c->count(); ++i)
            offered = offered || c->itemText(i) == QStringLiteral("Hall lights");
    EXPECT_TRUE(offered);
    // OK in the link window writes the panel's sender bytes into the record it edits.
    EXPECT_EQ(gateway_->ZapisSnimacData(keyboard_, rec), 1);
    EXPECT_EQ(rec->GetID(), keyboard_->ID & 0xFFFFFF);
    EXPECT_EQ(UvolniSnimacPanel(*gateway_), 1);
    EXPECT_EQ(SensGraphics(*gateway_), nullptr);
}

TEST_F(PCBSenderSideTest, ListeningWindowNamesTheHeardKeyboardCode)
{
    TIdentTable table;
    table.Ready = true;
    table.FilterTab = IdentFilter::All;
    table.Now = [] { return 46000.0; };
    TZRF8Message m;
    m.DevID = uint32_t(keyboard_->ID);
    m.MsgType = 1;
    m.MsgData[0] = 10;
    m.MsgData[1] = 0x01;
    m.MsgData[6] = 0x18;
    m.MsgData[7] = 0x00; // code 3, high byte first
    m.MsgData[8] = 0x03;
    const int32_t slot = table.AddMessage(&m, keyboard_, true);
    ASSERT_GE(slot, 0);
    const QString state = table.Slots[size_t(slot)].State;
    EXPECT_TRUE(state.startsWith(QStringLiteral("[Hall lights] "))) << state.toStdString();
}
