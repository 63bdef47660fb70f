/*
 * Shows one object type's grid and lets its address column be changed through a list laid over the
 * cell. A double click or a key leads to ShowCellCombo, which fills the list for the current row
 * and keeps that row in comboRow_; the user's choice then comes to ComboChosen, which writes the
 * address to that row, marks the model changed and emits edited(). The model's grid counts rows
 * from 1 and the Qt views from 0, so each crossing between them adds or takes away one.
 */
#include "devices/gateways/ip/ui/GwGridPage.h"

#include "base/LanguageTexts.h"
#include "devices/gateways/ip/PCBSetupModel.h"
#include "devices/gateways/ip/ui/GwDataPanelView.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QTableView>
#include <QVBoxLayout>

// The list is a child of the view's viewport, so view_ must stay declared before combo_ in the
// class: members are built in the order of their declaration.
TGwGridPage::TGwGridPage(TPCBSetupModel &model, int32_t gwType, const QString &gridName, QWidget *parent)
    : QWidget(parent), model_(model), type_(gwType), caption_(new QLabel(this)), view_(new QTableView(this)),
      gridModel_(new TGwGridModel(model.Grids.Grid(gwType), this)), combo_(new QComboBox(view_->viewport()))
{
    auto *l = new QVBoxLayout(this);
    l->addWidget(caption_);
    auto *h = new QHBoxLayout;
    h->addWidget(view_, 1);
    l->addLayout(h, 1);
    caption_->setObjectName(gridName + QStringLiteral("Caption"));
    view_->setObjectName(gridName);
    view_->setModel(gridModel_);
    view_->setSelectionBehavior(QAbstractItemView::SelectItems);
    view_->setSelectionMode(QAbstractItemView::SingleSelection);
    view_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view_->verticalHeader()->hide();
    view_->horizontalHeader()->setStretchLastSection(false);
    // Widths can be set only after setModel: before it the header has no columns and would ignore
    // them.
    view_->setColumnWidth(0, 30);
    view_->setColumnWidth(1, 300);
    view_->setColumnWidth(2, 80);
    view_->setContextMenuPolicy(Qt::CustomContextMenu);
    view_->installEventFilter(this);
    combo_->setObjectName(QStringLiteral("ModbusCombo"));
    combo_->hide();
    connect(view_, &QTableView::doubleClicked, this, [this](const QModelIndex &i) {
        if (i.column() == 2)
            ShowCellCombo(0, true);
    });
    connect(view_, &QWidget::customContextMenuRequested, this, &TGwGridPage::CopyMenu);
    // activated comes only from a choice by the user, so the setCurrentIndex in ShowCellCombo does
    // not write an address.
    connect(combo_, qOverload<int>(&QComboBox::activated), this, &TGwGridPage::ComboChosen);
    // The live data of the chosen row's slot beside the grid.
    panel_ = new TGwDataPanelView(model_, type_, view_, this);
    h->addWidget(panel_);
}

void TGwGridPage::ShowCellCombo(int step, bool dropDown)
{
    const QModelIndex cur = view_->currentIndex();
    const int row = cur.isValid() ? cur.row() + 1 : 0;
    const TGwObjectGrid &g = model_.Grids.Grid(type_);
    if (row < 1 || row > g.RowCount())
        return;
    const TGwGridRow &r = g.Row(row);
    // A row with an empty Cells[1] and neither Element nor Channel gets no list, and comboRow_
    // keeps its old value.
    if (r.Cells[1].isEmpty() && !r.Element && !r.Channel)
        return;
    comboRow_ = row;
    combo_->clear();
    for (const auto &[text, cfg] : model_.Grids.SlotChoices(model_.Map, type_, row))
        combo_->addItem(text, cfg);
    // A text that is not in the list gives -1. A step that would leave the list is dropped: with
    // five items, +1 from item 4 stays at 4 and -1 from item 0 stays at 0. A step forward never
    // lands on item 0: from -1 the sum is 0, which max lifts to 1.
    int c = combo_->findText(r.Cells[2].trimmed());
    if (step > 0 && c + step < combo_->count())
        c = std::max(c + step, 1);
    else if (step < 0 && c + step >= 0)
        c += step;
    combo_->setCurrentIndex(c);
    const QRect rect = view_->visualRect(gridModel_->index(row - 1, 2));
    // visualRect answers in viewport coordinates, which are also those of the list's parent. A
    // column of about 80 pixels still gets a list 90 wide.
    combo_->setGeometry(rect.left() + 1, rect.top() + 1, std::max(rect.width(), 90), rect.height() + 1);
    combo_->show();
    combo_->setFocus();
    if (dropDown)
        combo_->showPopup();
}

void TGwGridPage::ComboChosen(int index)
{
    // The focus returns to the grid before any check, so its keys reach the event filter again
    // even when nothing is written.
    combo_->hide();
    view_->setFocus();
    if (index < 0 || comboRow_ < 1)
        return;
    // Item data 0 stores address 0 whatever the item's text says; for other items the text itself
    // is the address, so "12" stores 12.
    const int32_t cfg = combo_->itemData(index).toInt();
    model_.Grids.Grid(type_).SetAddress(comboRow_, cfg == 0 ? 0 : combo_->itemText(index).toInt());
    view_->setCurrentIndex(gridModel_->index(comboRow_ - 1, 2));
    model_.ShowChangedMark(1);
    // Emitted last, so that a directly connected slot already finds the new address in the grid.
    emit edited();
}

bool TGwGridPage::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == view_ && event->type() == QEvent::KeyPress) {
        auto *k = static_cast<QKeyEvent *>(event);
        const QModelIndex cur = view_->currentIndex();
        switch (k->key()) {
        case Qt::Key_F2:
        case Qt::Key_F4:
        case Qt::Key_Insert:
            ShowCellCombo(0, true);
            return true;
        case Qt::Key_Plus:
            ShowCellCombo(+1, true);
            return true;
        case Qt::Key_Minus:
            ShowCellCombo(-1, true);
            return true;
        // Shift+Enter goes one row down and Ctrl+Enter one column right. Plain Enter, or a move
        // past the last row or column, is left to the view.
        case Qt::Key_Return:
        case Qt::Key_Enter:
            if (cur.isValid() && (k->modifiers() & Qt::ShiftModifier) && cur.row() + 1 < gridModel_->rowCount()) {
                view_->setCurrentIndex(gridModel_->index(cur.row() + 1, cur.column()));
                return true;
            }
            if (cur.isValid() && (k->modifiers() & Qt::ControlModifier) &&
                cur.column() + 1 < gridModel_->columnCount()) {
                view_->setCurrentIndex(gridModel_->index(cur.row(), cur.column() + 1));
                return true;
            }
            break;
        default:
            break;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void TGwGridPage::CopyMenu(const QPoint &pos)
{
    const QModelIndex at = view_->indexAt(pos);
    if (!at.isValid() || at.column() < 1)
        return; // a right click on the row numbers does not move the cell cursor
    view_->setCurrentIndex(at);
    const int row = at.row() + 1;
    const uint32_t id = model_.Grids.RowID(type_, row);
    const uint32_t code = model_.Grids.Grid(type_).Row(row).SubCode;
    const QString suffix = QStringLiteral(" ( ") + LngText(QStringLiteral("TRIP/Config/ModbusSheet/CopyToClipboard")) +
                           QStringLiteral(" )");
    // The padding only fills up and never cuts: ID 0x1A2B becomes #001A2B, and code 0x3F becomes
    // #003F.
    const QString hexID = QStringLiteral("#") + QString::number(id, 16).toUpper().rightJustified(6, u'0');
    const QString hexCode = QStringLiteral("#") + QString::number(code, 16).toUpper().rightJustified(4, u'0');
    QMenu menu(this);
    menu.setObjectName(QStringLiteral("GridExportIDPopupMenu"));
    QAction *a1 = menu.addAction(QString::number(row) + QStringLiteral(": ID ") + hexID + suffix);
    a1->setObjectName(QStringLiteral("GridExportIDPopup"));
    a1->setEnabled(id > 0);
    QAction *a2 = menu.addAction(QString::number(row) + QStringLiteral(": ID ") + QString::number(id) + suffix);
    a2->setObjectName(QStringLiteral("GridExportIDdecPopup"));
    a2->setEnabled(id > 0);
    QAction *a3 = menu.addAction(QString::number(row) + QStringLiteral(": CODE ") + hexCode + suffix);
    a3->setObjectName(QStringLiteral("GridExportCODEPopup"));
    a3->setVisible(code > 0);
    // exec waits until the menu closes and returns null when it is dismissed; null matches none of
    // the three actions, so the clipboard stays as it was.
    QAction *chosen = menu.exec(view_->viewport()->mapToGlobal(pos));
    if (chosen == a1)
        QApplication::clipboard()->setText(hexID);
    else if (chosen == a2)
        QApplication::clipboard()->setText(QString::number(id));
    else if (chosen == a3)
        QApplication::clipboard()->setText(hexCode);
}
