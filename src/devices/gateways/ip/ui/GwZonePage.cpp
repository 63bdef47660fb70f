/*
 * Shows the zones in a grid, edits a cell through a list laid over it, and runs day-plan transfers
 * in a panel for the current zone. A chosen value goes into the zone element, is marked in the
 * model, drawn by Refresh and announced by edited. Transfers take another path: a successful start
 * sets pending_, and the model's sequenceFinished leads to Finished, which redraws the panel and
 * colours the edits by the result. They work on shownIndex_, the zone the panel shows, which
 * ShowPanel keeps up to date.
 */
#include "devices/gateways/ip/ui/GwZonePage.h"

#include "base/LanguageTexts.h"
#include "devices/gateways/ip/GwZoneCurve.h"
#include "devices/gateways/ip/PCBSetupModel.h"
#include "devices/gateways/ip/ui/GwPageKit.h"
#include "ui_GwZonePage.h"

#include <QComboBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTableView>

namespace {

// Pads to four digits but does not cut: 26 gives $001A, and a value of five hex digits keeps all
// five.
QString Hex4(uint32_t v) { return QStringLiteral("$") + QString::number(v, 16).toUpper().rightJustified(4, u'0'); }

// The start item of an in-cell list moved by a key step, as far as the list reaches.
int Stepped(int c, int step, int count)
{
    // -1 means the cell's value is not in the list; it is kept, so the combo opens with nothing
    // chosen.
    if (c < 0)
        return c;
    if (step > 0 && c + step < count)
        return c + step;
    if (step < 0 && c + step >= 0)
        return c + step;
    return c;
}

} // namespace

TGwZonePage::TGwZonePage(TPCBSetupModel &model, QWidget *parent)
    : QWidget(parent), model_(model), ui_(std::make_unique<Ui::TGwZonePage>())
{
    ui_->setupUi(this);
    gridModel_ = new TGwZoneGridModel(model.Grids.OtherRows().First, model.Map, this);
    ui_->ZoneStringGrid->setModel(gridModel_);
    ui_->ZoneStringGrid->installEventFilter(this);
    // The list over a cell lives in the grid and follows it in the Tab order.
    combo_ = new QComboBox(ui_->ZoneStringGrid->viewport());
    combo_->setObjectName(QStringLiteral("ModbusCombo"));
    combo_->setMaxVisibleItems(20);
    combo_->hide();
    QWidget::setTabOrder(ui_->ZoneStringGrid, combo_);
    // The motion-detector list stands over the grid while it is open.
    ui_->ZonePirSelGroup->hide();
    ui_->ZoneCaption->setText(LngTextDef(QStringLiteral("TRIP/Config/ZoneQWSheet/Title"), QStringLiteral("Zones")));
    ui_->ZoneDataGroup->setTitle(LngText(QStringLiteral("TRIP/Config/ModbusSheet/ModbusData")));
    ui_->ZoneWriteDataBtn->setText(LngText(QStringLiteral("TRIP/Config/ModbusSheet/ModbusTCPWrite")));
    ui_->ZoneReadDataBtn->setText(LngText(QStringLiteral("TRIP/Config/ModbusSheet/ModbusTCPRead")));

    connect(ui_->ZoneStringGrid, &QTableView::doubleClicked, this, [this] { CellAction(0); });
    connect(ui_->ZoneStringGrid->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this] { ShowPanel(false); });
    connect(combo_, qOverload<int>(&QComboBox::activated), this, &TGwZonePage::ValueChosen);
    connect(ui_->ZonePirSelOKBtn, &QPushButton::clicked, this, &TGwZonePage::PirSet);
    connect(ui_->ZoneDayPlanCombo, qOverload<int>(&QComboBox::activated), this, &TGwZonePage::PlanValueChosen);
    connect(ui_->ZoneReadDataBtn, &QPushButton::clicked, this, &TGwZonePage::ReadState);
    connect(ui_->ZoneWriteDataBtn, &QPushButton::clicked, this, &TGwZonePage::WritePlanValue);
    // The signal's number is not used: Finished goes by pending_ and the model's zone result
    // fields, and ignores a sequence this page did not start.
    connect(&model_, &TPCBSetupModel::sequenceFinished, this, [this](int) { Finished(); });
    Refresh();
}

TGwZonePage::~TGwZonePage() = default;

QTableView *TGwZonePage::View() const { return ui_->ZoneStringGrid; }

// Reads the rows again at each showing, so changes made while the page was hidden appear.
void TGwZonePage::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    Refresh();
}

void TGwZonePage::Refresh()
{
    gridModel_->Update();
    if (gridModel_->LastWrites() > 0)
        ResizeColumns();
    ShowPanel(false);
}

void TGwZonePage::ResizeColumns()
{
    ui_->ZoneStringGrid->resizeColumnsToContents();
    // Room for the usual names and values, so that the columns do not jump with every zone.
    const QFontMetrics fm = ui_->ZoneStringGrid->fontMetrics();
    // The sample's width plus 12 pixels is a lower bound; a column already wider for its contents
    // keeps its width.
    auto atLeast = [&](int col, const char *text) {
        const int w = fm.horizontalAdvance(QLatin1String(text)) + 12;
        if (ui_->ZoneStringGrid->columnWidth(col) < w)
            ui_->ZoneStringGrid->setColumnWidth(col, w);
    };
    atLeast(GwZoneCol::Name, "Zone_99");
    atLeast(GwZoneCol::Output, "EPerc_99 ()");
    atLeast(GwZoneCol::DayPlan, "DayPlan99 (1000)");
    for (int c = GwZoneCol::Normal; c <= GwZoneCol::Off; ++c)
        atLeast(c, "Curve_1__");
}

void TGwZonePage::CellAction(int step)
{
    const QModelIndex cur = ui_->ZoneStringGrid->currentIndex();
    if (!cur.isValid())
        return;
    // The view counts rows from 0, while ZoneAt is asked with numbers from 1. comboRow_ and
    // pirRow_ hold the latter kind.
    const int row = cur.row() + 1;
    const int col = cur.column();
    TTRIPElement *zone = gridModel_->ZoneAt(row);
    if (!zone || col < GwZoneCol::DayPlan)
        return;
    TTRIPElement *rows = model_.Grids.OtherRows().First;
    if (col == GwZoneCol::Motion) {
        // Remembered for PirSet, which runs only when the list's button is clicked.
        pirRow_ = row;
        ui_->ZonePirSelGroup->setTitle(LngText(QStringLiteral("TRIP/Config/ZoneQWSheet/MotionDetectors")));
        ui_->ZonePirSelOKBtn->setText(LngText(QStringLiteral("Buttons/Insert")));
        ui_->ZonePirSelList->clear();
        for (const TZonePirItem &item :
             ZonePirItems(ZoneValue(*zone, GwZoneCol::Motion), model_.Map, model_.Grids.Grid(5))) {
            auto *it = new QListWidgetItem(item.Text, ui_->ZonePirSelList);
            it->setData(Qt::UserRole, item.Bit);
            it->setFlags(it->flags() | Qt::ItemIsUserCheckable);
            it->setCheckState(item.Checked ? Qt::Checked : Qt::Unchecked);
        }
        ui_->ZonePirSelGroup->setGeometry(ui_->ZoneStringGrid->geometry());
        ui_->ZonePirSelGroup->raise();
        ui_->ZonePirSelGroup->show();
        ui_->ZonePirSelList->setFocus();
        // The grid takes no input while the detector list covers it; PirSet has to enable it
        // again.
        ui_->ZoneStringGrid->setEnabled(false);
        return;
    }
    // The choice comes later through ValueChosen, so the cell it belongs to is kept here and not
    // taken from the grid's current cell then.
    comboRow_ = row;
    comboColumn_ = col;
    combo_->clear();
    for (const auto &[text, v] : ZoneValueChoices(col, rows, model_.Map))
        combo_->addItem(text, v);
    // The level lists run from high to low: + opens on the next higher value.
    const bool downward = col >= GwZoneCol::Normal && col <= GwZoneCol::Off;
    const int c = combo_->findData(int(ZoneValue(*zone, col)));
    // In a level column + turns into -1: from item 3 the list opens on item 2, the next higher
    // level. In the day-plan list + goes from item 3 to item 4.
    combo_->setCurrentIndex(Stepped(c, downward ? -step : step, combo_->count()));
    // visualRect answers in viewport coordinates, which fit the combo because it is a child of the
    // viewport.
    const QRect rect = ui_->ZoneStringGrid->visualRect(cur);
    combo_->setGeometry(rect.left() + 1, rect.top() + 1, std::max(rect.width(), 110), rect.height() + 1);
    combo_->show();
    combo_->setFocus();
    combo_->showPopup();
}

void TGwZonePage::ValueChosen(int index)
{
    combo_->hide();
    ui_->ZoneStringGrid->setFocus();
    // The combo is hidden and the focus returned before this check, so the grid is usable again
    // even without a choice.
    if (index < 0)
        return;
    if (TTRIPElement *zone = gridModel_->ZoneAt(comboRow_)) {
        SetZoneValue(*zone, comboColumn_, combo_->itemData(index).toUInt());
        model_.ShowChangedMark(4);
    }
    model_.ShowChangedMark(1);
    Refresh();
    emit edited();
}

void TGwZonePage::PirSet()
{
    // The items' stored values are joined unshifted, so each has to be a ready mask: ticking 1 and
    // 4 gives 5. Starting from 0 clears the unticked ones.
    uint32_t mask = 0;
    for (int i = 0; i < ui_->ZonePirSelList->count(); ++i)
        if (ui_->ZonePirSelList->item(i)->checkState() == Qt::Checked)
            mask |= ui_->ZonePirSelList->item(i)->data(Qt::UserRole).toUInt();
    ui_->ZonePirSelGroup->hide();
    ui_->ZoneStringGrid->setEnabled(true);
    ui_->ZoneStringGrid->setFocus();
    if (TTRIPElement *zone = gridModel_->ZoneAt(pirRow_)) {
        SetZoneValue(*zone, GwZoneCol::Motion, mask);
        model_.ShowChangedMark(4);
        Refresh();
        emit edited();
    }
}

// Shows the current zone, or the first one when the grid has no current cell. force greys the
// value edits even if the zone is the same; Finished uses it to clear old colours before it sets
// new ones.
void TGwZonePage::ShowPanel(bool force)
{
    const QModelIndex cur = ui_->ZoneStringGrid->currentIndex();
    const TTRIPElement *zone = gridModel_->ZoneAt(cur.isValid() ? cur.row() + 1 : 1);
    const TZonePanel p = ZoneRowToPanel(zone, model_.Map, model_.ModbusTemp, model_.Grids.OtherRows().First);
    // Each redraw withdraws the override list and its write button; Finished offers the list again
    // after a good read of the plan.
    ui_->ZoneDayPlanCombo->setEnabled(false);
    ui_->ZoneWriteDataBtn->hide();
    // HasRow has to imply a zone, because the code after this block uses the pointer without
    // another check.
    if (!p.HasRow) {
        ui_->ZoneReadDataBtn->setEnabled(false);
        ui_->ZoneDayPlanCombo->hide();
        for (QLabel *label : {ui_->ZoneNameLabel, ui_->ZoneDayPlanLabel, ui_->ZoneDayPlanAddrLabel, ui_->ZoneValueLabel,
                              ui_->ZoneValueAddrLabel})
            label->setText(QStringLiteral("?"));
        ui_->ZoneDayPlanEdit->clear();
        ui_->ZoneValueEdit->clear();
        ui_->ZoneValueTextLabel->clear();
        // With -1 both ReadState and WritePlanValue return at once.
        shownIndex_ = -1;
        return;
    }
    if (zone->MBIndex != shownIndex_ || force) {
        GwColourEdit(ui_->ZoneDayPlanEdit, "silver");
        GwColourEdit(ui_->ZoneValueEdit, "silver");
    }
    shownIndex_ = zone->MBIndex;
    ui_->ZoneNameLabel->setText(p.Name);
    ui_->ZoneDayPlanLabel->setText(p.PlanLabel);
    ui_->ZoneDayPlanAddrLabel->setText(p.PlanAddress > 0 ? QString::number(p.PlanAddress) : QStringLiteral("-"));
    ui_->ZoneDayPlanEdit->setText(p.PlanRaw);
    ui_->ZoneDayPlanCombo->clear();
    for (const auto &[text, v] : p.PlanChoices)
        ui_->ZoneDayPlanCombo->addItem(text, v);
    ui_->ZoneDayPlanCombo->setCurrentIndex(p.PlanSelected);
    // Kept so that PlanValueChosen can tell a new value from the one already shown.
    planComboRead_ = p.PlanSelected;
    ui_->ZoneDayPlanCombo->setVisible(p.PlanListVisible);
    ui_->ZoneValueLabel->setText(p.ValueLabel);
    ui_->ZoneValueAddrLabel->setText(p.ValueAddress > 0 ? QString::number(p.ValueAddress) : QStringLiteral("-"));
    ui_->ZoneValueEdit->setText(p.ValueRaw);
    ui_->ZoneValueTextLabel->setText(p.ValueText);
    ui_->ZoneReadDataBtn->setEnabled(true);
}

void TGwZonePage::ReadState()
{
    ui_->ZoneWriteDataBtn->hide();
    // pending_ admits one transfer of this page at a time. A refused start leaves it at None and
    // turns the plan edit red.
    if (shownIndex_ < 0 || pending_ != TPending::None)
        return;
    if (model_.StartZoneStateRead(shownIndex_))
        pending_ = TPending::Read;
    else
        GwColourEdit(ui_->ZoneDayPlanEdit, "red");
}

void TGwZonePage::PlanValueChosen(int index)
{
    // Picking the value already shown is no override, so the edit and the write button stay as
    // they are.
    if (index < 0 || index == planComboRead_)
        return;
    // The chosen value stands in yellow until it is sent; nothing goes to the gateway before the
    // write button is clicked.
    ui_->ZoneDayPlanEdit->setText(Hex4(ui_->ZoneDayPlanCombo->itemData(index).toUInt()));
    GwColourEdit(ui_->ZoneDayPlanEdit, "yellow");
    ui_->ZoneWriteDataBtn->show();
}

void TGwZonePage::WritePlanValue()
{
    ui_->ZoneWriteDataBtn->hide();
    const int i = ui_->ZoneDayPlanCombo->currentIndex();
    if (shownIndex_ < 0 || i < 0 || pending_ != TPending::None)
        return;
    if (model_.StartZonePlanWrite(shownIndex_, uint16_t(ui_->ZoneDayPlanCombo->itemData(i).toUInt())))
        pending_ = TPending::Write;
    else
        GwColourEdit(ui_->ZoneDayPlanEdit, "red");
}

void TGwZonePage::Finished()
{
    if (pending_ == TPending::None)
        return;
    // The kind of transfer is saved before pending_ is cleared, and the panel is greyed before any
    // result colour is set, so the colours below belong to this transfer alone.
    const bool wrote = pending_ == TPending::Write;
    pending_ = TPending::None;
    ShowPanel(true);
    // A failed write ends here, so the read results are not looked at and the override list stays
    // disabled.
    if (wrote && model_.ZonePlanWrite != 1) {
        GwColourEdit(ui_->ZoneDayPlanEdit, "red");
        return;
    }
    // The override list is offered once the plan's current value is known.
    if (model_.ZonePlanRead == 1) {
        ui_->ZoneDayPlanCombo->show();
        ui_->ZoneDayPlanCombo->setEnabled(true);
        GwColourEdit(ui_->ZoneDayPlanEdit, "lime");
    } else if (model_.ZonePlanRead == 2) {
        ui_->ZoneDayPlanCombo->setEnabled(false);
        GwColourEdit(ui_->ZoneDayPlanEdit, "red");
    }
    // Here 1 is drawn as a good read and 2 as a failed one; with any other value the edit stays
    // silver.
    if (model_.ZoneValueRead == 1)
        GwColourEdit(ui_->ZoneValueEdit, "lime");
    else if (model_.ZoneValueRead == 2)
        GwColourEdit(ui_->ZoneValueEdit, "red");
}

bool TGwZonePage::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == ui_->ZoneStringGrid && event->type() == QEvent::KeyPress) {
        // The test is whether there is a step at all: 0 is a valid answer that opens the list
        // without moving it. Returning true keeps the key from the grid's own handling.
        if (const auto step = GwCellListStep(static_cast<QKeyEvent *>(event))) {
            CellAction(*step);
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}
