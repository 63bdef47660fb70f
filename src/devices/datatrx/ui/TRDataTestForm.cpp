#include "devices/datatrx/ui/TRDataTestForm.h"

#include "base/LanguageTexts.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace {

template <class T>
T *named(T *w, const char *name)
{
    w->setObjectName(QLatin1String(name));
    return w;
}

} // namespace

TFormDataTest::TFormDataTest(TZRF8Object *dataObject, QWidget *parent) : QDialog(parent), tester_(dataObject)
{
    setObjectName(QStringLiteral("TFormDataTest"));
    setWindowTitle(QStringLiteral("TESTER"));
    setModal(false);
    Build();
    timer_ = new QTimer(this);
    timer_->setObjectName(QStringLiteral("AutomatTimer"));
    timer_->setInterval(100);
    connect(timer_, &QTimer::timeout, this, &TFormDataTest::AutomatProcess);
    ShowState();
}

TFormDataTest::~TFormDataTest() { tester_.Stop(); }

void TFormDataTest::Build()
{
    auto *root = new QVBoxLayout(this);
    auto *top = new QHBoxLayout;
    root->addLayout(top);

    auto *slotGroup = named(new QGroupBox(QStringLiteral("VAR")), "SlotGroup");
    auto *sg = new QGridLayout(slotGroup);
    for (int32_t s = 0; s < TTrDataTester::SlotCount; ++s) {
        sg->addWidget(new QLabel(TTrDataTester::SlotCaption(s)), s, 0);
        auto *combo = new QComboBox;
        combo->setObjectName(QStringLiteral("SlotCombo%1").arg(s));
        combo->addItem(QStringLiteral("VARINDEX"));
        for (int32_t v = 1; v <= 32; ++v)
            combo->addItem(QString::number(v));
        combo->setCurrentIndex(tester_.SlotVar[size_t(s)]);
        connect(combo, &QComboBox::activated, this, [this, s](int i) { tester_.SlotVar[size_t(s)] = i; });
        slotCombo_[size_t(s)] = combo;
        sg->addWidget(combo, s, 1);
        auto *value = new QLabel;
        value->setObjectName(QStringLiteral("SlotValue%1").arg(s));
        value->setMinimumWidth(value->fontMetrics().horizontalAdvance(QStringLiteral("-2147483648 (00 00 00 00)")));
        slotValue_[size_t(s)] = value;
        sg->addWidget(value, s, 2);
    }
    top->addWidget(slotGroup);

    auto *values = named(new QGroupBox(QStringLiteral("Test zapisu do VAR")), "ValueGroup");
    auto *vg = new QGridLayout(values);
    valueList_ = named(new QListWidget, "ValueList");
    valueList_->addItems(tester_.Values);
    valueList_->setCurrentRow(0);
    valueList_->setMinimumWidth(valueList_->fontMetrics().horizontalAdvance(QStringLiteral("$00010000")) + 40);
    valueEdit_ = named(new QLineEdit(tester_.ValueField), "ValueEdit");
    auto *valueStart = named(new QPushButton(QStringLiteral("Start")), "ValueStartButton");
    mixedBox_ = named(new QCheckBox(LngText(QStringLiteral("WindowTexts/TestValueTypes"))), "MixedTypesBox");
    allValuesBox_ = named(new QCheckBox(LngText(QStringLiteral("WindowTexts/TestAllValues"))), "AllValuesBox");
    vg->addWidget(valueList_, 0, 0, 4, 1);
    vg->addWidget(valueEdit_, 0, 1);
    vg->addWidget(valueStart, 0, 2);
    vg->addWidget(mixedBox_, 1, 1, 1, 2);
    vg->addWidget(allValuesBox_, 2, 1, 1, 2);
    top->addWidget(values);

    auto *macros = named(new QGroupBox(QStringLiteral("Test Makra")), "MacroGroup");
    auto *mg = new QGridLayout(macros);
    macroList_ = named(new QListWidget, "MacroList");
    macroList_->addItems(tester_.Macros);
    macroList_->setCurrentRow(0);
    macroList_->setMinimumWidth(macroList_->fontMetrics().horizontalAdvance(QStringLiteral("%4.8:1b")) + 40);
    macroEdit_ = named(new QLineEdit(tester_.MacroField), "MacroEdit");
    auto *macroStart = named(new QPushButton(QStringLiteral("Start")), "MacroStartButton");
    allMacrosBox_ = named(new QCheckBox(LngText(QStringLiteral("WindowTexts/AllMacros"))), "AllMacrosBox");
    presetCombo_ = named(new QComboBox, "PresetCombo");
    presetCombo_->addItems(TTrDataTester::PresetNames());
    presetCombo_->setCurrentIndex(0);
    mg->addWidget(macroList_, 0, 0, 4, 1);
    mg->addWidget(macroEdit_, 0, 1);
    mg->addWidget(macroStart, 0, 2);
    mg->addWidget(allMacrosBox_, 1, 1, 1, 2);
    mg->addWidget(presetCombo_, 2, 1, 1, 2);
    top->addWidget(macros);

    auto *status = new QHBoxLayout;
    auto *restart = named(new QPushButton(QStringLiteral("Restart")), "RestartButton");
    cmdLabel_ = named(new QLabel, "LastCmdLabel");
    replyLabel_ = named(new QLabel, "LastReplyLabel");
    stateLabel_ = named(new QLabel, "StateLabel");
    status->addWidget(restart);
    status->addWidget(cmdLabel_, 1);
    status->addWidget(replyLabel_, 2);
    status->addWidget(stateLabel_);
    root->addLayout(status);

    grid_ = named(new QTableWidget(0, TTrDataTester::GridColumns), "ResultGrid");
    grid_->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    grid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    root->addWidget(grid_, 2);
    memo_ = named(new QPlainTextEdit, "Memo");
    memo_->setReadOnly(true);
    memo_->viewport()->installEventFilter(this);
    root->addWidget(memo_, 1);
    resize(1100, 560);

    connect(valueStart, &QPushButton::clicked, this, [this] {
        TakeControls();
        if (!tester_.StartValueTest()) {
            valueEdit_->selectAll();
            valueEdit_->setFocus();
            return;
        }
        StartTimer();
    });
    connect(macroStart, &QPushButton::clicked, this, [this] {
        TakeControls();
        tester_.StartMacroTest();
        StartTimer();
    });
    connect(valueList_, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem *item) {
        TakeControls();
        if (!tester_.ChooseValue(valueList_->row(item)))
            valueEdit_->selectAll();
        StartTimer();
    });
    connect(macroList_, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem *item) {
        TakeControls();
        tester_.ChooseMacro(macroList_->row(item));
        StartTimer();
    });
    connect(presetCombo_, &QComboBox::activated, this, [this](int i) {
        tester_.ApplyPreset(i);
        macroList_->clear();
        macroList_->addItems(tester_.Macros);
        macroList_->setCurrentRow(0);
    });
    connect(restart, &QPushButton::clicked, this, [this] {
        TakeControls();
        tester_.Restart();
        StartTimer();
    });
}

void TFormDataTest::TakeControls()
{
    tester_.ValueField = valueEdit_->text();
    tester_.MacroField = macroEdit_->text();
    tester_.MixedTypes = mixedBox_->isChecked();
    tester_.AllValues = allValuesBox_->isChecked();
    tester_.AllMacros = allMacrosBox_->isChecked();
    tester_.ValueIndex = std::max(0, valueList_->currentRow());
    tester_.MacroIndex = std::max(0, macroList_->currentRow());
}

void TFormDataTest::StartTimer()
{
    ShowState();
    if (!timer_->isActive())
        timer_->start();
}

void TFormDataTest::AutomatProcess()
{
    timer_->stop();
    tester_.AutomatProcess();
    ShowState();
    timer_->start();
}

void TFormDataTest::ShowState()
{
    for (int32_t s = 0; s < TTrDataTester::SlotCount; ++s)
        slotValue_[size_t(s)]->setText(tester_.SlotValue[size_t(s)]);
    if (valueEdit_->text() != tester_.ValueField && !valueEdit_->hasFocus())
        valueEdit_->setText(tester_.ValueField);
    if (macroEdit_->text() != tester_.MacroField && !macroEdit_->hasFocus())
        macroEdit_->setText(tester_.MacroField);
    if (valueList_->currentRow() != tester_.ValueIndex)
        valueList_->setCurrentRow(tester_.ValueIndex);
    if (macroList_->currentRow() != tester_.MacroIndex)
        macroList_->setCurrentRow(tester_.MacroIndex);
    cmdLabel_->setText(tester_.LastCmdText);
    replyLabel_->setText(tester_.LastReplyText);
    stateLabel_->setText(tester_.StateText());
    const auto &rows = tester_.Grid();
    if (grid_->rowCount() != int(rows.size()))
        grid_->setRowCount(int(rows.size()));
    for (int r = 0; r < int(rows.size()); ++r)
        for (int c = 0; c < TTrDataTester::GridColumns; ++c) {
            const QString &text = rows[size_t(r)][size_t(c)];
            QTableWidgetItem *item = grid_->item(r, c);
            if (!item && text.isEmpty())
                continue;
            if (!item) {
                grid_->setItem(r, c, new QTableWidgetItem(text));
            } else if (item->text() != text) {
                item->setText(text);
            }
        }
    if (memo_->toPlainText() != tester_.Memo.join(QLatin1Char(QChar::LineFeed)))
        memo_->setPlainText(tester_.Memo.join(QLatin1Char('\n')));
}

bool TFormDataTest::eventFilter(QObject *watched, QEvent *event)
{
    // A double click on the memo clears it.
    if (watched == memo_->viewport() && event->type() == QEvent::MouseButtonDblClick) {
        tester_.Memo.clear();
        memo_->clear();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void TFormDataTest::closeEvent(QCloseEvent *event)
{
    timer_->stop();
    tester_.Stop();
    QDialog::closeEvent(event);
}
