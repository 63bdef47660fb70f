/*
 * Edits the current flashing configuration in a modal dialog. The field combos write each choice
 * straight into the shared configuration and then read all fields back, so the window holds no
 * copy of its own and closing it undoes nothing. Choosing a history entry loads it as the current
 * one, and the Set button moves the current one to the front of the history before closing.
 */
#include "devices/dali/ui/DaliFlashCfgForm.h"

#include "base/LanguageTexts.h"
#include "devices/dali/DaliFlashCfg.h"
#include "model/AppSetup.h"
#include "ui_DaliFlashCfgForm.h"

#include <QComboBox>
#include <QPushButton>

namespace {

// Dynamic property under which each combo keeps the number of the field it edits.
const char *const TagProperty = "tag";

} // namespace

TDALIFlashCfgForm::TDALIFlashCfgForm(QWidget *parent) : QDialog(parent), ui_(std::make_unique<Ui::TDALIFlashCfgForm>())
{
    ui_->setupUi(this);
    setObjectName(QStringLiteral("TDALIFlashCfgForm"));
    setWindowFlag(Qt::WindowStaysOnTopHint);
    setWindowTitle(LngText(QStringLiteral("DALIFlashConfig/DFCTitle")));
    ui_->ConfigGroup->setTitle(LngText(QStringLiteral("Config/Parameters")));
    ui_->CfgRepeatLabel->setText(LngText(QStringLiteral("DALIFlashConfig/DFCRepeatCmds")));
    ui_->CfgFinalLevelLabel->setText(LngText(QStringLiteral("DALIFlashConfig/DFCFinalCmd")));
    ui_->OKButton->setText(LngText(QStringLiteral("DALIFlashConfig/DFCSet")));
    // The lock flags are a developer's setting.
    QPalette red = ui_->CfgFlagsCombo->palette();
    red.setColor(QPalette::ButtonText, Qt::red);
    red.setColor(QPalette::Text, Qt::red);
    ui_->CfgFlagsCombo->setPalette(red);
    // CfgTimer1Combo is left out because it only mirrors the first timer combo.
    for (QComboBox *c : {ui_->CfgCountCombo, ui_->CfgL0Combo, ui_->CfgTimer0Combo, ui_->CfgL1Combo, ui_->CfgL2Combo,
                         ui_->CfgFlagsCombo})
        connect(c, &QComboBox::activated, this, [this, c] { DaliFlashCfgComboChange(c); });
    connect(ui_->CfgPresetCombo, &QComboBox::activated, this, &TDALIFlashCfgForm::CfgPresetComboChange);
    connect(ui_->OKButton, &QPushButton::clicked, this, &TDALIFlashCfgForm::OKButtonClick);
    DaliFlashCfgFillPresets();
    // Loads history entry 0 before refresh reads the fields, so the window opens with that entry
    // and not with values left from an earlier edit.
    DaliFlashCfgSelect(0);
    refresh();
}

TDALIFlashCfgForm::~TDALIFlashCfgForm() = default;

int32_t TDALIFlashCfgForm::ShowModal(QWidget *owner)
{
    // The dialog lives on the stack and is gone when exec returns; what was edited remains in the
    // shared configuration.
    TDALIFlashCfgForm f(owner);
    return f.exec();
}

void TDALIFlashCfgForm::DaliFlashCfgFillPresets()
{
    QComboBox *c = ui_->CfgPresetCombo;
    c->clear();
    c->addItem(LngText(QStringLiteral("DALIFlashConfig/DFCRestoreConfig")), -1);
    // Empty entries are skipped, so row and history index can differ and the index travels as item
    // data. With entries 0 and 2 filled and 1 empty, rows 1 and 2 carry 0 and 2.
    for (int32_t i = 0; i < TDaliFlashingCfg::HistorySize; ++i)
        if (!DaliFlashingCfg().history[size_t(i)].empty())
            c->addItem(DaliFlashCfgToStr(i, false), i);
    c->setCurrentIndex(0);
}

void TDALIFlashCfgForm::fillField(QComboBox *combo, int32_t field)
{
    const bool dbg = IsDbgFcnEnabled();
    // Rows are rebuilt only when the combo's stored field differs from the one asked for, so the
    // developer setting affects the rows at that moment only.
    if (combo->property(TagProperty).toInt() != field) {
        combo->setProperty(TagProperty, field);
        combo->clear();
        for (int32_t v : DaliFlashCfgFieldRows(field, dbg))
            combo->addItem(DaliFlashCfgFieldToStr(field, v), v);
    }
    const int32_t value = DaliFlashCfgGetField(field);
    int row = combo->findData(value);
    // A value without a row of its own is added on top so that it can be shown: rows 1, 2, 3 with
    // value 7 become 7, 1, 2, 3 and row 0 is selected.
    if (row < 0) {
        combo->insertItem(0, DaliFlashCfgFieldToStr(field, value), value);
        row = 0;
    }
    combo->setCurrentIndex(row);
}

void TDALIFlashCfgForm::DaliFlashCfgFillCombos()
{
    fillField(ui_->CfgCountCombo, DaliFlashField::Count);
    fillField(ui_->CfgTimer0Combo, DaliFlashField::Time);
    fillField(ui_->CfgL0Combo, DaliFlashField::L0);
    fillField(ui_->CfgL1Combo, DaliFlashField::L1);
    fillField(ui_->CfgL2Combo, DaliFlashField::L2);
    fillField(ui_->CfgFlagsCombo, DaliFlashField::Lock);
    // Both waits use the same time: the second combo only shows it.
    QComboBox *t1 = ui_->CfgTimer1Combo;
    // Runs after fillField, which may have added a row to the first timer combo. The changed count
    // then causes the copy, and equal rows let both combos share one index.
    if (t1->count() != ui_->CfgTimer0Combo->count()) {
        t1->clear();
        for (int i = 0; i < ui_->CfgTimer0Combo->count(); ++i)
            t1->addItem(ui_->CfgTimer0Combo->itemText(i), ui_->CfgTimer0Combo->itemData(i));
    }
    t1->setCurrentIndex(ui_->CfgTimer0Combo->currentIndex());
}

void TDALIFlashCfgForm::refresh()
{
    DaliFlashCfgFillCombos();
    const bool dbg = IsDbgFcnEnabled();
    ui_->CfgFlagsCombo->setVisible(dbg);
    ui_->DbgLabel->setVisible(dbg);
    if (dbg)
        ui_->DbgLabel->setText(DaliFlashCfgToStr(-1, true));
}

void TDALIFlashCfgForm::DaliFlashCfgComboChange(QComboBox *combo)
{
    if (!combo || combo->currentIndex() < 0)
        return;
    // Takes effect at once, without waiting for Set. The refresh then shows the values as the
    // configuration returns them.
    DaliFlashCfgSetField(combo->property(TagProperty).toInt(), combo->currentData().toInt());
    refresh();
}

void TDALIFlashCfgForm::CfgPresetComboChange(int row)
{
    // Row 0 is the caption of the list and carries no history index.
    if (row <= 0)
        return;
    DaliFlashCfgSelect(ui_->CfgPresetCombo->itemData(row).toInt());
    refresh();
    ui_->CfgPresetCombo->setCurrentIndex(0);
    ui_->OKButton->setFocus();
}

void TDALIFlashCfgForm::OKButtonClick()
{
    // Done before accept, so the history is already in its new order when ShowModal returns.
    DaliFlashCfgToFront();
    accept();
}
