// Shared pieces of the device windows' offscreen tests: finding a control by name, the texts a
// window cuts for lack of room, and a fixture that makes read catalogue devices, switches the
// language and checks that a window fits a small screen with every text found.
#pragma once

#include "base/LanguageTexts.h"
#include "base/Services.h"
#include "model/Element.h"
#include "model/ElementList.h"
#include "catalogue/Catalogue.h"
#include "model/Object.h"
#include "tests/support/AppFixtures.h"
#include "tests/support/Screenshot.h"

#include <QAbstractButton>
#include <QApplication>
#include <QGroupBox>
#include <QLabel>
#include <QStringList>
#include <QTabBar>
#include <QWidget>
#include <gtest/gtest.h>

#include <memory>

// The window's child of that name and type; a test fails when there is none.
template <typename T>
T *W(QWidget &w, const char *name)
{
    T *c = w.findChild<T *>(QLatin1String(name));
    EXPECT_NE(c, nullptr) << name;
    return c;
}

// A visible button or label whose text needs more room than it has.
inline QStringList CutTexts(QWidget &w)
{
    QStringList cut;
    for (QAbstractButton *b : w.findChildren<QAbstractButton *>())
        if (b->isVisibleTo(&w) && !b->text().isEmpty() && b->width() < b->sizeHint().width())
            cut << b->objectName() + QStringLiteral(": ") + b->text();
    for (QLabel *l : w.findChildren<QLabel *>())
        if (l->isVisibleTo(&w) && !l->text().isEmpty() && !l->wordWrap() && l->width() < l->sizeHint().width())
            cut << l->objectName() + QStringLiteral(": ") + l->text();
    return cut;
}

// Every caption of the window and its children, shown or not: a text missing from the language
// file shows as "???" in any of them.
inline QStringList AllCaptions(QWidget *w)
{
    QStringList out{w->windowTitle()};
    for (QAbstractButton *b : w->findChildren<QAbstractButton *>())
        out << b->text() << b->toolTip();
    for (QLabel *l : w->findChildren<QLabel *>())
        out << l->text();
    for (QGroupBox *g : w->findChildren<QGroupBox *>())
        out << g->title();
    for (QTabBar *t : w->findChildren<QTabBar *>())
        for (int i = 0; i < t->count(); ++i)
            out << t->tabText(i);
    return out;
}

// The device windows' fixture: the program's services installed, prompts scripted, English.
class TFormsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        SetPrompt(&prompt_);
        program_.Install();
        Language("EN");
    }
    void TearDown() override { SetPrompt(nullptr); }

    static void Language(const char *code)
    {
        ASSERT_NE(LngLoad(QString::fromLatin1(code) == QLatin1String("EN") ? LNG_CODE_EN : LNG_CODE_CZ,
                          TLngFolders{QStringLiteral(FENDRAL_SOURCE_DIR "/lang"), QString()}),
                  0u);
    }
    // A catalogue device, read, with names.
    static std::unique_ptr<TZRF8Element> Make(int32_t id, const char *name)
    {
        auto e = TZRF8InitElement::NewElement(id, 0);
        e->Platny = true;
        e->ArrayIdent = ElementList::Real;
        e->CMDIMode = CMDIModes::Normal;
        e->MemBase.State = MemState::Read;
        e->MemConfig.State = MemState::Read;
        if (e->MemOBJName.Mem.empty()) {
            e->MemOBJName.Mem.assign(size_t(32 * (1 + e->ObjNum)), 0);
            e->MemOBJName.Length = int32_t(e->MemOBJName.Mem.size());
        }
        e->NastavNazev(-1, QString::fromUtf8(name));
        for (TZRF8Object *o = e->Objects; o; o = o->Dalsi) {
            o->MemConfigState = MemState::Read;
            o->MemState = {0x01, 0, 0, 0};
            o->MemStateState = MemState::Read;
        }
        return e;
    }
    // The window laid out fits a 1366 x 768 screen, cuts no text and shows no missing one.
    static void Check(QWidget &w, const char *what)
    {
        SCOPED_TRACE(what);
        w.adjustSize();
        EXPECT_LE(w.width(), 1366);
        EXPECT_LE(w.height(), 740);
        EXPECT_TRUE(CutTexts(w).isEmpty()) << CutTexts(w).join(QStringLiteral("; ")).toStdString();
        for (const QString &t : AllCaptions(&w))
            EXPECT_FALSE(t.contains(QStringLiteral("???"))) << t.toStdString();
    }
    static void Shot(QWidget &w, const char *file) { SaveShot(w, file); }

    TProgramScope program_{QStringLiteral(FENDRAL_BIN_DIR)};
    TScriptedPrompt prompt_;
};
