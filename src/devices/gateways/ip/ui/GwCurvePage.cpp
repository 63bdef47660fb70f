/*
 * Lists the curves in a grid and shows the current one's registers in a panel below a single
 * selection. A double click or an accepted key goes to CellAction, which opens either the input
 * list laid over the cell or the curve editor. Both store their result in the curve rows, tell the
 * model of the change and emit edited(), and Refresh then updates grid and panel. A live read runs
 * through the model: ReadState starts it and ReadFinished shows the outcome, with readPending_
 * linking the two. CurveAt counts rows from one, the view from zero.
 */
#include "devices/gateways/ip/ui/GwCurvePage.h"

#include "base/LanguageTexts.h"
#include "devconfig/ui/CurveEditForm.h"
#include "devices/gateways/ip/GwZoneCurve.h"
#include "devices/gateways/ip/PCBSetupModel.h"
#include "devices/gateways/ip/ui/GwPageKit.h"
#include "ui_GwCurvePage.h"

#include <QComboBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>

TGwCurvePage::TGwCurvePage(TPCBSetupModel &model, QWidget *parent)
    : QWidget(parent), model_(model), ui_(std::make_unique<Ui::TGwCurvePage>())
{
    ui_->setupUi(this);
    gridModel_ = new TGwCurveGridModel(model.Grids.OtherRows().First, model.Map, this);
    ui_->CurveStringGrid->setModel(gridModel_);
    // The filter sees key presses before the grid does, so the keys that open a cell are not used
    // up by the table's own handling.
    ui_->CurveStringGrid->installEventFilter(this);
    // The list over a cell lives in the grid and follows it in the Tab order.
    combo_ = new QComboBox(ui_->CurveStringGrid->viewport());
    combo_->setObjectName(QStringLiteral("ModbusCombo"));
    combo_->hide();
    QWidget::setTabOrder(ui_->CurveStringGrid, combo_);
    // The default runner shows the editor modally; EditCurveRow compares its return value with
    // QDialog::Accepted.
    EditorRunner = [](TTRVZCurveEditForm &f) { return f.exec(); };
    ui_->CurveCaption->setText(
        LngTextDef(QStringLiteral("TRIP/Config/ModbusSheet/CurvesTitle"), QStringLiteral("Curves")));
    ui_->CurveDataGroup->setTitle(LngText(QStringLiteral("TRIP/Config/ModbusSheet/ModbusData")));
    ui_->CurveReadDataBtn->setText(LngText(QStringLiteral("TRIP/Config/ModbusSheet/ModbusTCPRead")));

    connect(ui_->CurveStringGrid, &QTableView::doubleClicked, this, [this] { CellAction(0); });
    connect(ui_->CurveStringGrid->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this] { ShowPanel(false); });
    connect(combo_, qOverload<int>(&QComboBox::activated), this, &TGwCurvePage::InputChosen);
    connect(ui_->CurveReadDataBtn, &QPushButton::clicked, this, &TGwCurvePage::ReadState);
    // The signal's number is ignored; ReadFinished relies on readPending_ to tell whether this
    // page is waiting for a read.
    connect(&model_, &TPCBSetupModel::sequenceFinished, this, [this](int) { ReadFinished(); });
    Refresh();
}

TGwCurvePage::~TGwCurvePage() = default;

QTableView *TGwCurvePage::View() const { return ui_->CurveStringGrid; }

// Brings the grid and panel up to date each time the page appears, as the model may have changed
// while it was hidden.
void TGwCurvePage::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    Refresh();
}

void TGwCurvePage::Refresh()
{
    gridModel_->Update();
    // Column widths are measured again only when the update reports written cells.
    if (gridModel_->LastWrites() > 0)
        ui_->CurveStringGrid->resizeColumnsToContents();
    ShowPanel(false);
}

// Step 0 opens the list at the curve's present input; a positive or negative step preselects an
// entry further down or up. The step has no effect on point columns, which open the editor.
void TGwCurvePage::CellAction(int step)
{
    const QModelIndex cur = ui_->CurveStringGrid->currentIndex();
    if (!cur.isValid() || !gridModel_->CurveAt(cur.row() + 1))
        return;
    const int row = cur.row() + 1;
    if (cur.column() == GwCurveCol::Input) {
        const TTRIPElement *curve = gridModel_->CurveAt(row);
        // Remembered for InputChosen, so the choice goes to the row the list was opened on.
        comboRow_ = row;
        combo_->clear();
        for (const auto &[text, v] : CurveInputChoices(model_.Map))
            combo_->addItem(text, v);
        // A step past either end is dropped: with five entries, index 4 and step 1 stay at 4. An
        // input missing from the list gives -1, which takes no step and leaves the list without a
        // selection.
        int c = combo_->findData(int(CurveInput(model_.Grids.OtherRows().First, curve->MBIndex)));
        if (c >= 0 && step > 0 && c + step < combo_->count())
            c += step;
        else if (c >= 0 && step < 0 && c + step >= 0)
            c += step;
        combo_->setCurrentIndex(c);
        const QRect rect = ui_->CurveStringGrid->visualRect(cur);
        // At least 90 pixels wide, so the entries stay readable over a narrow column.
        combo_->setGeometry(rect.left() + 1, rect.top() + 1, std::max(rect.width(), 90), rect.height() + 1);
        combo_->show();
        combo_->setFocus();
        combo_->showPopup();
        return;
    }
    if (cur.column() >= GwCurveCol::FirstPoint)
        EditCurveRow(row);
}

void TGwCurvePage::InputChosen(int index)
{
    // The list is put away and the grid gets the keyboard back even when no entry was chosen.
    combo_->hide();
    ui_->CurveStringGrid->setFocus();
    if (index < 0)
        return;
    if (const TTRIPElement *curve = gridModel_->CurveAt(comboRow_))
        SetCurveInput(model_.Grids.OtherRows().First, curve->MBIndex, uint16_t(combo_->itemData(index).toUInt()));
    model_.ShowChangedMark(1);
    Refresh();
    emit edited();
}

void TGwCurvePage::EditCurveRow(int row)
{
    TTRIPElement *curve = gridModel_->CurveAt(row);
    if (!curve)
        return;
    // The editor works on copied points; the curve itself is written only after the dialog is
    // accepted, so cancelling leaves it as it was.
    const TCurvePoints p = CurveToPoints(*curve);
    TTRVZCurveEditForm f(this);
    f.SetPoints(cemInLux16 | cemOutPercent, p.X, p.Y, p.Count, 0, p.N);
    const QString name = gridModel_->index(row - 1, GwCurveCol::Name).data().toString();
    f.SetLabels(name, name);
    if (EditorRunner(f) == QDialog::Accepted) {
        CurveFromPoints(*curve, f.Crv.XValues, f.Crv.Y1Values, f.Crv.ValuesCount);
        model_.ShowChangedMark(2);
        emit edited();
    }
    Refresh();
}

void TGwCurvePage::ShowPanel(bool force)
{
    const QModelIndex cur = ui_->CurveStringGrid->currentIndex();
    // Without a current cell the first curve is shown.
    const TTRIPElement *curve = gridModel_->CurveAt(cur.isValid() ? cur.row() + 1 : 1);
    const TCurvePanel p = CurveRowToPanel(curve, model_.Map, model_.ModbusTemp);
    ui_->CurveInLabel->setText(LngText(QStringLiteral("Regli/Config/CurveEditor/GraphX")));
    ui_->CurveOutLabel->setText(LngText(QStringLiteral("Regli/Config/CurveEditor/GraphY")));
    if (!p.HasRow) {
        for (QLabel *label : {ui_->CurveDeviceLabel, ui_->CurveIDLabel, ui_->CurveInAddrLabel, ui_->CurveOutAddrLabel,
                              ui_->CurveUnitLabel})
            label->setText(QStringLiteral("?"));
        ui_->CurveInEdit->setText(p.InRaw);
        ui_->CurveOutEdit->setText(p.OutRaw);
        ui_->CurveDataGroup->setEnabled(false);
        // With -1 here ReadState does nothing.
        shownIndex_ = -1;
        return;
    }
    ui_->CurveDataGroup->setEnabled(true);
    // The colour and live text of the last read stay while the same curve is shown again; another
    // curve, or force, clears them.
    if (curve->MBIndex != shownIndex_ || force) {
        GwColourEdit(ui_->CurveInEdit, "silver");
        ui_->CurveUnitLabel->clear();
    }
    shownIndex_ = curve->MBIndex;
    ui_->CurveDeviceLabel->setText(p.Name);
    ui_->CurveIDLabel->setText(p.IDText);
    // Input and output are neighbouring registers: address 40 shows 40 and 41. Without an address
    // both show "-" and reading is disabled.
    ui_->CurveInAddrLabel->setText(p.Address > 0 ? QString::number(p.Address) : QStringLiteral("-"));
    ui_->CurveOutAddrLabel->setText(p.Address > 0 ? QString::number(p.Address + 1) : QStringLiteral("-"));
    ui_->CurveInEdit->setText(p.InRaw);
    ui_->CurveOutEdit->setText(p.OutRaw);
    ui_->CurveReadDataBtn->setEnabled(p.Address > 0);
}

// The panel's read is over: the live input and output, or the failure in red.
void TGwCurvePage::ReadFinished()
{
    if (!readPending_)
        return;
    readPending_ = false;
    // Forced, so the previous read's colour and live text are gone before the new result is
    // marked.
    ShowPanel(true);
    if (model_.CurveStateRead != 1) {
        GwColourEdit(ui_->CurveInEdit, "red");
        return;
    }
    // Read back from the label that ShowPanel has just filled; "-" or "?" converts to 0, and the
    // live text is then left out.
    const int32_t a = ui_->CurveInAddrLabel->text().toInt();
    if (a > 0)
        ui_->CurveUnitLabel->setText(CurveLiveText(model_.ModbusTemp[a], model_.ModbusTemp[a + 1]));
    for (QLabel *label : {ui_->CurveDeviceLabel, ui_->CurveIDLabel, ui_->CurveInLabel, ui_->CurveInAddrLabel,
                          ui_->CurveOutLabel, ui_->CurveOutAddrLabel, ui_->CurveUnitLabel})
        label->setEnabled(true);
    GwColourEdit(ui_->CurveInEdit, "lime");
}

void TGwCurvePage::ReadState()
{
    if (shownIndex_ < 0 || readPending_)
        return;
    // One read at a time: the flag stays set until ReadFinished. If the model does not start the
    // read, no result will follow, so the field turns red here.
    readPending_ = model_.StartCurveStateRead(shownIndex_);
    if (!readPending_)
        GwColourEdit(ui_->CurveInEdit, "red");
}

bool TGwCurvePage::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == ui_->CurveStringGrid && event->type() == QEvent::KeyPress) {
        // The test is whether a step was returned, not its value, so step 0 opens the cell too.
        // Returning true keeps the key from the grid; other keys pass on.
        if (const auto step = GwCellListStep(static_cast<QKeyEvent *>(event))) {
            CellAction(*step);
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}
