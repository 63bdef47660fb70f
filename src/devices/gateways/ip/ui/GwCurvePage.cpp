#include "devices/gateways/ip/ui/GwCurvePage.h"

#include "base/LanguageTexts.h"
#include "devconfig/ui/CurveEditForm.h"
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
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

TGwCurvePage::TGwCurvePage(TPCBSetupModel &model, QWidget *parent)
    : QWidget(parent), model_(model), caption_(new QLabel(this)), view_(new QTableView(this)),
      gridModel_(new TGwCurveGridModel(model.Grids.OtherRows().First, model.Map, this)),
      combo_(new QComboBox(view_->viewport())), group_(new QGroupBox(this)), deviceLabel_(new QLabel(group_)),
      idLabel_(new QLabel(group_)), inLabel_(new QLabel(group_)), inAddrLabel_(new QLabel(group_)),
      inEdit_(new QLineEdit(group_)), outLabel_(new QLabel(group_)), outAddrLabel_(new QLabel(group_)),
      outEdit_(new QLineEdit(group_)), unitLabel_(new QLabel(group_)), readBtn_(new QPushButton(group_))
{
    setObjectName(QStringLiteral("tsModbusCurve"));
    EditorRunner = [](TTRVZCurveEditForm &f) { return f.exec(); };
    auto *l = new QVBoxLayout(this);
    l->addWidget(caption_);
    l->addWidget(view_, 1);
    l->addWidget(group_);
    caption_->setObjectName(QStringLiteral("CurveCaption"));
    caption_->setText(LngTextDef(QStringLiteral("TRIP/Config/ModbusSheet/CurvesTitle"), QStringLiteral("Curves")));
    view_->setObjectName(QStringLiteral("CurveStringGrid"));
    view_->setModel(gridModel_);
    view_->setSelectionMode(QAbstractItemView::SingleSelection);
    view_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view_->verticalHeader()->hide();
    view_->installEventFilter(this);
    combo_->setObjectName(QStringLiteral("ModbusCombo"));
    combo_->hide();

    group_->setObjectName(QStringLiteral("CurveDataGroup"));
    group_->setTitle(LngText(QStringLiteral("TRIP/Config/ModbusSheet/ModbusData")));
    deviceLabel_->setObjectName(QStringLiteral("CurveDeviceLabel"));
    idLabel_->setObjectName(QStringLiteral("CurveIDLabel"));
    inLabel_->setObjectName(QStringLiteral("CurveInLabel"));
    inAddrLabel_->setObjectName(QStringLiteral("CurveInAddrLabel"));
    inEdit_->setObjectName(QStringLiteral("CurveInEdit"));
    inEdit_->setReadOnly(true);
    inEdit_->setMaximumWidth(80);
    outLabel_->setObjectName(QStringLiteral("CurveOutLabel"));
    outAddrLabel_->setObjectName(QStringLiteral("CurveOutAddrLabel"));
    outEdit_->setObjectName(QStringLiteral("CurveOutEdit"));
    outEdit_->setReadOnly(true);
    outEdit_->setMaximumWidth(80);
    unitLabel_->setObjectName(QStringLiteral("CurveUnitLabel"));
    readBtn_->setObjectName(QStringLiteral("CurveReadDataBtn"));
    readBtn_->setText(LngText(QStringLiteral("TRIP/Config/ModbusSheet/ModbusTCPRead")));
    auto *g = new QVBoxLayout(group_);
    auto *top = new QHBoxLayout;
    top->addWidget(deviceLabel_);
    top->addWidget(idLabel_);
    top->addStretch(1);
    top->addWidget(readBtn_);
    auto *values = new QHBoxLayout;
    values->addWidget(inLabel_);
    values->addWidget(inAddrLabel_);
    values->addWidget(inEdit_);
    values->addSpacing(16);
    values->addWidget(outLabel_);
    values->addWidget(outAddrLabel_);
    values->addWidget(outEdit_);
    values->addSpacing(16);
    values->addWidget(unitLabel_);
    values->addStretch(1);
    g->addLayout(top);
    g->addLayout(values);

    connect(view_, &QTableView::doubleClicked, this, [this] { CellAction(0); });
    connect(view_->selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this] { ShowPanel(false); });
    connect(combo_, qOverload<int>(&QComboBox::activated), this, &TGwCurvePage::InputChosen);
    connect(readBtn_, &QPushButton::clicked, this, &TGwCurvePage::ReadState);
    connect(&model_, &TPCBSetupModel::sequenceFinished, this, [this](int) {
        if (!readPending_)
            return;
        readPending_ = false;
        ShowPanel(true);
        if (model_.CurveStateRead != 1) {
            GwColourEdit(inEdit_, "red");
            return;
        }
        const int32_t a = inAddrLabel_->text().toInt();
        if (a > 0)
            unitLabel_->setText(CurveLiveText(model_.ModbusTemp[a], model_.ModbusTemp[a + 1]));
        for (QLabel *label : {deviceLabel_, idLabel_, inLabel_, inAddrLabel_, outLabel_, outAddrLabel_, unitLabel_})
            label->setEnabled(true);
        GwColourEdit(inEdit_, "lime");
    });
    Refresh();
}

void TGwCurvePage::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    Refresh();
}

void TGwCurvePage::Refresh()
{
    gridModel_->Update();
    if (gridModel_->LastWrites() > 0)
        view_->resizeColumnsToContents();
    ShowPanel(false);
}

void TGwCurvePage::CellAction(int step)
{
    const QModelIndex cur = view_->currentIndex();
    if (!cur.isValid() || !gridModel_->CurveAt(cur.row() + 1))
        return;
    const int row = cur.row() + 1;
    if (cur.column() == GwCurveCol::Input) {
        const TTRIPElement *curve = gridModel_->CurveAt(row);
        comboRow_ = row;
        combo_->clear();
        for (const auto &[text, v] : CurveInputChoices(model_.Map))
            combo_->addItem(text, v);
        int c = combo_->findData(int(CurveInput(model_.Grids.OtherRows().First, curve->MBIndex)));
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
    if (cur.column() >= GwCurveCol::FirstPoint)
        EditCurveRow(row);
}

void TGwCurvePage::InputChosen(int index)
{
    combo_->hide();
    view_->setFocus();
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
    const QModelIndex cur = view_->currentIndex();
    const TTRIPElement *curve = gridModel_->CurveAt(cur.isValid() ? cur.row() + 1 : 1);
    const TCurvePanel p = CurveRowToPanel(curve, model_.Map, model_.ModbusTemp);
    inLabel_->setText(LngText(QStringLiteral("Regli/Config/CurveEditor/GraphX")));
    outLabel_->setText(LngText(QStringLiteral("Regli/Config/CurveEditor/GraphY")));
    if (!p.HasRow) {
        for (QLabel *label : {deviceLabel_, idLabel_, inAddrLabel_, outAddrLabel_, unitLabel_})
            label->setText(QStringLiteral("?"));
        inEdit_->setText(p.InRaw);
        outEdit_->setText(p.OutRaw);
        group_->setEnabled(false);
        shownIndex_ = -1;
        return;
    }
    group_->setEnabled(true);
    if (curve->MBIndex != shownIndex_ || force) {
        GwColourEdit(inEdit_, "silver");
        unitLabel_->clear();
    }
    shownIndex_ = curve->MBIndex;
    deviceLabel_->setText(p.Name);
    idLabel_->setText(p.IDText);
    inAddrLabel_->setText(p.Address > 0 ? QString::number(p.Address) : QStringLiteral("-"));
    outAddrLabel_->setText(p.Address > 0 ? QString::number(p.Address + 1) : QStringLiteral("-"));
    inEdit_->setText(p.InRaw);
    outEdit_->setText(p.OutRaw);
    readBtn_->setEnabled(p.Address > 0);
}

void TGwCurvePage::ReadState()
{
    if (shownIndex_ < 0 || readPending_)
        return;
    readPending_ = model_.StartCurveStateRead(shownIndex_);
    if (!readPending_)
        GwColourEdit(inEdit_, "red");
}

bool TGwCurvePage::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == view_ && event->type() == QEvent::KeyPress) {
        if (const auto step = GwCellListStep(static_cast<QKeyEvent *>(event))) {
            CellAction(*step);
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}
