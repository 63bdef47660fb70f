/*
 * Lists the day plans in a grid, changes a plan's send period or time stamps, and reads its
 * current value from the gateway. A change goes straight into the model's data and is followed by
 * ShowChangedMark, Refresh and edited(). Grid indexes count from 0, while PlanAt, PeriodAt and
 * comboRow_ count from 1. A read runs in the background: ReadState starts it and sets
 * readPending_, and the sequenceFinished handler shows the outcome, passing over sequences that
 * end with no read pending.
 */
#include "devices/gateways/ip/ui/GwDayPlanPage.h"

#include "base/LanguageTexts.h"
#include "devices/gateways/ip/GwDayPlan.h"
#include "devices/gateways/ip/PCBSetupModel.h"
#include "devices/gateways/ip/ui/TRIPDayPlanEditForm.h"
#include "devices/gateways/ip/ui/GwPageKit.h"
#include "ui_GwDayPlanPage.h"

#include <QComboBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>

TGwDayPlanPage::TGwDayPlanPage(TPCBSetupModel &model, QWidget *parent)
    : QWidget(parent), model_(model), ui_(std::make_unique<Ui::TGwDayPlanPage>())
{
    ui_->setupUi(this);
    gridModel_ = new TGwDayPlanGridModel(model.Grids.OtherRows().First, model.Map, this);
    // Must come before the selectionModel() connection below, as setModel gives the view a new
    // selection model.
    ui_->DayPlanStringGrid->setModel(gridModel_);
    // The page sees the grid's key presses before the view uses them for moving or editing.
    ui_->DayPlanStringGrid->installEventFilter(this);
    // The list over a cell lives in the grid and follows it in the Tab order.
    combo_ = new QComboBox(ui_->DayPlanStringGrid->viewport());
    combo_->setObjectName(QStringLiteral("ModbusCombo"));
    combo_->hide();
    QWidget::setTabOrder(ui_->DayPlanStringGrid, combo_);
    EditorRunner = [](TTRIPDayPlanEditForm &f) { return f.exec(); };
    ui_->DayPlanCaption->setText(
        LngTextDef(QStringLiteral("TRIP/Config/DayPlanSheet/Title"), QStringLiteral("Day plans")));
    ui_->DayPlanDataGroup->setTitle(LngText(QStringLiteral("TRIP/Config/ModbusSheet/ModbusData")));
    ui_->DayPlanDataStateRdBtn->setText(LngText(QStringLiteral("TRIP/Config/ModbusSheet/ModbusTCPRead")));

    // Step 0 opens the list at the period the plan has; keys pass their own step through
    // eventFilter.
    connect(ui_->DayPlanStringGrid, &QTableView::doubleClicked, this, [this] { CellAction(0); });
    connect(ui_->DayPlanStringGrid->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this] { ShowPanel(false); });
    // activated comes from a user's choice and not from clear() or setCurrentIndex, so filling the
    // list in CellAction writes no period.
    connect(combo_, qOverload<int>(&QComboBox::activated), this, &TGwDayPlanPage::PeriodChosen);
    connect(ui_->DayPlanDataStateRdBtn, &QPushButton::clicked, this, &TGwDayPlanPage::ReadState);
    connect(&model_, &TPCBSetupModel::sequenceFinished, this, [this](int) {
        if (!readPending_)
            return;
        readPending_ = false;
        // Has to run before the colouring: with force it turns the edit silver, which would wipe
        // out the lime or red of the result.
        ShowPanel(true);
        const bool ok = model_.DayPlanStateRead == 1;
        GwColourEdit(ui_->DayPlanDataStateEdit, ok ? "lime" : "red");
        ui_->DayPlanDataStateLabel->setEnabled(ok);
        ui_->DayPlanDataStateAddrLabel->setEnabled(ok);
    });
    Refresh();
}

TGwDayPlanPage::~TGwDayPlanPage() = default;

QTableView *TGwDayPlanPage::View() const { return ui_->DayPlanStringGrid; }

// Rows may have changed while the page was hidden, so showing it fills the grid again.
void TGwDayPlanPage::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    Refresh();
}

void TGwDayPlanPage::Refresh()
{
    gridModel_->Update();
    // Fitting the columns only after written cells or a changed column count leaves widths the
    // user dragged alone when nothing is new.
    if (gridModel_->LastWrites() > 0 ||
        ui_->DayPlanStringGrid->horizontalHeader()->count() != gridModel_->columnCount())
        ui_->DayPlanStringGrid->resizeColumnsToContents();
    ShowPanel(false);
}

void TGwDayPlanPage::CellAction(int step)
{
    const QModelIndex cur = ui_->DayPlanStringGrid->currentIndex();
    const TDayPlanLayout l = gridModel_->Layout();
    // Columns 0 to 3 have no action. Column 4 opens the period list if the grid has a send period;
    // otherwise it goes to the editor like the columns after it.
    if (!cur.isValid() || l.Count <= 0 || cur.column() < 4)
        return;
    const int row = cur.row() + 1;
    if (cur.column() == 4 && gridModel_->HasSendPeriod()) {
        comboRow_ = row;
        combo_->clear();
        for (const auto &[text, ms] : SendPeriodChoices())
            combo_->addItem(text, ms);
        // A period missing from the choices gives -1: no step is applied and the list opens with
        // nothing selected. Otherwise a step past either end is dropped: with five choices, +1
        // moves index 2 to 3 but leaves 4 at 4.
        int c = combo_->findData(int(gridModel_->PeriodAt(row)));
        if (c >= 0 && step > 0 && c + step < combo_->count())
            c += step;
        else if (c >= 0 && step < 0 && c + step >= 0)
            c += step;
        combo_->setCurrentIndex(c);
        const QRect rect = ui_->DayPlanStringGrid->visualRect(cur);
        // The combo is a child of the viewport, so visualRect's coordinates fit without
        // conversion. A narrow column still gets a list 90 pixels wide.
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
    ui_->DayPlanStringGrid->setFocus();
    // comboRow_ was stored when the list opened, so the period goes to that row even if the
    // current cell has moved since. It is 0 until a list has been opened.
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
        // The last argument is a quarter of the array's size: 40 elements give 10, and a rest
        // below four is cut off.
        f.ImportData(1, plan->MBConfigArray, 2, int32_t(plan->MBConfigArray.size()) / 4);
        f.SetPlanCaption(plan->Popis);
        // The order matters: ExportData is called with the plan's own array, so it must not run
        // after a cancel. A negative result sets no change mark and emits no edited().
        if (EditorRunner(f) == QDialog::Accepted && f.ExportData(1, plan->MBConfigArray) >= 0) {
            model_.ShowChangedMark(8);
            emit edited();
        }
    }
    Refresh();
}

void TGwDayPlanPage::ShowPanel(bool force)
{
    const QModelIndex cur = ui_->DayPlanStringGrid->currentIndex();
    // Without a current cell the panel shows the first plan.
    const TTRIPElement *plan = gridModel_->PlanAt(cur.isValid() ? cur.row() + 1 : 1);
    const TDayPlanPanel p =
        DayPlanRowToPanel(plan, gridModel_->Layout(), model_.ModbusTemp, model_.Grids.OtherRows().First);
    ui_->DayPlanDataStateCombo->setEnabled(false);
    // The code after this block dereferences plan, so it relies on HasRow being false when PlanAt
    // gave null.
    if (!p.HasRow) {
        ui_->DayPlanDataStateRdBtn->setEnabled(false);
        ui_->DayPlanDataStateCombo->hide();
        ui_->DayPlanDataStateLabel->setText(QStringLiteral("?"));
        ui_->DayPlanDataStateAddrLabel->setText(QStringLiteral("?"));
        ui_->DayPlanDataStateEdit->clear();
        shownIndex_ = -1;
        return;
    }
    // Silver takes away the colour of an earlier read once another plan is shown. The same plan
    // keeps its lime or red through a plain Refresh.
    if (plan->MBIndex != shownIndex_ || force)
        GwColourEdit(ui_->DayPlanDataStateEdit, "silver");
    shownIndex_ = plan->MBIndex;
    ui_->DayPlanDataStateLabel->setText(p.Name);
    ui_->DayPlanDataStateAddrLabel->setText(QString::number(p.Address));
    ui_->DayPlanDataStateEdit->setText(p.Raw);
    ui_->DayPlanDataStateCombo->clear();
    for (const auto &[text, v] : p.Choices)
        ui_->DayPlanDataStateCombo->addItem(text, v);
    ui_->DayPlanDataStateCombo->setCurrentIndex(p.Selected);
    ui_->DayPlanDataStateCombo->show();
    ui_->DayPlanDataStateRdBtn->setEnabled(p.Address > 0);
}

void TGwDayPlanPage::ReadState()
{
    if (shownIndex_ < 0)
        return;
    // If the read does not start, the flag stays false, so the end of some other sequence is not
    // taken for this one, and the edit turns red at once.
    readPending_ = model_.StartDayPlanStateRead(shownIndex_);
    if (!readPending_)
        GwColourEdit(ui_->DayPlanDataStateEdit, "red");
}

bool TGwDayPlanPage::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == ui_->DayPlanStringGrid && event->type() == QEvent::KeyPress) {
        // The test is whether the key has a step, not its value, so a step of 0 counts too. Other
        // keys go on to the view.
        if (const auto step = GwCellListStep(static_cast<QKeyEvent *>(event))) {
            CellAction(*step);
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}
