/*
 * Puts a dialog over a tester object that holds the test state, with the widgets as its view. A
 * start, a double click in a list or a restart first copies the controls into the tester with
 * TakeControls, then gives the tester its order and calls StartTimer. From then on AutomatProcess
 * runs one tester step per tick, and ShowState copies the results back into the widgets. The timer
 * is created stopped, and closing the window halts both it and the tester.
 */
#include "devices/datatrx/ui/TRDataTestForm.h"

#include "base/LanguageTexts.h"
#include "ui_TRDataTestForm.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>

TFormDataTest::TFormDataTest(TZRF8Object *dataObject, QWidget *parent)
    : QDialog(parent), ui_(std::make_unique<Ui::TFormDataTest>()), tester_(dataObject)
{
    ui_->setupUi(this);
    // Must run before Connect, which takes the combo pointers from slotCombo_; until FillControls
    // stores them there they are null.
    FillControls();
    Connect();
    timer_ = new QTimer(this);
    timer_->setObjectName(QStringLiteral("AutomatTimer"));
    timer_->setInterval(100);
    connect(timer_, &QTimer::timeout, this, &TFormDataTest::AutomatProcess);
    ShowState();
}

// Covers a dialog destroyed without a close event. After a normal close this is a second Stop, so
// Stop has to bear being repeated.
TFormDataTest::~TFormDataTest() { tester_.Stop(); }

// The slots, lists and fields as the tester starts; the boxes' texts.
void TFormDataTest::FillControls()
{
    slotCombo_ = {ui_->SlotCombo0, ui_->SlotCombo1, ui_->SlotCombo2, ui_->SlotCombo3};
    slotValue_ = {ui_->SlotValue0, ui_->SlotValue1, ui_->SlotValue2, ui_->SlotValue3};
    const std::array<QLabel *, TTrDataTester::SlotCount> captions = {ui_->SlotLabel0, ui_->SlotLabel1, ui_->SlotLabel2,
                                                                     ui_->SlotLabel3};
    for (int32_t s = 0; s < TTrDataTester::SlotCount; ++s) {
        captions[size_t(s)]->setText(TTrDataTester::SlotCaption(s));
        QComboBox *combo = slotCombo_[size_t(s)];
        // Row 0 holds VARINDEX and rows 1 to 32 hold their own number, so the row index is the
        // slot's value: SlotVar 5 selects the row reading "5", and Connect stores the chosen row
        // back unchanged. An entry inserted in front would shift both directions.
        combo->addItem(QStringLiteral("VARINDEX"));
        for (int32_t v = 1; v <= 32; ++v)
            combo->addItem(QString::number(v));
        combo->setCurrentIndex(tester_.SlotVar[size_t(s)]);
        QLabel *value = slotValue_[size_t(s)];
        // Room for the longest text expected, the lowest 32-bit number with its four bytes, so
        // that the layout does not jump as values change during a run.
        value->setMinimumWidth(value->fontMetrics().horizontalAdvance(QStringLiteral("-2147483648 (00 00 00 00)")));
    }
    ui_->ValueList->addItems(tester_.Values);
    ui_->ValueList->setCurrentRow(0);
    ui_->ValueList->setMinimumWidth(ui_->ValueList->fontMetrics().horizontalAdvance(QStringLiteral("$00010000")) + 40);
    ui_->ValueEdit->setText(tester_.ValueField);
    ui_->ValueGroup->setTitle(LngText(QStringLiteral("DataTester/ValueGroup")));
    ui_->MacroGroup->setTitle(LngText(QStringLiteral("DataTester/MacroGroup")));
    ui_->MixedTypesBox->setText(LngText(QStringLiteral("WindowTexts/TestValueTypes")));
    ui_->AllValuesBox->setText(LngText(QStringLiteral("WindowTexts/TestAllValues")));
    ui_->MacroList->addItems(tester_.Macros);
    ui_->MacroList->setCurrentRow(0);
    ui_->MacroList->setMinimumWidth(ui_->MacroList->fontMetrics().horizontalAdvance(QStringLiteral("%4.8:1b")) + 40);
    ui_->MacroEdit->setText(tester_.MacroField);
    ui_->AllMacrosBox->setText(LngText(QStringLiteral("WindowTexts/AllMacros")));
    ui_->PresetCombo->addItems(TTrDataTester::PresetNames());
    ui_->PresetCombo->setCurrentIndex(0);
    // ShowState reads this many cells from each row of the tester's grid, so the rows of Grid()
    // must be at least as wide.
    ui_->ResultGrid->setColumnCount(TTrDataTester::GridColumns);
    ui_->ResultGrid->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    ui_->ResultGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Mouse events of a scrolling text edit arrive at its viewport, so a filter on Memo itself
    // would not see the double click.
    ui_->Memo->viewport()->installEventFilter(this);
}

void TFormDataTest::Connect()
{
    // A slot's choice goes into the tester at once, not through TakeControls, so it also counts
    // while a test is running. The signal activated comes from the user's choice and not from
    // setCurrentIndex.
    for (int32_t s = 0; s < TTrDataTester::SlotCount; ++s)
        connect(slotCombo_[size_t(s)], &QComboBox::activated, this,
                [this, s](int i) { tester_.SlotVar[size_t(s)] = i; });
    connect(ui_->ValueStartButton, &QPushButton::clicked, this, [this] {
        TakeControls();
        // A refused value leaves the timer as it was and puts the user back in the field with its
        // text selected, ready to be typed over.
        if (!tester_.StartValueTest()) {
            ui_->ValueEdit->selectAll();
            ui_->ValueEdit->setFocus();
            return;
        }
        StartTimer();
    });
    connect(ui_->MacroStartButton, &QPushButton::clicked, this, [this] {
        TakeControls();
        tester_.StartMacroTest();
        StartTimer();
    });
    connect(ui_->ValueList, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem *item) {
        // The controls are copied before the choice: TakeControls afterwards would write the old
        // field texts and list rows over whatever ChooseValue has set.
        TakeControls();
        if (!tester_.ChooseValue(ui_->ValueList->row(item)))
            ui_->ValueEdit->selectAll();
        StartTimer();
    });
    connect(ui_->MacroList, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem *item) {
        TakeControls();
        tester_.ChooseMacro(ui_->MacroList->row(item));
        StartTimer();
    });
    connect(ui_->PresetCombo, &QComboBox::activated, this, [this](int i) {
        // Clearing the list drops its current row to -1, so row 0 is selected again once the new
        // macros are in. A preset does not start the timer; that is left to the Start buttons, the
        // lists and Restart.
        tester_.ApplyPreset(i);
        ui_->MacroList->clear();
        ui_->MacroList->addItems(tester_.Macros);
        ui_->MacroList->setCurrentRow(0);
    });
    connect(ui_->RestartButton, &QPushButton::clicked, this, [this] {
        TakeControls();
        tester_.Restart();
        StartTimer();
    });
}

void TFormDataTest::TakeControls()
{
    tester_.ValueField = ui_->ValueEdit->text();
    tester_.MacroField = ui_->MacroEdit->text();
    tester_.MixedTypes = ui_->MixedTypesBox->isChecked();
    tester_.AllValues = ui_->AllValuesBox->isChecked();
    tester_.AllMacros = ui_->AllMacrosBox->isChecked();
    // currentRow is -1 when nothing is selected; the tester then gets index 0 instead of a
    // negative one.
    tester_.ValueIndex = std::max(0, ui_->ValueList->currentRow());
    tester_.MacroIndex = std::max(0, ui_->MacroList->currentRow());
}

void TFormDataTest::StartTimer()
{
    // Shown at once, so the user sees the new state without waiting for the first tick. The check
    // below matters because start() on a running timer would begin its 100 ms anew.
    ShowState();
    if (!timer_->isActive())
        timer_->start();
}

void TFormDataTest::AutomatProcess()
{
    // The timer rests during the step, so a step that takes long or lets events run is not entered
    // again from a tick. The interval counts from the end of the step: one of 30 ms gives about
    // 130 ms between ticks. A direct call from outside also leaves the timer running.
    timer_->stop();
    tester_.AutomatProcess();
    ShowState();
    timer_->start();
}

// Runs on each tick, so texts, rows and cells are mostly compared first and written only when they
// differ; this avoids needless repainting and keeps cursors and scroll positions.
void TFormDataTest::ShowState()
{
    for (int32_t s = 0; s < TTrDataTester::SlotCount; ++s)
        slotValue_[size_t(s)]->setText(tester_.SlotValue[size_t(s)]);
    // An edit that has the focus is left alone, since setText would replace what is being typed
    // and move the cursor.
    if (ui_->ValueEdit->text() != tester_.ValueField && !ui_->ValueEdit->hasFocus())
        ui_->ValueEdit->setText(tester_.ValueField);
    if (ui_->MacroEdit->text() != tester_.MacroField && !ui_->MacroEdit->hasFocus())
        ui_->MacroEdit->setText(tester_.MacroField);
    // The selection follows the tester's index, so during a run the lists show which value and
    // macro it has reached.
    if (ui_->ValueList->currentRow() != tester_.ValueIndex)
        ui_->ValueList->setCurrentRow(tester_.ValueIndex);
    if (ui_->MacroList->currentRow() != tester_.MacroIndex)
        ui_->MacroList->setCurrentRow(tester_.MacroIndex);
    ui_->LastCmdLabel->setText(tester_.LastCmdText);
    ui_->LastReplyLabel->setText(tester_.LastReplyText);
    ui_->StateLabel->setText(tester_.StateText());
    const auto &rows = tester_.Grid();
    if (ui_->ResultGrid->rowCount() != int(rows.size()))
        ui_->ResultGrid->setRowCount(int(rows.size()));
    for (int r = 0; r < int(rows.size()); ++r)
        for (int c = 0; c < TTrDataTester::GridColumns; ++c) {
            const QString &text = rows[size_t(r)][size_t(c)];
            QTableWidgetItem *item = ui_->ResultGrid->item(r, c);
            // An empty cell that has no item needs none. A cell that had text and is now empty
            // still has its item, and the last branch below clears it.
            if (!item && text.isEmpty())
                continue;
            if (!item) {
                // The table takes ownership of the item.
                ui_->ResultGrid->setItem(r, c, new QTableWidgetItem(text));
            } else if (item->text() != text) {
                item->setText(text);
            }
        }
    // setPlainText resets the cursor and the scroll position, so the memo is rewritten only after
    // its lines have changed. The lines "a" and "b" are compared as one text with a line feed
    // between them.
    if (ui_->Memo->toPlainText() != tester_.Memo.join(QLatin1Char(QChar::LineFeed)))
        ui_->Memo->setPlainText(tester_.Memo.join(QLatin1Char('\n')));
}

bool TFormDataTest::eventFilter(QObject *watched, QEvent *event)
{
    // A double click on the memo clears it.
    if (watched == ui_->Memo->viewport() && event->type() == QEvent::MouseButtonDblClick) {
        // The tester's lines have to go as well: with only the widget cleared, the next ShowState
        // would find a difference and put the old lines back. Returning true keeps the edit from
        // also selecting a word.
        tester_.Memo.clear();
        ui_->Memo->clear();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void TFormDataTest::closeEvent(QCloseEvent *event)
{
    // The timer goes first, so that no tick steps the tester once it has been stopped.
    timer_->stop();
    tester_.Stop();
    QDialog::closeEvent(event);
}
