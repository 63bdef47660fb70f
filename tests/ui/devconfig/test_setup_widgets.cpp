// The setup windows' widget helpers on offscreen controls: what they show from the setup model,
// in both languages, and what the user's changes do to the model's shadows.
#include "devconfig/ui/SetupWidgets.h"

#include "base/LanguageTexts.h"
#include "base/ui/ControlHelpers.h"
#include "model/AppSetup.h"
#include "model/Element.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QKeyEvent>
#include <QTimer>
#include <QVBoxLayout>
#include <gtest/gtest.h>

namespace {

constexpr uint32_t kFeatureRetr = 0x200;

std::unique_ptr<pugi::xml_document> LoadLanguage(const QString &file)
{
    auto doc = std::make_unique<pugi::xml_document>();
    const QString path = QStringLiteral(FENDRAL_SOURCE_DIR "/lang/") + file;
    EXPECT_TRUE(doc->load_file(path.toUtf8().constData()));
    return doc;
}

// Typing as a user does: one key press per character.
void Type(QWidget *w, const QString &text)
{
    for (const QChar c : text) {
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
        QCoreApplication::sendEvent(w, &press);
    }
}

struct LanguageScope {
    explicit LanguageScope(const QString &file) { LngSetDocument(LoadLanguage(file)); }
    ~LanguageScope() { LngSetDocument(nullptr); }
};

// A two-channel relay with names, base memory bytes 27-31 and the retransmission feature.
void MakeRelay(TZRF8Element &e)
{
    e.ID = 0x201B2C;
    e.Platny = true;
    e.ArrayIdent = ElementList::Real;
    e.CMDIMode = CMDIModes::Normal;
    e.MemBase.Mem.assign(40, 0);
    e.MemBase.Length = 40;
    e.MemBase.Mem[27] = 0x89; // visible, programming not allowed, control allowed
    e.MemBase.Mem[29] = 0x82; // not repeating, automatic group
    e.MemBase.State = MemState::Read;
    e.MemOBJName.Mem.assign(96, 0);
    e.MemOBJName.Length = 96;
    e.ObjNum = 2;
    e.CheckObjectCount(true, true, false);
    for (int32_t i = 0; i < 2; ++i) {
        e.ObjectOfIndex(i)->MemConfig = {0x01, 0x80, 0x00};
        e.ObjectOfIndex(i)->MemConfigState = MemState::Read;
    }
    e.NastavNazev(-1, QStringLiteral("Hall"));
    e.MemOBJName.State = MemState::Read;
    e.FWAbleFnc = kFeatureRetr;
    e.FWVer = 0x0100; // the features above stay as set
}

// A setup window's controls, as a window built on the helpers has them.
struct Form {
    QWidget w;
    QPushButton *ok = new QPushButton(&w), *cancel = new QPushButton(&w), *advance = new QPushButton(&w),
                *develop = new QPushButton(&w), *preset = new QPushButton(&w), *readAll = new QPushButton(&w);
    QLabel *nameLabel = new QLabel(&w), *chLabel = new QLabel(&w), *searchLabel = new QLabel(&w),
           *warning = new QLabel(&w);
    QLineEdit *nameEdit = new QLineEdit(&w), *chEdit = new QLineEdit(&w);
    QGroupBox *manGroup = new QGroupBox(&w), *searchGroup = new QGroupBox(&w), *retrGroup = new QGroupBox(&w);
    QCheckBox *prog = new QCheckBox(manGroup), *control = new QCheckBox(manGroup),
              *retrActive = new QCheckBox(retrGroup);
    QComboBox *search = new QComboBox(searchGroup), *retrCombo = new QComboBox(retrGroup);
    QWidget *panel = new QWidget(&w);
    Form()
    {
        search->addItems({"a", "b", "c"});
        auto *l = new QVBoxLayout(&w);
        for (QWidget *c : std::initializer_list<QWidget *>{ok, cancel, advance, develop, preset, readAll, nameLabel,
                                                           nameEdit, chLabel, chEdit, manGroup, searchLabel,
                                                           searchGroup, retrGroup, panel, warning})
            l->addWidget(c);
        readAll->setFixedWidth(150);
    }
    // Every text a user reads on the form.
    QStringList Texts() const
    {
        QStringList t;
        for (QAbstractButton *b : {static_cast<QAbstractButton *>(ok), static_cast<QAbstractButton *>(cancel),
                                   static_cast<QAbstractButton *>(advance), static_cast<QAbstractButton *>(preset),
                                   static_cast<QAbstractButton *>(readAll), static_cast<QAbstractButton *>(prog),
                                   static_cast<QAbstractButton *>(control), static_cast<QAbstractButton *>(retrActive)})
            t << b->text() << b->toolTip();
        for (QLabel *lb : {nameLabel, chLabel, searchLabel, warning})
            t << lb->text();
        for (QGroupBox *g : {manGroup, searchGroup, retrGroup})
            t << g->title();
        for (int i = 0; i < search->count(); ++i)
            t << search->itemText(i);
        for (int i = 0; i < std::min(retrCombo->count(), 5); ++i)
            t << retrCombo->itemText(i);
        t << retrCombo->toolTip();
        return t;
    }
};

} // namespace

// Every helper in both languages: the texts are there and the controls show the model.
TEST(SetupWidgets, FormShowsTheModelInBothLanguages)
{
    for (const char *file : {"EN.lng", "CZ.lng"}) {
        SCOPED_TRACE(file);
        LanguageScope lng(QString::fromLatin1(file));
        TZRF8Element e;
        MakeRelay(e);
        TZRF8ElementSetup s;
        s.SetElementExt(&e, true, -1);
        Form f;
        const QString caption = GrGetFormCaption(s, f.ok, f.cancel, f.advance);
        EXPECT_TRUE(caption.startsWith(LngText("Config/Setting") + " - ")) << caption.toStdString();
        EXPECT_TRUE(caption.contains("(ID:201B2C)")) << caption.toStdString();
        GrAdvanceBtn(s, f.advance, true, false);
        GrPresetBtn(f.preset, true, true);
        GrNameInit(s, -1, f.nameLabel, f.nameEdit, true);
        GrNameInit(s, 1, f.chLabel, f.chEdit, false);
        GrBaseEnManInit(s, f.manGroup, f.prog, f.control);
        GrBaseEnSearchInit(s, f.searchGroup, f.searchLabel, f.search);
        GrRetrInitCombo(s, f.retrGroup, f.retrActive, f.retrCombo);
        s.ObjStateInit(0);
        ObjStateProcess(s, f.panel, f.warning, f.readAll);

        for (const QString &t : f.Texts())
            EXPECT_FALSE(t.startsWith("???") || t == "!!!") << t.toStdString();
        EXPECT_EQ(f.nameEdit->text(), "Hall");
        EXPECT_EQ(ControlTag(f.nameEdit), 999);
        EXPECT_EQ(f.chLabel->text(), LngText("Config/Label"));
        EXPECT_EQ(f.nameLabel->text(), LngText("Config/Element"));
        EXPECT_FALSE(f.prog->isChecked());
        EXPECT_TRUE(f.control->isChecked());
        EXPECT_EQ(f.search->currentIndex(), 1);
        EXPECT_FALSE(f.retrActive->isChecked());
        EXPECT_FALSE(f.retrCombo->isEnabled());
        EXPECT_EQ(f.retrCombo->count(), 1); // only the automatic choice while not repeating
        EXPECT_TRUE(f.retrCombo->itemText(0).endsWith(LngText("RetrSens/Factory")));
        EXPECT_FALSE(f.retrGroup->isHidden());
        EXPECT_EQ(f.readAll->text(), LngText("Base/State/ReadBtn"));
        EXPECT_EQ(f.warning->text(), LngText("Base/State/OldStates"));
        // Showing the model changed none of it.
        EXPECT_FALSE(s.ChangeBaseMem);
        EXPECT_EQ(s.BM27BaseEn(), 0x89);
        EXPECT_FALSE(s.CheckDifferentCfgInDevice());
    }
}

TEST(SetupWidgets, UserChangesReachTheShadowsAndOkWritesThem)
{
    LanguageScope lng(QStringLiteral("EN.lng"));
    TZRF8Element e;
    MakeRelay(e);
    TZRF8ElementSetup s;
    s.SetElementExt(&e, true, -1);
    Form f;
    GrNameInit(s, -1, f.nameLabel, f.nameEdit, true);
    GrNameInit(s, 0, f.chLabel, f.chEdit, true);
    GrBaseEnManInit(s, f.manGroup, f.prog, f.control);
    GrBaseEnSearchInit(s, f.searchGroup, f.searchLabel, f.search);
    // A second initialisation hooks nothing twice and changes nothing.
    GrBaseEnManInit(s, f.manGroup, f.prog, f.control);
    GrNameInit(s, -1, f.nameLabel, f.nameEdit, true);
    EXPECT_FALSE(s.ChangeBaseMem);
    f.w.show();

    Type(f.chEdit, "Lamp");
    EXPECT_EQ(s.ShadowNameOf(0), "Lamp");
    EXPECT_TRUE(s.ChangeName[1]);
    EXPECT_FALSE(s.ChangeName[0]);

    f.prog->click(); // allow manual programming
    EXPECT_EQ(s.BM27BaseEn(), 0x85);
    f.control->click(); // forbid manual control
    EXPECT_EQ(s.BM27BaseEn(), 0x86);
    f.search->setCurrentIndex(2); // visible for a while
    EXPECT_EQ(s.BM27BaseEn(), 0xC6);

    // Cancel would drop it all; OK writes it.
    EXPECT_EQ(e.MemBase.Mem[27], 0x89);
    ASSERT_EQ(s.ApplyShadow(), SetupApply::Ok);
    EXPECT_EQ(e.MemBase.Mem[27], 0xC6);
    EXPECT_EQ(e.MemBase.State, MemState::Changed);
    EXPECT_EQ(e.Nazev(0, false), "Lamp");
    EXPECT_EQ(e.Nazev(-1, false), "Hall");
}

TEST(SetupWidgets, RetransmissionBoxAndCombo)
{
    LanguageScope lng(QStringLiteral("EN.lng"));
    TZRF8Element e;
    MakeRelay(e);
    e.MemBase.Mem[29] = 0xBE; // bits 21-18 set in the device: kept
    TZRF8ElementSetup s;
    s.SetElement(&e);
    Form f;
    GrRetrInitCombo(s, f.retrGroup, f.retrActive, f.retrCombo);
    f.w.show();

    f.retrActive->click();
    EXPECT_TRUE(s.RetrActive());
    EXPECT_EQ(s.RetrCfgData(), 0x7E0000u);
    EXPECT_TRUE(f.retrCombo->isEnabled());
    ASSERT_EQ(f.retrCombo->count(), 1 + 2048 * 3);
    EXPECT_EQ(f.retrCombo->currentIndex(), 0);
    // Group 1 with the second retransmitter, as the user picks it.
    const int row = 1 + 1 * 3 + 1;
    EXPECT_EQ(f.retrCombo->itemText(row), "1/" + LngText("RetrSens/Retr2"));
    EXPECT_EQ(ComboItemObject(f.retrCombo, row), RetrItemValue(1, 1));
    f.retrCombo->setCurrentIndex(row);
    emit f.retrCombo->activated(row);
    EXPECT_EQ(s.RetrCfgData(), 0x7E002Au);
    EXPECT_EQ(f.retrCombo->itemText(1 + 2047 * 3 + 2), "2047/" + LngText("RetrSens/Retr3"));

    // A word no item has is shown as itself at position 1.
    s.SetRetrCfgData(0x420123);
    GrRetrClickCombo(s, nullptr, f.retrActive, f.retrCombo);
    EXPECT_EQ(f.retrCombo->currentIndex(), 1);
    EXPECT_EQ(f.retrCombo->currentText(), "??20123??");
    EXPECT_EQ(f.retrCombo->count(), 2 + 2048 * 3);

    // Off again: the combo is disabled and the group kept.
    f.retrActive->click();
    EXPECT_FALSE(s.RetrActive());
    EXPECT_EQ(s.RetrCfgData(), 0x820123u);
    EXPECT_FALSE(f.retrCombo->isEnabled());

    // Without the feature the group box is hidden.
    e.FWAbleFnc = 0;
    GrRetrInitCombo(s, f.retrGroup, f.retrActive, f.retrCombo);
    EXPECT_TRUE(f.retrGroup->isHidden());
}

TEST(SetupWidgets, ObjectStatePanelButtonsAndLog)
{
    LanguageScope lng(QStringLiteral("EN.lng"));
    TZRF8Element e;
    MakeRelay(e);
    TZRF8ElementSetup s;
    s.SetElementExt(&e, true, -1);
    Form f;
    f.w.show();
    QTimer timer;
    ObjStateInit(s, &timer, 0);
    EXPECT_TRUE(timer.isActive());
    EXPECT_EQ(timer.interval(), 200);

    // Never read: yellow, states old; the read button is usable.
    ObjStateProcess(s, f.panel, f.warning, f.readAll);
    EXPECT_EQ(f.panel->palette().color(QPalette::Window), QColor(Qt::yellow));
    EXPECT_TRUE(f.readAll->isEnabled());
    EXPECT_TRUE(f.readAll->isVisible());
    // Requested: the button waits for the answers.
    s.ReadObjState(0xFF, false);
    ObjStateProcess(s, f.panel, f.warning, f.readAll);
    EXPECT_FALSE(f.readAll->isEnabled());
    e.ObjectOfIndex(0)->MemStateState = MemState::Read;
    e.ObjectOfIndex(1)->MemStateState = MemState::Read;
    ObjStateProcess(s, f.panel, f.warning, f.readAll);
    EXPECT_TRUE(f.readAll->isEnabled());
    EXPECT_EQ(f.warning->text(), "");
    // A change: red, the settings differ.
    s.SetShadowName(-1, "Attic");
    ObjStateProcess(s, f.panel, f.warning, f.readAll);
    EXPECT_EQ(f.panel->palette().color(QPalette::Window), QColor(Qt::red));
    EXPECT_EQ(f.warning->text(), LngText("State/DifferentSettings"));
    // Offline the button is hidden.
    s.Online = false;
    ObjStateProcess(s, f.panel, f.warning, f.readAll);
    EXPECT_FALSE(f.readAll->isVisible());

    // The switches toggle their modes; the developer switch needs developer functions.
    AppSetup.DbgFcnEn = 0;
    GrDevelopBtn(s, f.develop, true, true);
    EXPECT_TRUE(f.develop->isHidden());
    AppSetup.DbgFcnEn = DBGFCN_DEVELOPER;
    GrDevelopBtn(s, f.develop, true, false);
    EXPECT_FALSE(f.develop->isHidden());
    EXPECT_EQ(f.develop->text(), "VYVOJ");
    QListWidget log(&f.w);
    s.LogTime("open", true);
    EXPECT_TRUE(DevelopBtnClick(s, f.develop, true, &log));
    EXPECT_TRUE(f.develop->isHidden());
    EXPECT_FALSE(log.isHidden());
    ASSERT_EQ(log.count(), 2);
    EXPECT_TRUE(log.item(0)->text().endsWith(">> open"));
    EXPECT_TRUE(log.item(1)->text().endsWith(">> Done")) << log.item(1)->text().toStdString();
    AppSetup.DbgFcnEn = 0;
    GrAdvanceBtn(s, f.advance, true, false);
    EXPECT_FALSE(f.advance->isHidden());
    EXPECT_TRUE(AdvanceBtnClick(s, f.advance));
    GrAdvanceBtn(s, f.advance, true, false);
    EXPECT_TRUE(f.advance->isHidden()); // shown only until the advanced view is on

    QPushButton close, apply, all;
    GrEditFormBtn(nullptr, nullptr, &close, &apply, &all);
    EXPECT_EQ(close.text(), LngText("Buttons/Close"));
    EXPECT_EQ(apply.text(), LngText("Buttons/Apply"));
    EXPECT_EQ(all.text(), LngText("Buttons/ApplyToAll"));
    EXPECT_TRUE(all.icon().isNull());
}

// A channel's state heading on the page of all channels quotes the channel's name, and only a
// name the channel has: an unnamed channel shows no empty quotes.
TEST(SetupWidgets, ChannelStateCaptionQuotesOnlyAName)
{
    const struct {
        const char *name;
        const char *caption;
    } cases[] = {
        {"Hall", "Channel 2 \"Hall\" - State"},
        {"  Hall ", "Channel 2 \"Hall\" - State"},
        {"", "Channel 2 - State"},
        {"   ", "Channel 2 - State"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(ChannelStateCaption("Channel", 2, QString::fromUtf8(c.name), "State"), QString::fromUtf8(c.caption));
}
