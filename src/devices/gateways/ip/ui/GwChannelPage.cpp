/*
 * Serves two kinds of virtual channel with one widget: kind_ decides which data group survives
 * construction and which branches run later. A row chosen in the grid becomes code_, the row's
 * MBIndex, and the panel is filled from the row found by that code. The user's edits go through
 * the model, after which the grid row is redrawn and edited() is emitted. While code fills the
 * controls, filling_ is set so that their signals are not taken for user input. Refresh brings the
 * page in line with the model and reloads the grid only when the model's row version differs from
 * the one shown.
 */
#include "devices/gateways/ip/ui/GwChannelPage.h"

#include "base/LanguageTexts.h"
#include "devices/gateways/ip/PCBSetupModel.h"
#include "devices/gateways/ip/ui/GwValuePanelView.h"
#include "ui_GwChannelPage.h"

#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QTableView>

namespace {

QString L(const char *path) { return LngText(QString::fromLatin1(path)); }
// Keeps the low 16 bits only, so 42 gives "002A" and -1 gives "FFFF".
QString Hex4(int32_t v) { return QString::number(v & 0xFFFF, 16).toUpper().rightJustified(4, u'0'); }

// A field that has the focus is left alone, so a refresh cannot overwrite what the user is typing.
// Equal text is skipped because setText would move the cursor and clear the undo history.
void SetTextIfOther(QLineEdit *e, const QString &t)
{
    if (!e->hasFocus() && e->text() != t)
        e->setText(t);
}

} // namespace

TGwChannelPage::TGwChannelPage(TPCBSetupModel &model, const TGwChannelKind &kind, QWidget *parent)
    : QWidget(parent), model_(model), kind_(kind), ui_(std::make_unique<Ui::TGwChannelPage>())
{
    setObjectName(IsPercent() ? QStringLiteral("tsEPercent") : QStringLiteral("tsTData"));
    ui_->setupUi(this);
    // The form names the controls both kinds share without the kind: "Grid" becomes "EPercGrid"
    // or "TDataGrid".
    const QString p = IsPercent() ? QStringLiteral("EPerc") : QStringLiteral("TData");
    for (QWidget *w :
         std::initializer_list<QWidget *>{ui_->Caption, ui_->Grid, ui_->ChGroup, ui_->ChNameEdit, ui_->ChTypeCombo,
                                          ui_->DelButton, ui_->ChDescLabel, ui_->ChTypeLabel})
        w->setObjectName(p + w->objectName());
    ui_->Caption->setText(IsPercent() ? L("TRIP/Config/EPSheet/Title") + QStringLiteral(" (K5EPerc_)")
                                      : L("TRIP/Config/TDataSheet/Title") + QStringLiteral(" (K5T_Data_)"));
    grid_ = ui_->Grid;
    gridModel_ = new TGwChannelGridModel(model_.EPercFirst(), kind_.GwType, grid_);
    grid_->setModel(gridModel_);
    for (int c : {0, 1, 4})
        grid_->setColumnWidth(c, 60);
    grid_->setColumnWidth(2, 140);
    grid_->horizontalHeader()->setSectionResizeMode(3, QHeaderView::Stretch);

    SetUpEditGroup();
    // Each kind keeps its own data group; the other kind's goes.
    if (IsPercent()) {
        // Deleting a group also deletes the widgets inside it, so from here on this page must not
        // use the ui_ pointers to the other kind's controls.
        delete ui_->TDataChMDGroup;
        ui_->TDataChMDGroup = nullptr;
        SetUpPercentGroup();
    } else {
        delete ui_->EPercChMDGroup;
        ui_->EPercChMDGroup = nullptr;
        SetUpTDataGroup();
    }
    editGroup_->hide();
    dataGroup_->hide();

    // The selection model exists only once setModel has run, so this connection has to come after
    // it. Refresh moves the current row with filling_ set and calls RowToPanel itself, hence the
    // check.
    connect(grid_->selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this](const QModelIndex &cur) {
        if (!filling_)
            SelectViewRow(cur.isValid() ? cur.row() : -1);
    });
}

TGwChannelPage::~TGwChannelPage() = default;

void TGwChannelPage::SetUpEditGroup()
{
    editGroup_ = ui_->ChGroup;
    name_ = ui_->ChNameEdit;
    type_ = ui_->ChTypeCombo;
    del_ = ui_->DelButton;
    // The item's data is the kind number: RowToPanel finds the item by it and KindChosen hands it
    // to the model.
    type_->addItem(IsPercent() ? L("TRIP/Config/EPSheet/EPType0") : L("TRIP/Config/TDataSheet/TDType0"), kind_.ObjType);
    del_->setText(L("TRIP/Config/KBSheet/Delete"));
    ui_->ChDescLabel->setText(L("TRIP/Config/KBSheet/Desc"));
    ui_->ChTypeLabel->setText(IsPercent() ? L("TRIP/Config/EPSheet/EPType") : L("TRIP/Config/TDataSheet/TDType"));
    // textEdited and activated come from the user's actions only, not from setText or
    // setCurrentIndex.
    connect(name_, &QLineEdit::textEdited, this, &TGwChannelPage::NameEdited);
    connect(type_, &QComboBox::activated, this, &TGwChannelPage::KindChosen);
    connect(del_, &QPushButton::clicked, this, &TGwChannelPage::DeleteClick);
}

void TGwChannelPage::SetUpPercentGroup()
{
    dataGroup_ = ui_->EPercChMDGroup;
    dataGroup_->setTitle(L("TRIP/Config/ModbusSheet/ModbusData"));
    regLabel_[0] = ui_->EPercChMDReg1Label;
    regLabel_[1] = ui_->EPercChMDReg2Label;
    word_[0] = ui_->EPercChMDReg1Edit;
    word_[1] = ui_->EPercChMDReg2Edit;
    // A value in half percent: the top of the bar is 200 (100 %).
    bar_[0] = ui_->EPercChMDBar1;
    bar_[1] = ui_->EPercChMDBar2;
    barLabel_[0] = ui_->EPercChMDValue1Label;
    barLabel_[1] = ui_->EPercChMDValue2Label;
    for (int i = 0; i < 2; ++i) {
        barLabel_[i]->setText(GwHalfPercentText(0));
        // valueChanged also comes when code moves a bar, so WordsFromBars has to check filling_
        // before it writes the word fields.
        connect(bar_[i], &QSlider::valueChanged, this, [this] { WordsFromBars(); });
    }
    boxes_[0] = ui_->EPercChMDBox8;
    boxes_[1] = ui_->EPercChMDBox4;
    boxes_[2] = ui_->EPercChMDBox2;
    boxes_[3] = ui_->EPercChMDBox1;
    init_ = ui_->EPercChMDInitBox;
    init_->setText(L("InitialMessage"));
    for (QCheckBox *b : {boxes_[0], boxes_[1], boxes_[2], boxes_[3], init_})
        connect(b, &QCheckBox::toggled, this, [this] { WordsFromBars(); });
    write_ = ui_->EPercChMDWriteButton;
    write_->setText(L("TRIP/Config/ModbusSheet/ModbusTCPWrite"));
    connect(write_, &QPushButton::clicked, this, &TGwChannelPage::PercentWriteClick);
}

// The value panel lays its columns into the group and places the Init box and the write button
// (found by their tags) beside them.
void TGwChannelPage::SetUpTDataGroup()
{
    dataGroup_ = ui_->TDataChMDGroup;
    dataGroup_->setTitle(L("TRIP/Config/ModbusSheet/ModbusData"));
    init_ = ui_->TDataChMDInitBox;
    init_->setText(L("InitialMessage"));
    init_->setProperty("Tag", TZRF8HUVVariant::kTagInit);
    write_ = ui_->TDataChMDWriteButton;
    write_->setText(L("TRIP/Config/ModbusSheet/ModbusTCPWrite"));
    write_->setProperty("Tag", TZRF8HUVVariant::kTagWrite);
    valuePanel_ = new TZRF8HUVVariant(dataGroup_, model_.TDataVar);
    connect(write_, &QPushButton::clicked, this, [this] { model_.StartTDataWrite(); });
}

// Looks the row up by its code on each call instead of keeping a pointer, so rows made again by
// the model are found afresh. The result is null when nothing is chosen, and callers must allow
// for that.
TTRIPElement *TGwChannelPage::Row() const
{
    return code_ < 0 ? nullptr : FindChannelRow(model_.EPercFirst(), kind_.GwType, code_);
}

// Without a row the code becomes -1, and RowToPanel then hides both groups.
void TGwChannelPage::SelectViewRow(int viewRow)
{
    const TTRIPElement *row = gridModel_->RowAt(viewRow);
    code_ = row ? row->MBIndex : -1;
    RowToPanel();
}

void TGwChannelPage::RowToPanel()
{
    TTRIPElement *row = Row();
    // Bound before the null check, so that losing the choice also reaches the model's value panel
    // data.
    if (!IsPercent())
        model_.BindTDataRow(row);
    if (!row) {
        editGroup_->hide();
        dataGroup_->hide();
        return;
    }
    filling_ = true;
    editGroup_->setTitle(IsPercent()
                             ? QStringLiteral(" ") + L("TRIP/Config/EPSheet/Item") + QStringLiteral(" ") +
                                   QString::number(code_) + QStringLiteral(" [#") + Hex4(code_) + QStringLiteral("] ")
                             : QStringLiteral(" K5T_Data (") + QString::number(code_) + QLatin1Char(')'));
    SetTextIfOther(name_, row->Popis);
    // The kind is the low byte of the configuration word: 0x015C gives 0x5C, which is 92.
    const int32_t kind = int32_t(row->MBConfigDef() & 0xFF);
    // While the list is open the item is not changed, or a refresh would move the user's choice
    // under the cursor.
    if (!type_->view()->isVisible())
        type_->setCurrentIndex(type_->findData(kind));
    del_->setVisible(ChannelDeletable(row, model_.Map));
    editGroup_->show();
    if (IsPercent()) {
        KindControls(kind);
        // A percent channel takes two registers in a row: address 100 labels the fields 100 and
        // 101.
        if (row->MBAddr > 0) {
            regLabel_[0]->setText(QString::number(row->MBAddr));
            regLabel_[1]->setText(QString::number(row->MBAddr + 1));
        }
    }
    // The transmitted-data group follows the value panel's row in Refresh.
    dataGroup_->setVisible(row->MBAddr > 0 && (IsPercent() || model_.TDataVar.getMBCount() > 0));
    // filling_ must be cleared first, because WordsFromBars stops after the value labels while it
    // is set and the word fields would keep the previous channel's contents.
    filling_ = false;
    if (IsPercent())
        WordsFromBars();
}

// The second value goes with the kinds that carry two, the buttons with the percent telegram.
void TGwChannelPage::KindControls(int32_t kind)
{
    // Kind 92 has the second value and the four buttons, kind 94 the second value alone, other
    // kinds neither. The second word field stays visible for all of them, since it also carries
    // the Init flag.
    const bool second = kind == 92 || kind == 94;
    word_[1]->setVisible(true);
    bar_[1]->setVisible(second);
    barLabel_[1]->setVisible(second);
    // A hidden bar or button still enters the words, so it is reset to zero or unchecked here.
    if (!second)
        bar_[1]->setValue(0);
    for (QCheckBox *b : boxes_) {
        b->setVisible(kind == 92);
        if (kind != 92)
            b->setChecked(false);
    }
}

void TGwChannelPage::WordsFromBars()
{
    if (!IsPercent())
        return;
    // The labels follow the bars even during filling; only the word fields wait until all controls
    // are set.
    for (int i = 0; i < 2; ++i)
        barLabel_[i]->setText(GwHalfPercentText(bar_[i]->value()));
    if (filling_)
        return;
    word_[0]->setText(QStringLiteral("$") + Hex4(GwEPercValueWord(bar_[0]->value(), bar_[1]->value())));
    word_[1]->setText(QStringLiteral("$") +
                      Hex4(GwEPercFlagWord(boxes_[0]->isChecked(), boxes_[1]->isChecked(), boxes_[2]->isChecked(),
                                           boxes_[3]->isChecked(), init_->isChecked())));
}

// The reverse of WordsFromBars. filling_ keeps the word fields from being rewritten while only
// some of the controls are set. It is cleared at the end whatever it was before, so do not call
// this from inside another fill.
void TGwChannelPage::SetBarsFromWords(uint16_t value, uint16_t flags)
{
    filling_ = true;
    // The high byte is the first value, the low byte the second: $C864 sets the bars to 200 and
    // 100, that is 100 % and 50 %.
    bar_[0]->setValue(value >> 8);
    bar_[1]->setValue(value & 0xFF);
    // The mask moves right from 0x0800 to 0x0100 for the boxes "8", "4", "2" and "1". The word
    // $0A02 checks "8" and "2" here and Init below.
    for (int i = 0; i < 4; ++i)
        boxes_[i]->setChecked((flags & (0x0800 >> i)) != 0);
    init_->setChecked((flags & 0x0002) != 0);
    filling_ = false;
    for (int i = 0; i < 2; ++i)
        barLabel_[i]->setText(GwHalfPercentText(bar_[i]->value()));
}

void TGwChannelPage::NameEdited(const QString &text)
{
    if (filling_)
        return;
    if (TTRIPElement *row = Row()) {
        model_.SetChannelName(row, text);
        gridModel_->RowChanged(gridModel_->ViewRow(row));
        emit edited();
    }
}

// The controls are adapted first, so the words computed at the end no longer contain a second
// value or buttons that the new kind lacks.
void TGwChannelPage::KindChosen(int index)
{
    if (filling_ || index < 0)
        return;
    const int32_t kind = type_->itemData(index).toInt();
    if (IsPercent())
        KindControls(kind);
    if (TTRIPElement *row = Row()) {
        model_.SetChannelKind(row, kind);
        gridModel_->RowChanged(gridModel_->ViewRow(row));
        emit edited();
    }
    WordsFromBars();
}

void TGwChannelPage::DeleteClick()
{
    TTRIPElement *row = Row();
    // Taken before the deletion, since the row cannot be looked up afterwards.
    const int view = gridModel_->ViewRow(row);
    if (!model_.DeleteChannel(row))
        return;
    // Forgotten before Refresh, which would otherwise search for the deleted channel's code.
    code_ = -1;
    Refresh();
    // The cursor stays on the same row number, or the last row.
    const int next = std::min(view, gridModel_->rowCount() - 1);
    // Deleting the last of five rows gives min(4, 3) = 3, the new last row. With no rows left the
    // result is -1 and RowToPanel clears the panel.
    if (next >= 0)
        grid_->setCurrentIndex(gridModel_->index(next, 0));
    else
        RowToPanel();
    emit edited();
}

void TGwChannelPage::PercentWriteClick()
{
    const TTRIPElement *row = Row();
    if (!row || row->MBAddr <= 0)
        return;
    // The word fields are the source, not the bars, so a word typed by hand is what gets written.
    // The fields are then set again in the four-digit form of the parsed values.
    const uint16_t value = GwParseWord(word_[0]->text());
    const uint16_t flags = GwParseWord(word_[1]->text());
    // The bars and buttons show what goes to the gateway.
    SetBarsFromWords(value, flags);
    word_[0]->setText(QStringLiteral("$") + Hex4(value));
    word_[1]->setText(QStringLiteral("$") + Hex4(flags));
    // Disabled before the start so that a second click cannot begin another write. Refresh enables
    // it again when the model is no longer busy; a start that is refused enables it at once.
    write_->setEnabled(false);
    if (!model_.StartEPercWrite(row->MBAddr, value, flags))
        write_->setEnabled(true);
}

void TGwChannelPage::Refresh()
{
    const int32_t version = IsPercent() ? model_.EPercRowsVersion : model_.TDataRowsVersion;
    if (shownVersion_ != version) {
        shownVersion_ = version;
        // Reloading and moving the cursor change the current row; filling_ holds those signals
        // back, and RowToPanel runs once afterwards with the final code.
        filling_ = true;
        gridModel_->Reload();
        // The transmitted-data page keeps the object its value panel shows.
        if (!IsPercent() && model_.TDataVar.Row())
            code_ = model_.TDataVar.Row()->MBIndex;
        // Row numbers may have shifted, so the chosen channel is found again by code. If it is
        // gone, the choice is dropped.
        const int view = gridModel_->ViewRow(Row());
        if (view >= 0)
            grid_->setCurrentIndex(gridModel_->index(view, 0));
        else
            code_ = -1;
        filling_ = false;
        RowToPanel();
    }
    const bool en = model_.ButtonsEnabled && !model_.Busy() && model_.TransferEnabled();
    if (IsPercent()) {
        write_->setEnabled(en);
        return;
    }
    // isVisibleTo asks whether the group would show if the page did, so the answer also holds
    // while the page itself is hidden.
    dataGroup_->setVisible(editGroup_->isVisibleTo(this) && model_.TDataVar.getMBCount() > 0);
    valuePanel_->Refresh();
    write_->setEnabled(en && model_.MapFits());
}
