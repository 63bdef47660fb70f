// The transmitter input panel as a link window gets it: the sender element of the real catalogue
// builds it through its class adapter on a host panel, the user ticks and chooses, and the
// element writes the link's sender bytes from it.
#include "TestPrint.h"
#include "app/AppStart.h"
#include "base/AppPaths.h"
#include "base/LanguageTexts.h"
#include "base/Services.h"
#include "catalogue/Catalogue.h"
#include "catalogue/DeviceNameFile.h"
#include "devices/ElementFactory.h"
#include "model/ElementClass.h"
#include "model/ElementList.h"
#include "model/LinkRecord.h"
#include "model/ui/SenderPanels.h"
#include "model/ui/UniSensGrafika.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QDir>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QWidget>
#include <gtest/gtest.h>

namespace {

class UniSensPanelTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    TScriptedPrompt prompt;

    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        AppPaths::SetProgramFolder(dir.path());
        AppPaths::SetDataFolder(dir.path());
        InstallDeviceCatalogue();
        TZRF8InitElement::FillInitElements();
        SetPrompt(&prompt);
        Language(LNG_CODE_EN);
    }
    void TearDown() override
    {
        SetPrompt(nullptr);
        TZRF8InitElement::ClearInitElements();
        TZRF8InitElement::SetBuiltInFiller(nullptr);
        TZRF8InitElement::SetFallbackRowFinder(nullptr);
        TZRF8InitElement::SetElementFactory(nullptr);
        TZRF8InitElement::SetTypeNameMaker(nullptr);
        TZRF8InitElement::SetAfterFill(nullptr);
        SetDeviceNameLookup(nullptr);
        ClearDeviceNames();
        LngSetDocument(nullptr);
        AppPaths::SetProgramFolder(QString());
        AppPaths::SetDataFolder(QString());
    }
    static void Language(uint32_t code)
    {
        ASSERT_EQ(LngLoad(code, TLngFolders{QStringLiteral(FENDRAL_SOURCE_DIR "/lang"), QString()}), code);
    }
    static std::unique_ptr<TZRF8Element> Make(int32_t id)
    {
        auto e = TZRF8InitElement::NewElement(id, 0);
        e->Platny = true;
        e->ArrayIdent = ElementList::Real;
        return e;
    }
};

// A relay receiver that accepts every sender kind, and one link record of its table.
struct TLink {
    TZRF8Element receiver{nullptr, 1};
    TZRF8Mem mem;
    TZRF8TxRec rec;
    TLink()
    {
        receiver.ID = 0x200100;
        receiver.FWAbleFnc = 0xFFFFFF;
        mem.Mem.assign(16, 0);
        mem.Length = 16;
        mem.DataSize = 16;
        rec.TxMem = &mem;
        rec.Delka = 16;
        rec.Prvek = &receiver;
    }
    QString Bytes36() const
    {
        return QStringLiteral("%1 %2 %3 %4")
            .arg(mem.Mem[3], 2, 16, QChar('0'))
            .arg(mem.Mem[4], 2, 16, QChar('0'))
            .arg(mem.Mem[5], 2, 16, QChar('0'))
            .arg(mem.Mem[6], 2, 16, QChar('0'))
            .toUpper();
    }
};

QStringList PanelTexts(const QWidget *root)
{
    QStringList texts;
    for (const QWidget *w : root->findChildren<QWidget *>()) {
        if (!w->isVisibleTo(root))
            continue;
        if (auto *l = qobject_cast<const QLabel *>(w))
            texts << l->text();
        if (auto *b = qobject_cast<const QAbstractButton *>(w))
            texts << b->text();
        if (auto *c = qobject_cast<const QComboBox *>(w))
            for (int i = 0; i < std::min(c->count(), 20); ++i)
                texts << c->itemText(i);
    }
    return texts;
}

enum TAct { Click, Choose, Type };
struct TStep {
    TAct act;
    const char *name;
    int index = 0;
    const char *text = "";
};

} // namespace

// Every transmitter kind of the built-in catalogue: its panel, a few user actions, and the bytes
// 3-6 of the link the element then writes (the flags in bits 7-4 of byte 3 stay the link's).
TEST_F(UniSensPanelTest, EveryKindsPanelWritesWhatTheUserChose)
{
    const struct {
        int32_t id;
        int32_t index;
        std::vector<TStep> steps;
        const char *bytes36;
        int32_t uniType;
    } cases[] = {
        {0x400010, 0, {{Click, "BSOn1Box"}, {Click, "BSOff1Box"}}, "A0 0C FF FF", 0x2000002},
        {0x740012, 2, {{Click, "BSCodeRadio1"}, {Click, "BSOn1Box"}}, "B1 08 00 C2", 0x3000001},
        {0xB40003, 0, {{Click, "BSOff2Box"}}, "A0 0E FF FF", 0x200000C},
        {0x750010, 0, {{Choose, "BSCodeCombo", 1234}, {Click, "BSOn1Box"}}, "B1 08 04 D2", 0x3000001},
        {0x880010, 1, {{Click, "BSOn1Box"}}, "A2 08 FF FF", 0x2000010},
        {0x900010, 0, {{Click, "BSOff1Box"}}, "A2 04 FF FF", 0x2000010},
        {0x800010, 0, {{Choose, "P0ConvertCombo", 1}, {Type, "AVValEdit", 0, "21.5"}}, "A6 84 1A C0", 0x2000020},
        {0x800010, 2, {{Click, "BSOn1Box"}}, "A2 08 FF FF", 0x2000010},
        {0x890010, 0, {{Click, "BSOn1Box"}}, "A2 08 FF FF", 0x2000010},
        {0x8A0010, 0, {{Click, "P0StateRadio"}}, "A6 4F 00 00", 0x20000C0},
        {0x8A0010, 1, {{Click, "BSOff1Box"}}, "A2 04 FF FF", 0x2000010},
        {0xAC0010, 1, {{Click, "BSOn1Box"}}, "A0 08 FF FF", 0x2000001},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(QStringLiteral("%1/%2").arg(c.id, 6, 16).arg(c.index).toStdString());
        auto sender = Make(c.id);
        ASSERT_TRUE(sender);
        TZRF8Object *obj = sender->ObjectOfIndex(c.index);
        ASSERT_NE(obj, nullptr);
        int32_t reported = -1;
        sender->SensOnChange = [&](void *, int32_t type, int32_t, TSensPanelBase *) { reported = type; };
        TLink link;
        ASSERT_EQ(sender->ZapisSnimacData(obj, &link.rec), 1); // the receiver's NewSens
        QWidget host;
        host.resize(700, 200);
        ASSERT_EQ(GenerujSnimacPanel(*sender, &host, obj, &link.rec, 0), 1);
        auto *panel = dynamic_cast<TUniSensGrafika *>(SensGraphics(*sender));
        ASSERT_NE(panel, nullptr);
        host.show();
        for (const TStep &s : c.steps) {
            QWidget *w = host.findChild<QWidget *>(QLatin1String(s.name));
            ASSERT_NE(w, nullptr) << s.name;
            ASSERT_TRUE(w->isVisible()) << s.name;
            if (s.act == Click) {
                qobject_cast<QAbstractButton *>(w)->click();
            } else if (s.act == Choose) {
                auto *combo = qobject_cast<QComboBox *>(w);
                combo->setCurrentIndex(s.index);
                emit combo->activated(s.index);
            } else {
                auto *edit = qobject_cast<QLineEdit *>(w);
                // Typed one key at a time, as the edit reports it.
                QString typed;
                for (const char ch : std::string(s.text)) {
                    typed += QLatin1Char(ch);
                    edit->setText(typed);
                    emit edit->textEdited(typed);
                }
            }
        }
        EXPECT_EQ(reported, c.uniType);
        ASSERT_EQ(sender->ZapisSnimacData(obj, &link.rec), 1); // OK of the link window
        EXPECT_EQ(link.Bytes36(), QLatin1String(c.bytes36));
        EXPECT_EQ(UvolniSnimacPanel(*sender), 1);
        EXPECT_EQ(SensGraphics(*sender), nullptr);
        EXPECT_TRUE(host.findChildren<QGroupBox *>().isEmpty());
    }
}

TEST_F(UniSensPanelTest, TheTransmitterClassesHaveThePanelAdapterWithoutAStartUpStep)
{
    for (int32_t ect : {ectUniSens, ectButton4, ectTk4x8, ectUDavenRF, ectTKBD, ectTqM, ectTVZ, ectTempRH, ectTOJ,
                        ectCO2TempRh, ectTR2Acc})
        EXPECT_NE(dynamic_cast<TUniSensPanelAdapter *>(&SenderPanelAdapter(ect)), nullptr) << ect;
    EXPECT_EQ(dynamic_cast<TUniSensPanelAdapter *>(&SenderPanelAdapter(ectRelayDesign)), nullptr);
    // A channel the kind has no panel for gets none.
    auto flood = Make(0x890010);
    TZRF8Object stray(flood.get(), 3);
    QWidget host;
    EXPECT_EQ(GenerujSnimacPanel(*flood, &host, &stray, nullptr, 0), -1);
    EXPECT_EQ(SensGraphics(*flood), nullptr);
}

TEST_F(UniSensPanelTest, PanelsShowTheirTextsInBothLanguagesAndTheirPicture)
{
    ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("Img")));
    QImage picture(120, 120, QImage::Format_RGB32);
    picture.fill(Qt::darkCyan);
    ASSERT_TRUE(picture.save(QDir(dir.path()).filePath(QStringLiteral("Img/K5_40.bmp")), "BMP"));
    const struct {
        int32_t id;
        int32_t index;
        const char *bytes36;
    } panels[] = {{0x400010, 0, "B0 0F FF FF"}, {0x740010, 0, "B1 08 00 A1"}, {0x750010, 0, "B1 08 00 07"},
                  {0x800010, 0, "B6 8C 00 00"}, {0x800010, 2, "B2 48 00 00"}, {0x8A0010, 0, "B6 00 00 00"}};
    for (uint32_t language : {LNG_CODE_EN, LNG_CODE_CZ}) {
        Language(language);
        for (const auto &p : panels) {
            SCOPED_TRACE(QStringLiteral("%1 %2/%3").arg(language).arg(p.id, 6, 16).arg(p.index).toStdString());
            auto sender = Make(p.id);
            TLink link;
            sender->ZapisSnimacData(sender->ObjectOfIndex(p.index), &link.rec);
            const QByteArray b = QByteArray::fromHex(QByteArray(p.bytes36).replace(' ', ""));
            for (int i = 0; i < 4; ++i)
                link.mem.Mem[size_t(3 + i)] = uint8_t(b[i]);
            QWidget host;
            host.resize(700, 200);
            ASSERT_EQ(GenerujSnimacPanel(*sender, &host, sender->ObjectOfIndex(p.index), &link.rec, 0), 1);
            host.show();
            const QStringList texts = PanelTexts(&host);
            EXPECT_GT(texts.size(), 2);
            for (const QString &t : texts)
                EXPECT_FALSE(t.contains(QLatin1String("???")) || t.contains(QLatin1String("!!!"))) << t.toStdString();
            if (p.id == 0x400010) {
                auto *img = host.findChild<QLabel *>(QStringLiteral("SensImg"));
                EXPECT_TRUE(img->isVisible());
                EXPECT_FALSE(img->pixmap().isNull());
            }
            UvolniSnimacPanel(*sender);
        }
    }
    EXPECT_TRUE(prompt.Calls().empty());
}

// The relay module whose outputs send their state (family 0xA1): an output configured to send is
// a sender of type 6 with the analog panel in W; the panel's choices become the link's bytes 3-6,
// and the link's and a received state's texts come from the same type word. A relay of another
// family, and the 0xA1 output not configured to send, are no senders.
TEST_F(UniSensPanelTest, RelayOutputAsSender)
{
    auto relay = Make(0xA10010);
    ASSERT_NE(relay, nullptr);
    TZRF8Object *out = relay->ObjectOfIndex(0);
    ASSERT_NE(out, nullptr);
    out->MemConfig = {1, 0x80};
    EXPECT_EQ(relay->DejTyp(out, false), -1); // enabled, state not sent
    out->MemConfig = {1, 0x90};
    EXPECT_EQ(relay->DejTyp(out, false), 6);

    const struct {
        std::vector<TStep> steps;
        const char *bytes36;
        const char *text;
        int32_t reported;
    } cases[] = {
        {{}, "B6 00 00 00", "Value", -1},
        // Above 150 W: condition 8, the threshold 150 as the decimal code 0x43160.
        {{{Choose, "P0ConvertCombo", 1}, {Type, "AVValEdit", 0, "150"}}, "B6 84 31 60", "Greater than 150", 0x3000020},
    };
    // The change report outlives each case's panel: the next case's panel reports while it is built.
    int32_t reported = -1;
    relay->SensOnChange = [&](void *, int32_t type, int32_t, TSensPanelBase *) { reported = type; };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.bytes36);
        TLink link;
        ASSERT_EQ(relay->ZapisSnimacData(out, &link.rec), 1); // the receiver's NewSens
        QWidget host;
        host.resize(700, 200);
        ASSERT_EQ(GenerujSnimacPanel(*relay, &host, out, &link.rec, 0), 1);
        auto *panel = dynamic_cast<TUniSensGrafika *>(SensGraphics(*relay));
        ASSERT_NE(panel, nullptr);
        host.show();
        auto *unit = host.findChild<QLabel *>(QStringLiteral("AVValUnitLabel"));
        ASSERT_NE(unit, nullptr);
        EXPECT_EQ(unit->text(), QStringLiteral("W"));
        reported = -1;
        for (const TStep &s : c.steps) {
            QWidget *w = host.findChild<QWidget *>(QLatin1String(s.name));
            ASSERT_NE(w, nullptr) << s.name;
            if (s.act == Choose) {
                auto *combo = qobject_cast<QComboBox *>(w);
                combo->setCurrentIndex(s.index);
                emit combo->activated(s.index);
            } else {
                auto *edit = qobject_cast<QLineEdit *>(w);
                edit->setText(QLatin1String(s.text));
                emit edit->textEdited(QLatin1String(s.text));
            }
        }
        ASSERT_EQ(relay->ZapisSnimacData(out, &link.rec), 1); // OK of the link window
        EXPECT_EQ(link.Bytes36(), QLatin1String(c.bytes36));
        EXPECT_EQ(relay->DejVstupPopis(out, &link.rec), QString::fromUtf8(c.text));
        EXPECT_EQ(reported, c.reported);
        EXPECT_EQ(UvolniSnimacPanel(*relay), 1);
        EXPECT_EQ(SensGraphics(*relay), nullptr);
    }
    relay->SensOnChange = nullptr;

    // A received state is read as the relay's type 6; a telegram of another type is not its state.
    const TBytes state6{0x0A, 0x06, 0, 0, 0, 0, 0x84, 0x1A, 0xC0, 0};
    const TBytes state5{0x0A, 0x05, 0, 0, 0, 0, 1, 2, 3, 4};
    EXPECT_EQ(relay->DejPopisStavuKanalu(out, state6, 10), QStringLiteral("0.00 ; Below threshold"));
    EXPECT_EQ(relay->DejPopisStavuKanalu(out, state5, 10), QStringLiteral("?"));

    // No sender: a relay of another family, an output of the wrong kind.
    auto other = Make(0x200010);
    TLink link;
    QWidget host;
    EXPECT_EQ(GenerujSnimacPanel(*other, &host, other->ObjectOfIndex(0), &link.rec, 0), -1);
    EXPECT_EQ(other->DejVstupPopis(other->ObjectOfIndex(0), &link.rec), QStringLiteral("?"));
    EXPECT_EQ(other->DejPopisStavuKanalu(other->ObjectOfIndex(0), TBytes{0x0A, 0x06, 0, 0, 0, 0, 1, 2, 3, 4}, 10),
              QStringLiteral("?"));
    EXPECT_EQ(relay->DejVstupPopis(out, nullptr), QStringLiteral("?"));
    EXPECT_EQ(SensGraphics(*other), nullptr);
}
