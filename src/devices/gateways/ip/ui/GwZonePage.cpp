#include "devices/gateways/ip/ui/GwZonePage.h"

#include "base/LanguageTexts.h"
#include "devices/gateways/ip/GwZoneCurve.h"
#include "devices/gateways/ip/PCBSetupModel.h"
#include "devices/gateways/ip/ui/GwPageKit.h"

#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

namespace {

QString Hex4(uint32_t v) { return QStringLiteral("$") + QString::number(v, 16).toUpper().rightJustified(4, u'0'); }

// The start item of an in-cell list moved by a key step, as far as the list reaches.
int Stepped(int c, int step, int count)
{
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
    : QWidget(parent), model_(model), caption_(new QLabel(this)), view_(new QTableView(this)),
      gridModel_(new TGwZoneGridModel(model.Grids.OtherRows().First, model.Map, this)),
      combo_(new QComboBox(view_->viewport())), pirGroup_(new QGroupBox(this)), pirList_(new QListWidget(pirGroup_)),
      pirOK_(new QPushButton(pirGroup_)), group_(new QGroupBox(this)), nameLabel_(new QLabel(group_)),
      planLabel_(new QLabel(group_)), planAddrLabel_(new QLabel(group_)), planEdit_(new QLineEdit(group_)),
      planCombo_(new QComboBox(group_)), writeBtn_(new QPushButton(group_)), valueLabel_(new QLabel(group_)),
      valueAddrLabel_(new QLabel(group_)), valueEdit_(new QLineEdit(group_)), valueTextLabel_(new QLabel(group_)),
      readBtn_(new QPushButton(group_))
{
    setObjectName(QStringLiteral("tsModbusZone"));
    auto *l = new QVBoxLayout(this);
    l->addWidget(caption_);
    l->addWidget(view_, 1);
    l->addWidget(group_);
    caption_->setObjectName(QStringLiteral("ZoneCaption"));
    caption_->setText(LngTextDef(QStringLiteral("TRIP/Config/ZoneQWSheet/Title"), QStringLiteral("Zones")));
    view_->setObjectName(QStringLiteral("ZoneStringGrid"));
    view_->setModel(gridModel_);
    view_->setSelectionMode(QAbstractItemView::SingleSelection);
    view_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view_->verticalHeader()->hide();
    view_->installEventFilter(this);
    combo_->setObjectName(QStringLiteral("ModbusCombo"));
    combo_->setMaxVisibleItems(20);
    combo_->hide();

    pirGroup_->setObjectName(QStringLiteral("ZonePirSelGroup"));
    pirList_->setObjectName(QStringLiteral("ZonePirSelList"));
    pirOK_->setObjectName(QStringLiteral("ZonePirSelOKBtn"));
    pirOK_->setText(QStringLiteral("SET"));
    auto *pl = new QVBoxLayout(pirGroup_);
    pl->addWidget(pirList_, 1);
    auto *pb = new QHBoxLayout;
    pb->addStretch(1);
    pb->addWidget(pirOK_);
    pl->addLayout(pb);
    pirGroup_->hide();

    group_->setObjectName(QStringLiteral("ZoneDataGroup"));
    group_->setTitle(LngText(QStringLiteral("TRIP/Config/ModbusSheet/ModbusData")));
    nameLabel_->setObjectName(QStringLiteral("ZoneNameLabel"));
    planLabel_->setObjectName(QStringLiteral("ZoneDayPlanLabel"));
    planAddrLabel_->setObjectName(QStringLiteral("ZoneDayPlanAddrLabel"));
    planEdit_->setObjectName(QStringLiteral("ZoneDayPlanEdit"));
    planEdit_->setReadOnly(true);
    planEdit_->setMaximumWidth(80);
    planCombo_->setObjectName(QStringLiteral("ZoneDayPlanCombo"));
    planCombo_->setMinimumWidth(140);
    writeBtn_->setObjectName(QStringLiteral("ZoneWriteDataBtn"));
    writeBtn_->setText(LngText(QStringLiteral("TRIP/Config/ModbusSheet/ModbusTCPWrite")));
    valueLabel_->setObjectName(QStringLiteral("ZoneValueLabel"));
    valueAddrLabel_->setObjectName(QStringLiteral("ZoneValueAddrLabel"));
    valueEdit_->setObjectName(QStringLiteral("ZoneValueEdit"));
    valueEdit_->setReadOnly(true);
    valueEdit_->setMaximumWidth(80);
    valueTextLabel_->setObjectName(QStringLiteral("ZoneValueTextLabel"));
    valueTextLabel_->setMinimumWidth(70);
    readBtn_->setObjectName(QStringLiteral("ZoneReadDataBtn"));
    readBtn_->setText(LngText(QStringLiteral("TRIP/Config/ModbusSheet/ModbusTCPRead")));
    auto *g = new QVBoxLayout(group_);
    auto *top = new QHBoxLayout;
    top->addWidget(nameLabel_);
    top->addStretch(1);
    top->addWidget(readBtn_);
    auto *plan = new QHBoxLayout;
    plan->addWidget(planLabel_);
    plan->addWidget(planAddrLabel_);
    plan->addWidget(planEdit_);
    plan->addWidget(planCombo_);
    plan->addWidget(writeBtn_);
    plan->addStretch(1);
    auto *value = new QHBoxLayout;
    value->addWidget(valueLabel_);
    value->addWidget(valueAddrLabel_);
    value->addWidget(valueEdit_);
    value->addWidget(valueTextLabel_);
    value->addStretch(1);
    g->addLayout(top);
    g->addLayout(plan);
    g->addLayout(value);

    connect(view_, &QTableView::doubleClicked, this, [this] { CellAction(0); });
    connect(view_->selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this] { ShowPanel(false); });
    connect(combo_, qOverload<int>(&QComboBox::activated), this, &TGwZonePage::ValueChosen);
    connect(pirOK_, &QPushButton::clicked, this, &TGwZonePage::PirSet);
    connect(planCombo_, qOverload<int>(&QComboBox::activated), this, &TGwZonePage::PlanValueChosen);
    connect(readBtn_, &QPushButton::clicked, this, &TGwZonePage::ReadState);
    connect(writeBtn_, &QPushButton::clicked, this, &TGwZonePage::WritePlanValue);
    connect(&model_, &TPCBSetupModel::sequenceFinished, this, [this](int) { Finished(); });
    Refresh();
}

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
    view_->resizeColumnsToContents();
    // Room for the usual names and values, so that the columns do not jump with every zone.
    const QFontMetrics fm = view_->fontMetrics();
    auto atLeast = [&](int col, const char *text) {
        const int w = fm.horizontalAdvance(QLatin1String(text)) + 12;
        if (view_->columnWidth(col) < w)
            view_->setColumnWidth(col, w);
    };
    atLeast(GwZoneCol::Name, "Zone_99");
    atLeast(GwZoneCol::Output, "EPerc_99 ()");
    atLeast(GwZoneCol::DayPlan, "DayPlan99 (1000)");
    for (int c = GwZoneCol::Normal; c <= GwZoneCol::Off; ++c)
        atLeast(c, "Curve_1__");
}

void TGwZonePage::CellAction(int step)
{
    const QModelIndex cur = view_->currentIndex();
    if (!cur.isValid())
        return;
    const int row = cur.row() + 1;
    const int col = cur.column();
    TTRIPElement *zone = gridModel_->ZoneAt(row);
    if (!zone || col < GwZoneCol::DayPlan)
        return;
    TTRIPElement *rows = model_.Grids.OtherRows().First;
    if (col == GwZoneCol::Motion) {
        pirRow_ = row;
        pirGroup_->setTitle(LngText(QStringLiteral("TRIP/Config/ZoneQWSheet/MotionDetectors")));
        pirOK_->setText(LngText(QStringLiteral("Buttons/Insert")));
        pirList_->clear();
        for (const TZonePirItem &item :
             ZonePirItems(ZoneValue(*zone, GwZoneCol::Motion), model_.Map, model_.Grids.Grid(5))) {
            auto *it = new QListWidgetItem(item.Text, pirList_);
            it->setData(Qt::UserRole, item.Bit);
            it->setFlags(it->flags() | Qt::ItemIsUserCheckable);
            it->setCheckState(item.Checked ? Qt::Checked : Qt::Unchecked);
        }
        pirGroup_->setGeometry(view_->geometry());
        pirGroup_->raise();
        pirGroup_->show();
        pirList_->setFocus();
        view_->setEnabled(false);
        return;
    }
    comboRow_ = row;
    comboColumn_ = col;
    combo_->clear();
    for (const auto &[text, v] : ZoneValueChoices(col, rows, model_.Map))
        combo_->addItem(text, v);
    // The level lists run from high to low: + opens on the next higher value.
    const bool downward = col >= GwZoneCol::Normal && col <= GwZoneCol::Off;
    const int c = combo_->findData(int(ZoneValue(*zone, col)));
    combo_->setCurrentIndex(Stepped(c, downward ? -step : step, combo_->count()));
    const QRect rect = view_->visualRect(cur);
    combo_->setGeometry(rect.left() + 1, rect.top() + 1, std::max(rect.width(), 110), rect.height() + 1);
    combo_->show();
    combo_->setFocus();
    combo_->showPopup();
}

void TGwZonePage::ValueChosen(int index)
{
    combo_->hide();
    view_->setFocus();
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
    uint32_t mask = 0;
    for (int i = 0; i < pirList_->count(); ++i)
        if (pirList_->item(i)->checkState() == Qt::Checked)
            mask |= pirList_->item(i)->data(Qt::UserRole).toUInt();
    pirGroup_->hide();
    view_->setEnabled(true);
    view_->setFocus();
    if (TTRIPElement *zone = gridModel_->ZoneAt(pirRow_)) {
        SetZoneValue(*zone, GwZoneCol::Motion, mask);
        model_.ShowChangedMark(4);
        Refresh();
        emit edited();
    }
}

void TGwZonePage::ShowPanel(bool force)
{
    const QModelIndex cur = view_->currentIndex();
    const TTRIPElement *zone = gridModel_->ZoneAt(cur.isValid() ? cur.row() + 1 : 1);
    const TZonePanel p = ZoneRowToPanel(zone, model_.Map, model_.ModbusTemp, model_.Grids.OtherRows().First);
    planCombo_->setEnabled(false);
    writeBtn_->hide();
    if (!p.HasRow) {
        readBtn_->setEnabled(false);
        planCombo_->hide();
        for (QLabel *label : {nameLabel_, planLabel_, planAddrLabel_, valueLabel_, valueAddrLabel_})
            label->setText(QStringLiteral("?"));
        planEdit_->clear();
        valueEdit_->clear();
        valueTextLabel_->clear();
        shownIndex_ = -1;
        return;
    }
    if (zone->MBIndex != shownIndex_ || force) {
        GwColourEdit(planEdit_, "silver");
        GwColourEdit(valueEdit_, "silver");
    }
    shownIndex_ = zone->MBIndex;
    nameLabel_->setText(p.Name);
    planLabel_->setText(p.PlanLabel);
    planAddrLabel_->setText(p.PlanAddress > 0 ? QString::number(p.PlanAddress) : QStringLiteral("-"));
    planEdit_->setText(p.PlanRaw);
    planCombo_->clear();
    for (const auto &[text, v] : p.PlanChoices)
        planCombo_->addItem(text, v);
    planCombo_->setCurrentIndex(p.PlanSelected);
    planComboRead_ = p.PlanSelected;
    planCombo_->setVisible(p.PlanListVisible);
    valueLabel_->setText(p.ValueLabel);
    valueAddrLabel_->setText(p.ValueAddress > 0 ? QString::number(p.ValueAddress) : QStringLiteral("-"));
    valueEdit_->setText(p.ValueRaw);
    valueTextLabel_->setText(p.ValueText);
    readBtn_->setEnabled(true);
}

void TGwZonePage::ReadState()
{
    writeBtn_->hide();
    if (shownIndex_ < 0 || pending_ != TPending::None)
        return;
    if (model_.StartZoneStateRead(shownIndex_))
        pending_ = TPending::Read;
    else
        GwColourEdit(planEdit_, "red");
}

void TGwZonePage::PlanValueChosen(int index)
{
    if (index < 0 || index == planComboRead_)
        return;
    planEdit_->setText(Hex4(planCombo_->itemData(index).toUInt()));
    GwColourEdit(planEdit_, "yellow");
    writeBtn_->show();
}

void TGwZonePage::WritePlanValue()
{
    writeBtn_->hide();
    const int i = planCombo_->currentIndex();
    if (shownIndex_ < 0 || i < 0 || pending_ != TPending::None)
        return;
    if (model_.StartZonePlanWrite(shownIndex_, uint16_t(planCombo_->itemData(i).toUInt())))
        pending_ = TPending::Write;
    else
        GwColourEdit(planEdit_, "red");
}

void TGwZonePage::Finished()
{
    if (pending_ == TPending::None)
        return;
    const bool wrote = pending_ == TPending::Write;
    pending_ = TPending::None;
    ShowPanel(true);
    if (wrote && model_.ZonePlanWrite != 1) {
        GwColourEdit(planEdit_, "red");
        return;
    }
    // The override list is offered once the plan's current value is known.
    if (model_.ZonePlanRead == 1) {
        planCombo_->show();
        planCombo_->setEnabled(true);
        GwColourEdit(planEdit_, "lime");
    } else if (model_.ZonePlanRead == 2) {
        planCombo_->setEnabled(false);
        GwColourEdit(planEdit_, "red");
    }
    if (model_.ZoneValueRead == 1)
        GwColourEdit(valueEdit_, "lime");
    else if (model_.ZoneValueRead == 2)
        GwColourEdit(valueEdit_, "red");
}

bool TGwZonePage::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == view_ && event->type() == QEvent::KeyPress) {
        if (const auto step = GwCellListStep(static_cast<QKeyEvent *>(event))) {
            CellAction(*step);
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}
