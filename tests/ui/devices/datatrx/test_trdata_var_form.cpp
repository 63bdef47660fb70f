// The data transceiver's variable editor on the screen, opened from the setup window's variables
// page: in both languages it fits a small screen with every text found; a type chosen, values
// typed and taken on Enter or after the pause, an MSGID enumeration built in its list through the
// value drop-down; OK writes the record and the grid shows it, Cancel leaves it as it was; "+"
// opens the editor on the new variable. With FENDRAL_SCREENSHOTS set the editor is saved there.
#include "app/AppStart.h"
#include "devconfig/CfgRecord.h"
#include "devices/datatrx/TRDataRecords.h"
#include "devices/datatrx/TRDataValues.h"
#include "devices/datatrx/ui/TRDataSetupForm.h"
#include "devices/datatrx/ui/TRDataVarSetupForm.h"
#include "tests/support/FormsTest.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <QTimer>

namespace {

class TrDataVarFormTest : public TFormsTest {
protected:
    // A catalogue data transceiver with firmware 1.12, one INT32 variable and two transmit messages.
    static std::unique_ptr<TZRF8Element> Device()
    {
        auto e = Make(0xAE0101, "Line bridge");
        e->FWVer = 0x0112;
        e->MemBase.Mem[14] = 0x01;
        e->MemBase.Mem[15] = 0x12;
        TZRF8CfgRecList chain;
        TZRF8CfgRecList::DeCodeCfgMem(chain, e.get(), 0);
        TTrDataVariable var;
        var.Type = TrDataVarType::Int32;
        var.Name = QStringLiteral("Temperature");
        TrDataWriteVariable(*TZRF8CfgRecList::AddRec(chain, 3, 32), var);
        for (const char *text : {"\x02GO\x03", "\x02ST\x03"}) {
            TZRF8CfgRecord *msg = TZRF8CfgRecList::AddRec(chain, 1, 16);
            msg->WriteData(reinterpret_cast<const uint8_t *>(text), 4);
        }
        EXPECT_GE(TrDataEncodeRecords(chain, *e).Result, 0);
        e->MemConfig.State = MemState::Read;
        return e;
    }

    static void OpenVarPage(TTRDataSetupForm &form)
    {
        W<QTabWidget>(form, "PageControl")->setCurrentWidget(W<QWidget>(form, "VarSheet"));
    }
    static void Type(QLineEdit *e, const QString &text)
    {
        e->setText(text);
        emit e->textEdited(text);
    }
    static void Enter(QWidget *w) { QTest::keyClick(w, Qt::Key_Return); }
};

TEST_F(TrDataVarFormTest, EditorBuildsAnEnumerationAndWritesOnlyOnOk)
{
    for (const char *language : {"CZ", "EN"}) {
        SCOPED_TRACE(language);
        Language(language);
        auto e = Device();
        TTRDataSetupForm form(e.get(), false, -1);
        form.show();
        OpenVarPage(form);
        auto *view = W<QTableView>(form, "VarTable");
        auto *edit = W<QPushButton>(form, "VarEditButton");
        EXPECT_FALSE(edit->isVisibleTo(&form)); // no row selected yet
        view->setCurrentIndex(view->model()->index(0, 0));
        EXPECT_TRUE(edit->isVisibleTo(&form));
        TZRF8CfgRecord *rec = form.Table(TTrDataRecordTable::Variables).Record(0);
        ASSERT_NE(rec, nullptr);

        // Cancel leaves the record as it was, whatever was typed.
        const std::vector<uint8_t> before = rec->Bytes();
        form.RunDialog = [&](QDialog &d) -> int {
            d.show();
            Type(W<QLineEdit>(d, "MaxEdit"), QStringLiteral("77"));
            W<QLineEdit>(d, "NameEdit")->setText(QStringLiteral("other"));
            W<QPushButton>(d, "CancelButton")->click();
            return d.result();
        };
        edit->click();
        EXPECT_EQ(rec->Bytes(), before);
        EXPECT_FALSE(form.Model().ChangeCfgMem);

        // INT32 values typed: Enter takes a value and walks on; the range colours follow.
        form.RunDialog = [&](QDialog &d) -> int {
            auto &ed = dynamic_cast<TTRDataVarSetupForm &>(d);
            ed.show();
            // The editor's own caption first, then the device it edits, as every device window.
            EXPECT_TRUE(ed.windowTitle().startsWith(LngText(QStringLiteral("ObjData/Variables/VarEditConfigTitle"))
                                                        .replace(QLatin1Char('%'), QStringLiteral("1")) +
                                                    QStringLiteral(" - ")))
                << ed.windowTitle().toStdString();
            EXPECT_TRUE(W<QRadioButton>(ed, "VarType30Button")->isChecked());
            EXPECT_FALSE(W<QRadioButton>(ed, "VarType0Button")->isVisibleTo(&ed));
            EXPECT_FALSE(W<QComboBox>(ed, "StringLengthCombo")->isVisibleTo(&ed));
            EXPECT_EQ(W<QLineEdit>(ed, "NameEdit")->text(), QStringLiteral("Temperature"));
            EXPECT_FALSE(W<QGroupBox>(ed, "EnumGroup")->isVisibleTo(&ed));
            auto *init = W<QLineEdit>(ed, "InitEdit");
            auto *min = W<QLineEdit>(ed, "MinEdit");
            Type(min, QStringLiteral("10"));
            EXPECT_NE(min->palette().color(QPalette::Base), ed.palette().color(QPalette::Base)); // being typed
            min->setFocus();
            Enter(min);
            EXPECT_EQ(ed.Model().MinValue, 10u);
            EXPECT_EQ(ed.focusWidget(), W<QLineEdit>(ed, "MaxEdit"));
            // The initial value 0 is now below the minimum.
            EXPECT_EQ(init->palette().color(QPalette::Base), QColor(0xFF, 0xC0, 0xC0));
            EXPECT_FALSE(W<QPushButton>(ed, "MinPreset2")->isEnabled()); // 10, the value it has
            W<QPushButton>(ed, "InitPreset3")->click();                  // 10
            EXPECT_EQ(init->text(), QStringLiteral("10"));
            EXPECT_NE(init->palette().color(QPalette::Base), QColor(0xFF, 0xC0, 0xC0));
            EXPECT_FALSE(W<QPushButton>(ed, "InitPreset3")->isEnabled());
            Check(ed, "variable editor, values");
            W<QPushButton>(ed, "OKButton")->click();
            return ed.result();
        };
        edit->click();
        EXPECT_EQ(rec->iHeaderData, (std::vector<uint8_t>{0xC0 | 30, 0, 0, 0, 10, 0, 0, 0, 10}));
        EXPECT_TRUE(form.Model().ChangeCfgMem);

        // MSGID with an enumeration of the messages 2 and 1, the initial value 1.
        form.RunDialog = [&](QDialog &d) -> int {
            auto &ed = dynamic_cast<TTRDataVarSetupForm &>(d);
            ed.show();
            W<QRadioButton>(ed, "VarType29Button")->click();
            EXPECT_EQ(ed.Model().MinValue, 0u); // the type's defaults
            auto *box = W<QCheckBox>(ed, "EnumBox");
            EXPECT_TRUE(box->isVisibleTo(&ed));
            box->click();
            EXPECT_TRUE(W<QGroupBox>(ed, "EnumGroup")->isVisibleTo(&ed));
            EXPECT_FALSE(W<QGroupBox>(ed, "MinGroup")->isVisibleTo(&ed));
            auto *list = W<QListWidget>(ed, "EnumList");
            auto *values = W<QComboBox>(ed, "EnumValueCombo");
            EXPECT_FALSE(W<QLineEdit>(ed, "EnumValueEdit")->isVisibleTo(&ed));
            EXPECT_EQ(list->count(), 1);
            EXPECT_EQ(list->item(0)->text(), LngText(QStringLiteral("Buttons/Insert")));
            EXPECT_TRUE(values->itemText(values->findData(2)).startsWith(QStringLiteral("2 - ")));
            EXPECT_EQ(values->itemText(values->findData(200)), QStringLiteral("200")); // beyond the messages
            for (int v : {2, 1}) {
                values->setCurrentIndex(values->findData(v));
                emit values->activated(values->currentIndex());
            }
            if (list->count() != 3) {
                ADD_FAILURE() << list->count();
                return QDialog::Rejected;
            }
            EXPECT_EQ(list->currentRow(), 2);
            EXPECT_EQ(list->item(0)->text(), values->itemText(values->findData(2)));
            list->setCurrentRow(1);
            W<QPushButton>(ed, "EnumSetInitButton")->click();
            EXPECT_TRUE(list->item(1)->text().endsWith(LngText(QStringLiteral("ObjData/Variables/EnumIsInit"))));
            EXPECT_FALSE(W<QPushButton>(ed, "EnumDownButton")->isEnabled()); // the placeholder follows
            Check(ed, "variable editor, enumeration");
            if (QLatin1String(language) == QLatin1String("EN"))
                Shot(ed, "data-variable-editor.png");
            W<QLineEdit>(ed, "NameEdit")->setText(QStringLiteral("ab"));
            W<QPushButton>(ed, "OKButton")->click();
            return ed.result();
        };
        edit->click();
        EXPECT_EQ(rec->iHeaderData, (std::vector<uint8_t>{0x80 | 29, 0, 0, 0, 1}));
        EXPECT_EQ(rec->iData, (std::vector<uint8_t>{2, 2, 1, 'a', 'b'}));
        EXPECT_EQ(view->model()->index(0, 3).data().toString(), QStringLiteral("ab"));
        W<QPushButton>(form, "CancelButton")->click();
    }
}

TEST_F(TrDataVarFormTest, EnumerationListTakesDigitsAndTypedValues)
{
    auto e = Device();
    TTRDataSetupForm form(e.get(), false, -1);
    form.show();
    OpenVarPage(form);
    // "+" adds variable 2 and opens the editor on it.
    int opened = 0;
    form.RunDialog = [&](QDialog &d) -> int {
        ++opened;
        auto &ed = dynamic_cast<TTRDataVarSetupForm &>(d);
        ed.show();
        EXPECT_EQ(ed.Model().RecIndex(), 2);
        W<QCheckBox>(ed, "EnumBox")->click();
        auto *list = W<QListWidget>(ed, "EnumList");
        auto *value = W<QLineEdit>(ed, "EnumValueEdit");
        EXPECT_TRUE(value->isVisibleTo(&ed));
        EXPECT_FALSE(W<QComboBox>(ed, "EnumValueCombo")->isVisibleTo(&ed));
        // A digit typed in the list becomes the value field's text; Enter takes it and moves on.
        list->setFocus();
        QTest::keyClick(list, Qt::Key_5);
        EXPECT_EQ(ed.focusWidget(), value);
        EXPECT_EQ(value->text(), QStringLiteral("5"));
        Type(value, QStringLiteral("-40"));
        Enter(value);
        EXPECT_EQ(ed.Model().EnumValues(), (std::vector<uint32_t>{uint32_t(-40)}));
        EXPECT_EQ(list->currentRow(), 1);
        // A value typed and left alone is taken when the pause is over (shortened here).
        auto *timer = ed.findChild<QTimer *>(QStringLiteral("ValueEditTimer"));
        EXPECT_EQ(timer->interval(), 2500);
        timer->setInterval(5);
        Type(value, QStringLiteral("12"));
        EXPECT_TRUE(timer->isActive());
        EXPECT_TRUE(QTest::qWaitFor([&] { return ed.Model().EnumValues().size() == 2; }, 2000));
        EXPECT_EQ(ed.Model().EnumValues(), (std::vector<uint32_t>{uint32_t(-40), 12}));
        if (list->count() != 3) {
            ADD_FAILURE() << list->count();
            return QDialog::Rejected;
        }
        // A double click on the trailing placeholder adds the next number.
        emit list->itemDoubleClicked(list->item(2));
        EXPECT_EQ(ed.Model().EnumValues(), (std::vector<uint32_t>{uint32_t(-40), 12, 13}));
        W<QLineEdit>(ed, "NameEdit")->setText(QStringLiteral("level"));
        W<QPushButton>(ed, "OKButton")->click();
        return ed.result();
    };
    W<QPushButton>(form, "VarAddButton")->click();
    EXPECT_EQ(opened, 1);
    const TZRF8CfgRecord *rec = TrDataRecOfIndex(form.Model().CfgRec, TrDataRecType::Variable, 2);
    ASSERT_NE(rec, nullptr);
    EXPECT_EQ(TrDataVarEnum(*rec), (std::vector<uint32_t>{uint32_t(-40), 12, 13}));
    EXPECT_EQ(TrDataVarName(*rec), QStringLiteral("level"));
    auto *view = W<QTableView>(form, "VarTable");
    EXPECT_EQ(view->model()->rowCount(), 2);
    EXPECT_EQ(view->currentIndex().row(), 1);
    W<QPushButton>(form, "CancelButton")->click();
}

} // namespace
