/*
 * Edits the chosen row of the model's keyboard grid and builds a register word from five check
 * boxes for sending to the gateway. A move in the grid, a refill of the grid, an added and a
 * deleted channel all end in SelectRow, which sets row_ (counted from 1, 0 for none) and fills the
 * controls. While filling_ is set, the handlers of the grid and the controls take changes as the
 * panel's own and do nothing.
 */
#include "devices/gateways/ip/ui/GwKbdPanel.h"

#include "base/LanguageTexts.h"
#include "devices/gateways/ip/PCBSetupModel.h"
#include "devices/gateways/ip/ui/GwExportPage.h"
#include "ui_GwKbdPanel.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>

namespace {

QString KB(const char *key) { return LngText(QStringLiteral("TRIP/Config/KBSheet/") + QString::fromLatin1(key)); }
// Keeps the low 16 bits only: 10 gives 000A and 0x12345 gives 2345.
QString Hex4(int32_t v) { return QString::number(v & 0xFFFF, 16).toUpper().rightJustified(4, u'0'); }

} // namespace

TGwKbdPanel::TGwKbdPanel(TPCBSetupModel &model, QTableView *grid, QWidget *parent)
    : QWidget(parent), model_(model), grid_(grid), ui_(std::make_unique<Ui::TGwKbdPanel>())
{
    ui_->setupUi(this);
    group_ = ui_->SubChGroup;
    desc_ = ui_->SubChPopisEdit;
    kind_ = ui_->SubChTypeCombo;
    add_ = ui_->SubChAddButton;
    del_ = ui_->SubChDelButton;
    apply_ = ui_->SubChApplyButton;
    regGroup_ = ui_->EkbdChMDGroup;
    regLabel_ = ui_->EkbdChMDReg1Label;
    // The boxes stand as the buttons of a keyboard: 8 4 2 1 from the left (the form's order).
    boxes_[0] = ui_->EkbdChMDBox1;
    boxes_[1] = ui_->EkbdChMDBox2;
    boxes_[2] = ui_->EkbdChMDBox4;
    boxes_[3] = ui_->EkbdChMDBox8;
    boxes_[4] = ui_->EkbdChMDInitBox;
    word_ = ui_->EkbdChMDReg1Edit;
    write_ = ui_->EkbdChMDWriteButton;
    Captions();
    for (QCheckBox *b : boxes_)
        connect(b, &QCheckBox::toggled, this, [this] { BoxesChanged(); });
    group_->hide();
    regGroup_->hide();
    // textEdited and, below, activated are raised by the user only, not by the setText and
    // setCurrentIndex calls in SelectRow.
    connect(desc_, &QLineEdit::textEdited, this, [this](const QString &t) {
        if (!filling_)
            model_.Kbd.SetDescription(row_, t);
    });
    connect(kind_, &QComboBox::activated, this, [this](int i) {
        if (!filling_)
            model_.Kbd.SetKindItem(row_, i);
    });
    connect(add_, &QPushButton::clicked, this, [this] { AddClick(); });
    connect(del_, &QPushButton::clicked, this, [this] { DeleteClick(); });
    connect(apply_, &QPushButton::clicked, this, [this] { model_.Kbd.ApplyToChannel(model_.KeyboardObject()); });
    connect(write_, &QPushButton::clicked, this, [this] { WriteClick(); });
    // The grid must have its model before this panel is built: setModel gives a view a new
    // selection model, and these two connections would stay with the old objects.
    connect(grid_->selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this](const QModelIndex &cur) {
        if (!filling_)
            SelectRow(cur.isValid() ? cur.row() + 1 : 0);
    });
    // The grid is filled again after every change: the chosen row stays chosen.
    connect(grid_->model(), &QAbstractItemModel::modelReset, this, [this] {
        // The flag keeps setCurrentIndex from calling SelectRow through currentRowChanged; it is
        // called once below instead. Row 5 becomes row 3 when only three rows are left, and 0 in
        // an empty grid, which hides both groups.
        filling_ = true;
        row_ = std::min(row_, model_.Kbd.RowCount());
        if (row_ > 0)
            grid_->setCurrentIndex(grid_->model()->index(row_ - 1, 0));
        filling_ = false;
        SelectRow(row_);
    });
}

TGwKbdPanel::~TGwKbdPanel() = default;

void TGwKbdPanel::Captions()
{
    // The item order matters: the item's index, 0 to 3, is what SetKindItem receives and KindItem
    // gives back.
    const char *defaults[] = {"1 button", "2 buttons", "3 buttons", "4 buttons"};
    for (int i = 0; i < 4; ++i)
        kind_->addItem(LngTextDef(QStringLiteral("TRIP/Config/KBSheet/KBType") + QString::number(i),
                                  QString::fromLatin1(defaults[i])));
    ui_->SubChDescLabel->setText(KB("Desc"));
    ui_->SubChTypeLabel->setText(KB("KBType"));
    del_->setText(KB("Delete"));
    apply_->setText(KB("Apply"));
    add_->setText(KB("Add"));
    regGroup_->setTitle(LngText(QStringLiteral("TRIP/Config/ModbusSheet/ModbusData")));
    boxes_[4]->setText(LngText(QStringLiteral("InitialMessage")));
    write_->setText(LngText(QStringLiteral("TRIP/Config/ModbusSheet/ModbusTCPWrite")));
}

// A row outside 1 to RowCount() counts as no row.
void TGwKbdPanel::SelectRow(int32_t row)
{
    row_ = row >= 1 && row <= model_.Kbd.RowCount() ? row : 0;
    if (row_ == 0) {
        group_->hide();
        regGroup_->hide();
        return;
    }
    filling_ = true;
    const TGwKbdRow &r = model_.Kbd.Row(row_);
    const int32_t code = r.Code();
    group_->setTitle(QStringLiteral(" ") + KB("Item") + QStringLiteral(" ") + QString::number(code) +
                     QStringLiteral(" [#") + Hex4(code) + QStringLiteral("] "));
    kind_->setCurrentIndex(model_.Kbd.KindItem(row_));
    // A refill of the grid can come while the user is typing here; setText would then move the
    // cursor to the end.
    if (!desc_->hasFocus())
        desc_->setText(r.Cells[3]);
    // The application's own channels stay while it has them; in the PLC mode every one may go.
    const int32_t count = model_.Map.MBObj(int32_t(GwObjType::KbdEmulator)).Count;
    // With a count of 4 in ModbusMode, codes 0 to 3 hide the button and code 4 shows it.
    del_->setVisible(!model_.ModbusMode || code >= count);
    group_->show();
    // Must be cleared before RowToPanel, since BoxesChanged returns at once while it is set and
    // the word would not be worked out.
    filling_ = false;
    RowToPanel();
}

// The boxes are not loaded from the row: they keep their state from one row to the next, and the
// word is made from them again.
void TGwKbdPanel::RowToPanel()
{
    const int32_t reg = model_.Kbd.Register(row_);
    regGroup_->setVisible(reg > 0 && model_.ModbusMode);
    if (reg <= 0)
        return;
    regLabel_->setText(QString::number(reg));
    BoxesChanged();
}

void TGwKbdPanel::BoxesChanged()
{
    if (filling_)
        return;
    const uint16_t w = GwKbdWord(boxes_[0]->isChecked(), boxes_[1]->isChecked(), boxes_[2]->isChecked(),
                                 boxes_[3]->isChecked(), boxes_[4]->isChecked());
    word_->setText(QStringLiteral("$") + Hex4(w));
}

void TGwKbdPanel::AddClick()
{
    const int32_t maxCode = model_.ModbusMode ? 19 : 0xFFFF;
    QString text;
    const QString caption = KB("AddTitle");
    const QString prompt = KB("AddDesc") + QStringLiteral(" (0-") + QString::number(maxCode) + QLatin1Char(')');
    if (!GwAskText(caption, prompt, text, this))
        return;
    bool ok = false;
    // Spaces around the number are allowed; empty text, other text or a negative number ends the
    // adding without a message.
    const int32_t code = text.trimmed().toInt(&ok);
    if (!ok || code < 0)
        return;
    const int32_t row = model_.Kbd.AddCode(code, maxCode, model_.Map);
    grid_->setCurrentIndex(grid_->model()->index(row - 1, 0));
    // Called directly as well, because currentRowChanged stays silent when the new row's position
    // was already the current one.
    SelectRow(row);
}

void TGwKbdPanel::DeleteClick()
{
    const int32_t row = model_.Kbd.DeleteRow(row_);
    row_ = row;
    // With 0 there is no row to point the grid at, and SelectRow(0) hides both groups.
    if (row > 0)
        grid_->setCurrentIndex(grid_->model()->index(row - 1, 0));
    SelectRow(row);
}

void TGwKbdPanel::WriteClick()
{
    // The word's text decides what is sent, and the boxes are set to follow it: 0x0113 ticks boxes
    // 0, 1 and 4. The flag stops BoxesChanged from rewriting the text after each box, and the
    // higher bits, which have no box, stay in the word.
    const uint16_t w = GwParseWord(word_->text());
    filling_ = true;
    for (int i = 0; i < 5; ++i)
        boxes_[i]->setChecked((w >> i) & 1);
    filling_ = false;
    word_->setText(QStringLiteral("$") + Hex4(w));
    // Disabled before the start; if the write does not start it is enabled again here, otherwise
    // the next Refresh decides.
    write_->setEnabled(false);
    if (!model_.StartKbdWrite(model_.Kbd.Register(row_), w))
        write_->setEnabled(true);
}

// The chosen row is not touched here; it is restored by the handler of the grid's modelReset.
void TGwKbdPanel::Refresh()
{
    write_->setEnabled(model_.ButtonsEnabled && !model_.Busy() && model_.TransferEnabled());
    add_->setVisible(model_.KeyboardObject() != nullptr);
}
