/*
 * Keeps one object type's data group a mirror of the model's TGwDataPanel. The constructor cuts
 * the common form down to the parts the type needs, adds its state rows and connects the controls;
 * pointers to parts the type lacks stay null, and Refresh tests them before use. User input goes
 * to the panel's methods and is not kept here. Refresh then copies the panel's texts, colours and
 * enable flags into the widgets whenever the panel or the window model signals a change. The
 * grid's current row takes the same way, through ShowCurrentRow into the panel.
 */
#include "devices/gateways/ip/ui/GwDataPanelView.h"

#include "base/LanguageTexts.h"
#include "devices/gateways/ip/GwDataPanels.h"
#include "devices/gateways/ip/PCBSetupModel.h"
#include "ui_GwDataPanelView.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSlider>
#include <QTableView>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

// The prefix goes into the object names of the panel's widgets, so a changed string renames them.
// A type without a case of its own gets the received-data names.
QString PrefixOf(int32_t t)
{
    switch (GwObjType(t)) {
    case GwObjType::Relay:
        return QStringLiteral("Relay");
    case GwObjType::Roll:
        return QStringLiteral("Roll");
    case GwObjType::Dimm:
        return QStringLiteral("Dimm");
    case GwObjType::Button:
        return QStringLiteral("Button");
    case GwObjType::Contact:
        return QStringLiteral("Contact");
    case GwObjType::Percent:
        return QStringLiteral("Percent");
    case GwObjType::AnalogValue:
        return QStringLiteral("AV");
    default:
        return QStringLiteral("RData");
    }
}

// Window ends in an empty sheet, and that is needed: ShowEdit sets it over the old one, which
// takes an earlier colour off again.
QString Style(TGwEditColour c)
{
    switch (c) {
    case TGwEditColour::Silver:
        return QStringLiteral("QLineEdit { background: silver; }");
    case TGwEditColour::Changed:
        return QStringLiteral("QLineEdit { background: yellow; }");
    case TGwEditColour::Good:
        return QStringLiteral("QLineEdit { background: lime; }");
    case TGwEditColour::Failed:
        return QStringLiteral("QLineEdit { background: red; }");
    case TGwEditColour::Window:
        break;
    }
    return QString();
}

void ShowEdit(QLineEdit *e, const QString &text, TGwEditColour c)
{
    // setText moves the cursor to the end and drops the selection. With the test, a Refresh that
    // arrives while the user types leaves the cursor alone as long as the panel holds the same
    // text.
    if (e->text() != text)
        e->setText(text);
    const QString s = Style(c);
    // A new style sheet makes Qt style the widget again, so an equal one is not set.
    if (e->styleSheet() != s)
        e->setStyleSheet(s);
    // Keeps the colour as a number too, readable without parsing the style sheet.
    e->setProperty("colour", int(c));
}

// Removes a part of the form this type does not show: its layout with the controls in it.
void DropPart(QLayout *from, QLayout *part)
{
    // removeItem detaches the layout but does not free it; the delete at the end does.
    from->removeItem(part);
    while (QLayoutItem *item = part->takeAt(0)) {
        // A nested layout is its own layout item. The inner call deletes it, so this round must
        // skip the delete of item, which would free it twice. The inner removeItem finds nothing,
        // as takeAt has already detached it.
        if (QLayout *inner = item->layout()) {
            DropPart(part, inner);
            continue;
        }
        // For a spacer widget() is null and this delete does nothing.
        delete item->widget();
        delete item;
    }
    delete part;
}

} // namespace

// Model and panel are held by reference and the grid by pointer, so all three must outlive the
// view. The grid needs its item model before this runs: the connections go to the model and
// selection model it has now, and a later setModel would leave them on the old ones.
TGwDataPanelView::TGwDataPanelView(TPCBSetupModel &model, int32_t gwType, QTableView *grid, QWidget *parent)
    : QGroupBox(parent), model_(model), panel_(model.DataPanel(gwType)), type_(gwType), grid_(grid),
      prefix_(PrefixOf(gwType)), ui_(std::make_unique<Ui::TGwDataPanelView>())
{
    ui_->setupUi(this);
    // The form names the controls every type has without the type: "IDLabel" becomes
    // "RelayIDLabel", "RollIDLabel", ...
    for (QWidget *w :
         std::initializer_list<QWidget *>{this, ui_->DeviceLabel, ui_->IDLabel, ui_->CommStateRow, ui_->CommAddrLabel,
                                          ui_->CommStateEdit, ui_->ValueLabel, ui_->ReadDataButton})
        w->setObjectName(prefix_ + w->objectName());
    setTitle(LngText(QStringLiteral("TRIP/Config/ModbusSheet/ModbusData")));
    // Fills the widget pointers that Refresh uses without a test, so it has to come before the
    // connections and the first ShowCurrentRow.
    Build();
    connect(&panel_, &TGwDataPanel::changed, this, &TGwDataPanelView::Refresh);
    connect(&model_, &TPCBSetupModel::changed, this, &TGwDataPanelView::Refresh);
    // A model reset clears the selection without a currentRowChanged, so this connection alone
    // would miss it; the next one covers that case.
    connect(grid_->selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this] { ShowCurrentRow(); });
    // The rows are filled again after a read or an address change: the row shows again.
    connect(grid_->model(), &QAbstractItemModel::modelReset, this, [this] { ShowCurrentRow(); });
    ShowCurrentRow();
}

// Defined here because the header only declares Ui::TGwDataPanelView, and unique_ptr needs the
// complete type to delete it.
TGwDataPanelView::~TGwDataPanelView() = default;

void TGwDataPanelView::Build()
{
    device_ = ui_->DeviceLabel;
    id_ = ui_->IDLabel;
    commAddr_ = ui_->CommAddrLabel;
    comm_ = ui_->CommStateEdit;
    // The state rows stand under the communication state row, laid as it is, so their edits line
    // up; the Tab key goes through them before the parts below.
    const bool dimm = type_ == int32_t(GwObjType::Dimm);
    // At most four, the size of the row arrays. The rows go into StateGrid from grid row 1 on, so
    // a contact's two words land in rows 1 and 2 and row 0 is left to the communication state.
    const int rows = type_ == int32_t(GwObjType::RData)            ? 0
                     : (type_ == int32_t(GwObjType::Roll) || dimm) ? 4
                     : type_ == int32_t(GwObjType::Contact)        ? 2
                                                                   : 1;
    // Holds the last widget of the Tab chain so far. A writable dimmer gives edit 1, button 1, bar
    // 1, edit 2 and so on; a missing button or bar is null and the chain passes over it.
    QWidget *tab = comm_;
    for (int k = 0; k < rows; ++k) {
        ui_->StateGrid->addWidget(BuildStateRow(k), 1 + k, 0, 1, 3);
        for (QWidget *w : {static_cast<QWidget *>(edits_[k]), static_cast<QWidget *>(writes_[k]),
                           static_cast<QWidget *>(dimm ? bars_[k] : nullptr)})
            if (w) {
                QWidget::setTabOrder(tab, w);
                tab = w;
            }
    }
    TypeParts();
    read_ = ui_->ReadDataButton;
    read_->setText(LngText(QStringLiteral("TRIP/Config/ModbusSheet/ModbusTCPRead")));
    connect(read_, &QPushButton::clicked, this, [this] { panel_.StartRead(); });
}

// One state word: its address and edit, a write button where the type writes it, and a dimmer
// channel's level bar (a dimmer's rows are framed groups).
QWidget *TGwDataPanelView::BuildStateRow(int k)
{
    const QString p = prefix_;
    const QString n = QString::number(k + 1);
    const bool writable = panel_.Writable();
    const bool dimm = type_ == int32_t(GwObjType::Dimm);
    QWidget *row = dimm ? static_cast<QWidget *>(new QGroupBox(this)) : new QWidget(this);
    row->setObjectName(p + (dimm ? QStringLiteral("Group") : QStringLiteral("StateRow")) + n);
    auto *rl = new QGridLayout(row);
    rl->setContentsMargins(dimm ? 6 : 0, dimm ? 6 : 0, dimm ? 6 : 0, dimm ? 6 : 0);
    addr_[k] = new QLabel(row);
    addr_[k]->setObjectName(p + QStringLiteral("StateAddrLabel") + n);
    addr_[k]->setMinimumWidth(40);
    edits_[k] = new QLineEdit(row);
    edits_[k]->setObjectName(p + QStringLiteral("StateEdit") + n);
    edits_[k]->setReadOnly(!writable);
    edits_[k]->setMaximumWidth(comm_->maximumWidth());
    rl->addWidget(addr_[k], 0, 0);
    rl->addWidget(edits_[k], 0, 1);
    // The unused fourth column takes the spare width, so address, edit and button stay at the
    // left.
    rl->setColumnStretch(3, 1);
    // A type that cannot write gets no button and no edit connection; writes_[k] then stays null.
    if (writable && (type_ != int32_t(GwObjType::Relay) || k == 0)) {
        writes_[k] = new QPushButton(LngText(QStringLiteral("TRIP/Config/ModbusSheet/ModbusTCPWrite")), row);
        // A relay's button has no number in its name, while for the others k = 1 gives a name
        // ending in 2.
        writes_[k]->setObjectName(p + QStringLiteral("WriteDataButton") +
                                  (type_ == int32_t(GwObjType::Relay) ? QString() : n));
        rl->addWidget(writes_[k], 0, 2);
        connect(writes_[k], &QPushButton::clicked, this, [this, k] { panel_.StartWrite(k); });
        // textEdited comes from typing and not from setText, so Refresh filling the edit is not
        // taken for user input.
        connect(edits_[k], &QLineEdit::textEdited, this, [this, k](const QString &t) { panel_.EditChanged(k, t); });
    }
    if (dimm) {
        bars_[k] = new QSlider(Qt::Horizontal, row);
        bars_[k]->setObjectName(QStringLiteral("Dimm") + n + QStringLiteral("StateBar"));
        bars_[k]->setRange(0, 200);
        barLabels_[k] = new QLabel(row);
        barLabels_[k]->setObjectName(QStringLiteral("Dimm") + n + QStringLiteral("ValueLabel"));
        barLabels_[k]->setMinimumWidth(40);
        rl->addWidget(bars_[k], 1, 0, 1, 2);
        rl->addWidget(barLabels_[k], 1, 2);
        connect(bars_[k], &QSlider::valueChanged, this, [this, k](int v) { panel_.SetDimmLevel(k, v); });
    }
    rows_[k] = row;
    return row;
}

// What only some types show below the state rows: a roller's bars, a relay's eight outputs, a
// source's value, the received data words. The form has them all; the others go.
void TGwDataPanelView::TypeParts()
{
    QVBoxLayout *l = ui_->DataLayout;
    if (type_ == int32_t(GwObjType::Roll)) {
        // Position and inclination of the first channel, in half percent (the top is 100 %).
        bars_[0] = ui_->RollPosBar;
        // The roller uses the same arrays as the dimmer, so one loop in Refresh serves both. It
        // fills two of the four slots although it has four state rows, which is why bars and rows
        // are tested separately there.
        bars_[1] = ui_->RollInclBar;
        barLabels_[0] = ui_->RollPosLabel;
        barLabels_[1] = ui_->RollInclLabel;
        // Moving either bar hands over both values, as SetRollBars takes position and inclination
        // together.
        for (int k = 0; k < 2; ++k)
            connect(bars_[k], &QSlider::valueChanged, this,
                    [this] { panel_.SetRollBars(bars_[0]->value(), bars_[1]->value()); });
    } else {
        DropPart(l, ui_->RollBarsLayout);
    }
    if (type_ == int32_t(GwObjType::Relay)) {
        // Index k is also the bit in the panel's Boxes, so the order must stay:
        // RelayStateCheckBox3 is bit 2.
        const std::array<QCheckBox *, 8> boxes = {
            ui_->RelayStateCheckBox1, ui_->RelayStateCheckBox2, ui_->RelayStateCheckBox3, ui_->RelayStateCheckBox4,
            ui_->RelayStateCheckBox5, ui_->RelayStateCheckBox6, ui_->RelayStateCheckBox7, ui_->RelayStateCheckBox8};
        for (int k = 0; k < 8; ++k) {
            boxes_[k] = boxes[size_t(k)];
            // clicked is not emitted by setChecked, so Refresh can tick the boxes without blocking
            // signals.
            connect(boxes_[k], &QCheckBox::clicked, this, [this, k](bool on) { panel_.SetRelayBox(k, on); });
        }
    } else {
        DropPart(l, ui_->RelayStateGrid);
    }
    if (type_ == int32_t(GwObjType::Contact) || type_ == int32_t(GwObjType::Percent) ||
        type_ == int32_t(GwObjType::AnalogValue))
        value_ = ui_->ValueLabel;
    else
        delete ui_->ValueLabel;
    if (type_ == int32_t(GwObjType::RData)) {
        // The received words fill the panel's height; the others stand at its top.
        dataGrid_ = ui_->RDataStateGrid;
        for (int c = 0; c < 2; ++c)
            dataGrid_->setColumnWidth(c, 60);
        // The spacer is not a QObject, so the layout would not notice its deletion and would keep
        // a dangling pointer; it has to be taken out first.
        l->removeItem(ui_->DataEndSpacer);
        delete ui_->DataEndSpacer;
    } else {
        delete ui_->RDataStateGrid;
    }
}

// The panel counts rows from 1 and takes 0 for no row: the grid's first row goes over as 1, an
// invalid index as 0.
void TGwDataPanelView::ShowCurrentRow()
{
    const QModelIndex cur = grid_->currentIndex();
    panel_.ShowRow(cur.isValid() ? cur.row() + 1 : 0);
}

void TGwDataPanelView::Refresh()
{
    const TGwDataPanel &p = panel_;
    // Read and write buttons need this as well as the panel's own flags, so they go grey while the
    // model is busy. Edits, bars and boxes follow ControlsEnabled alone.
    const bool idle = !model_.Busy() && model_.ButtonsEnabled;
    device_->setText(p.DeviceText);
    id_->setText(p.IdText);
    commAddr_->setText(p.CommAddrText);
    ShowEdit(comm_, p.CommEdit, p.CommColour);
    for (int k = 0; k < 4; ++k) {
        if (!rows_[k])
            continue;
        rows_[k]->setVisible(p.EditVisible[k]);
        addr_[k]->setText(p.AddrText[k]);
        ShowEdit(edits_[k], p.Edits[k], p.Colours[k]);
        edits_[k]->setEnabled(p.ControlsEnabled);
        if (writes_[k])
            writes_[k]->setEnabled(p.WriteEnabled[k] && idle);
        // BuildStateRow makes a QGroupBox for dimmers alone, so the cast holds only under this
        // type test.
        if (type_ == int32_t(GwObjType::Dimm))
            static_cast<QGroupBox *>(rows_[k])->setTitle(p.GroupTitles[k]);
    }
    for (int k = 0; k < 4; ++k) {
        if (!bars_[k])
            continue;
        // setValue emits valueChanged, which is connected to the panel's setters. Without the
        // blocker, showing a level would send it back as a user's change.
        const QSignalBlocker block(bars_[k]);
        bars_[k]->setValue(p.Bars[k]);
        bars_[k]->setEnabled(p.ControlsEnabled);
        barLabels_[k]->setText(TGwDataPanel::BarText(p.Bars[k]));
    }
    for (int k = 0; k < 8; ++k) {
        if (!boxes_[k])
            continue;
        boxes_[k]->setText(p.BoxCaptions[k]);
        // Boxes = 5 is binary 101 and ticks boxes 0 and 2.
        boxes_[k]->setChecked((p.Boxes >> k) & 1);
        boxes_[k]->setEnabled(p.ControlsEnabled);
    }
    if (value_)
        value_->setText(p.ValueText);
    if (dataGrid_) {
        dataGrid_->setRowCount(int(p.DataRows.size()));
        for (int r = 0; r < int(p.DataRows.size()); ++r)
            for (int c = 0; c < 3; ++c) {
                // Rows added by setRowCount have no items yet, so item() gives null the first
                // time. Existing items are reused, and an unchanged text is not set again.
                QTableWidgetItem *it = dataGrid_->item(r, c);
                if (!it)
                    dataGrid_->setItem(r, c, it = new QTableWidgetItem);
                if (it->text() != p.DataRows[size_t(r)][size_t(c)])
                    it->setText(p.DataRows[size_t(r)][size_t(c)]);
            }
    }
    read_->setEnabled(p.ReadEnabled && idle);
}
