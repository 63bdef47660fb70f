#include "devices/gateways/ip/ui/GwDayPlanPage.h"

#include "base/LanguageTexts.h"
#include "devices/gateways/ip/GwDayPlan.h"
#include "devices/gateways/ip/PCBSetupModel.h"
#include "devices/gateways/ip/ui/TRIPDayPlanEditForm.h"
#include "devices/gateways/ip/ui/GwPageKit.h"

#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

TGwDayPlanPage::TGwDayPlanPage(TPCBSetupModel &model, QWidget *parent)
    : QWidget(parent), model_(model), caption_(new QLabel(this)), view_(new QTableView(this)),
      gridModel_(new TGwDayPlanGridModel(model.Grids.OtherRows().First, model.Map, this)),
      combo_(new QComboBox(view_->viewport())), group_(new QGroupBox(this)), stateLabel_(new QLabel(group_)),
      addrLabel_(new QLabel(group_)), stateEdit_(new QLineEdit(group_)), stateCombo_(new QComboBox(group_)),
      readBtn_(new QPushButton(group_))
{
    setObjectName(QStringLiteral("tsModbusDayPlan"));
    EditorRunner = [](TTRIPDayPlanEditForm &f) { return f.exec(); };
    auto *l = new QVBoxLayout(this);
    l->addWidget(caption_);
    l->addWidget(view_, 1);
    l->addWidget(group_);
    caption_->setObjectName(QStringLiteral("DayPlanCaption"));
    caption_->setText(LngTextDef(QStringLiteral("TRIP/Config/DayPlanSheet/Title"), QStringLiteral("Day plans")));
    view_->setObjectName(QStringLiteral("DayPlanStringGrid"));
    view_->setModel(gridModel_);
    view_->setSelectionMode(QAbstractItemView::SingleSelection);
    view_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view_->verticalHeader()->hide();
    view_->installEventFilter(this);
    combo_->setObjectName(QStringLiteral("ModbusCombo"));
    combo_->hide();

    group_->setObjectName(QStringLiteral("DayPlanDataGroup"));
    group_->setTitle(LngText(QStringLiteral("TRIP/Config/ModbusSheet/ModbusData")));
    stateLabel_->setObjectName(QStringLiteral("DayPlanDataStateLabel"));
    addrLabel_->setObjectName(QStringLiteral("DayPlanDataStateAddrLabel"));
    stateEdit_->setObjectName(QStringLiteral("DayPlanDataStateEdit"));
    stateEdit_->setReadOnly(true);
    stateEdit_->setMaximumWidth(110);
    stateCombo_->setObjectName(QStringLiteral("DayPlanDataStateCombo"));
    stateCombo_->setEnabled(false);
    stateCombo_->setMinimumWidth(160);
    readBtn_->setObjectName(QStringLiteral("DayPlanDataStateRdBtn"));
    readBtn_->setText(LngText(QStringLiteral("TRIP/Config/ModbusSheet/ModbusTCPRead")));
    auto *g = new QHBoxLayout(group_);
    g->addWidget(stateLabel_);
    g->addWidget(addrLabel_);
    g->addWidget(stateEdit_);
    g->addWidget(stateCombo_);
    g->addWidget(readBtn_);
    g->addStretch(1);

    connect(view_, &QTableView::doubleClicked, this, [this] { CellAction(0); });
    connect(view_->selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this] { ShowPanel(false); });
    connect(combo_, qOverload<int>(&QComboBox::activated), this, &TGwDayPlanPage::PeriodChosen);
    connect(readBtn_, &QPushButton::clicked, this, &TGwDayPlanPage::ReadState);
    connect(&model_, &TPCBSetupModel::sequenceFinished, this, [this](int) {
        if (!readPending_)
            return;
        readPending_ = false;
        ShowPanel(true);
        const bool ok = model_.DayPlanStateRead == 1;
        GwColourEdit(stateEdit_, ok ? "lime" : "red");
        stateLabel_->setEnabled(ok);
        addrLabel_->setEnabled(ok);
    });
    Refresh();
}

void TGwDayPlanPage::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    Refresh();
}

void TGwDayPlanPage::Refresh()
{
    gridModel_->Update();
    if (gridModel_->LastWrites() > 0 || view_->horizontalHeader()->count() != gridModel_->columnCount())
        view_->resizeColumnsToContents();
    ShowPanel(false);
}

void TGwDayPlanPage::CellAction(int step)
{
    const QModelIndex cur = view_->currentIndex();
    const TDayPlanLayout l = gridModel_->Layout();
    if (!cur.isValid() || l.Count <= 0 || cur.column() < 4)
        return;
    const int row = cur.row() + 1;
    if (cur.column() == 4 && gridModel_->HasSendPeriod()) {
        comboRow_ = row;
        combo_->clear();
        for (const auto &[text, ms] : SendPeriodChoices())
            combo_->addItem(text, ms);
        int c = combo_->findData(int(gridModel_->PeriodAt(row)));
        if (c >= 0 && step > 0 && c + step < combo_->count())
            c += step;
        else if (c >= 0 && step < 0 && c + step >= 0)
            c += step;
        combo_->setCurrentIndex(c);
        const QRect rect = view_->visualRect(cur);
        combo_->setGeometry(rect.left() + 1, rect.top() + 1, std::max(rect.width(), 90), rect.height() + 1);
        combo_->show();
        combo_->setFocus();
        combo_->showPopup();
        return;
    }
    EditDayPlan(row);
}

void TGwDayPlanPage::PeriodChosen(int index)
{
    combo_->hide();
    view_->setFocus();
    if (index < 0 || comboRow_ < 1)
        return;
    const TTRIPElement *plan = gridModel_->PlanAt(comboRow_);
    if (plan)
        SetDayPlanSendPeriod(model_.Grids.OtherRows().First, plan->MBIndex, combo_->itemData(index).toUInt());
    model_.ShowChangedMark(1);
    Refresh();
    emit edited();
}

void TGwDayPlanPage::EditDayPlan(int row)
{
    const TDayPlanLayout l = gridModel_->Layout();
    TTRIPElement *plan = gridModel_->PlanAt(row);
    if (l.Count <= 0 || !plan)
        return;
    // Colour-temperature plans are shown, not edited.
    if (!l.ColourTemp()) {
        TTRIPDayPlanEditForm f(this);
        f.SetValueChoices(DayPlanValueChoices(model_.Grids.OtherRows().First));
        f.ImportData(1, plan->MBConfigArray, 2, int32_t(plan->MBConfigArray.size()) / 4);
        f.SetPlanCaption(plan->Popis);
        if (EditorRunner(f) == QDialog::Accepted && f.ExportData(1, plan->MBConfigArray) >= 0) {
            model_.ShowChangedMark(8);
            emit edited();
        }
    }
    Refresh();
}

void TGwDayPlanPage::ShowPanel(bool force)
{
    const QModelIndex cur = view_->currentIndex();
    const TTRIPElement *plan = gridModel_->PlanAt(cur.isValid() ? cur.row() + 1 : 1);
    const TDayPlanPanel p =
        DayPlanRowToPanel(plan, gridModel_->Layout(), model_.ModbusTemp, model_.Grids.OtherRows().First);
    stateCombo_->setEnabled(false);
    if (!p.HasRow) {
        readBtn_->setEnabled(false);
        stateCombo_->hide();
        stateLabel_->setText(QStringLiteral("?"));
        addrLabel_->setText(QStringLiteral("?"));
        stateEdit_->clear();
        shownIndex_ = -1;
        return;
    }
    if (plan->MBIndex != shownIndex_ || force)
        GwColourEdit(stateEdit_, "silver");
    shownIndex_ = plan->MBIndex;
    stateLabel_->setText(p.Name);
    addrLabel_->setText(QString::number(p.Address));
    stateEdit_->setText(p.Raw);
    stateCombo_->clear();
    for (const auto &[text, v] : p.Choices)
        stateCombo_->addItem(text, v);
    stateCombo_->setCurrentIndex(p.Selected);
    stateCombo_->show();
    readBtn_->setEnabled(p.Address > 0);
}

void TGwDayPlanPage::ReadState()
{
    if (shownIndex_ < 0)
        return;
    readPending_ = model_.StartDayPlanStateRead(shownIndex_);
    if (!readPending_)
        GwColourEdit(stateEdit_, "red");
}

bool TGwDayPlanPage::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == view_ && event->type() == QEvent::KeyPress) {
        if (const auto step = GwCellListStep(static_cast<QKeyEvent *>(event))) {
            CellAction(*step);
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}
