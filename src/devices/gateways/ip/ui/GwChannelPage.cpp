#include "devices/gateways/ip/ui/GwChannelPage.h"

#include "base/LanguageTexts.h"
#include "devices/gateways/ip/PCBSetupModel.h"
#include "devices/gateways/ip/ui/GwValuePanelView.h"

#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QTableView>
#include <QVBoxLayout>

namespace {

QString L(const char *path) { return LngText(QString::fromLatin1(path)); }
QString Hex4(int32_t v) { return QString::number(v & 0xFFFF, 16).toUpper().rightJustified(4, u'0'); }

void SetTextIfOther(QLineEdit *e, const QString &t)
{
    if (!e->hasFocus() && e->text() != t)
        e->setText(t);
}

} // namespace

TGwChannelPage::TGwChannelPage(TPCBSetupModel &model, const TGwChannelKind &kind, QWidget *parent)
    : QWidget(parent), model_(model), kind_(kind)
{
    const QString p = IsPercent() ? QStringLiteral("EPerc") : QStringLiteral("TData");
    setObjectName(IsPercent() ? QStringLiteral("tsEPercent") : QStringLiteral("tsTData"));
    auto *l = new QVBoxLayout(this);
    auto *caption = new QLabel(IsPercent() ? L("TRIP/Config/EPSheet/Title") + QStringLiteral(" (K5EPerc_)")
                                           : L("TRIP/Config/TDataSheet/Title") + QStringLiteral(" (K5T_Data_)"),
                               this);
    caption->setObjectName(p + QStringLiteral("Caption"));
    l->addWidget(caption);
    grid_ = new QTableView(this);
    grid_->setObjectName(p + QStringLiteral("Grid"));
    gridModel_ = new TGwChannelGridModel(model_.EPercFirst(), kind_.GwType, grid_);
    grid_->setModel(gridModel_);
    grid_->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid_->setSelectionMode(QAbstractItemView::SingleSelection);
    grid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid_->verticalHeader()->hide();
    for (int c : {0, 1, 4})
        grid_->setColumnWidth(c, 60);
    grid_->setColumnWidth(2, 140);
    grid_->horizontalHeader()->setSectionResizeMode(3, QHeaderView::Stretch);
    l->addWidget(grid_, 1);

    auto *bottom = new QHBoxLayout;
    l->addLayout(bottom);
    BuildEditGroup();
    bottom->addWidget(editGroup_, 0, Qt::AlignTop);
    if (IsPercent())
        BuildPercentGroup();
    else
        BuildTDataGroup();
    bottom->addWidget(dataGroup_, 1);
    editGroup_->hide();
    dataGroup_->hide();

    connect(grid_->selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this](const QModelIndex &cur) {
        if (!filling_)
            SelectViewRow(cur.isValid() ? cur.row() : -1);
    });
}

void TGwChannelPage::BuildEditGroup()
{
    const QString p = IsPercent() ? QStringLiteral("EPerc") : QStringLiteral("TData");
    editGroup_ = new QGroupBox(this);
    editGroup_->setObjectName(p + QStringLiteral("ChGroup"));
    auto *g = new QGridLayout(editGroup_);
    name_ = new QLineEdit(editGroup_);
    name_->setObjectName(p + QStringLiteral("ChNameEdit"));
    name_->setMinimumWidth(200);
    type_ = new QComboBox(editGroup_);
    type_->setObjectName(p + QStringLiteral("ChTypeCombo"));
    type_->addItem(IsPercent() ? L("TRIP/Config/EPSheet/EPType0") : L("TRIP/Config/TDataSheet/TDType0"), kind_.ObjType);
    del_ = new QPushButton(L("TRIP/Config/KBSheet/Delete"), editGroup_);
    del_->setObjectName(p + QStringLiteral("DelButton"));
    g->addWidget(new QLabel(L("TRIP/Config/KBSheet/Desc"), editGroup_), 0, 0);
    g->addWidget(name_, 0, 1);
    g->addWidget(
        new QLabel(IsPercent() ? L("TRIP/Config/EPSheet/EPType") : L("TRIP/Config/TDataSheet/TDType"), editGroup_), 1,
        0);
    g->addWidget(type_, 1, 1);
    g->addWidget(del_, 2, 1, Qt::AlignLeft);
    connect(name_, &QLineEdit::textEdited, this, &TGwChannelPage::NameEdited);
    connect(type_, &QComboBox::activated, this, &TGwChannelPage::KindChosen);
    connect(del_, &QPushButton::clicked, this, &TGwChannelPage::DeleteClick);
}

void TGwChannelPage::BuildPercentGroup()
{
    dataGroup_ = new QGroupBox(L("TRIP/Config/ModbusSheet/ModbusData"), this);
    dataGroup_->setObjectName(QStringLiteral("EPercChMDGroup"));
    auto *g = new QGridLayout(dataGroup_);
    for (int i = 0; i < 2; ++i) {
        const QString n = QString::number(i + 1);
        regLabel_[i] = new QLabel(dataGroup_);
        regLabel_[i]->setObjectName(QStringLiteral("EPercChMDReg") + n + QStringLiteral("Label"));
        word_[i] = new QLineEdit(dataGroup_);
        word_[i]->setObjectName(QStringLiteral("EPercChMDReg") + n + QStringLiteral("Edit"));
        word_[i]->setMaximumWidth(80);
        // A value in half percent: the top of the bar is 200 (100 %).
        bar_[i] = new QSlider(Qt::Vertical, dataGroup_);
        bar_[i]->setObjectName(QStringLiteral("EPercChMDBar") + n);
        bar_[i]->setRange(0, 200);
        bar_[i]->setMinimumHeight(90);
        barLabel_[i] = new QLabel(GwHalfPercentText(0), dataGroup_);
        barLabel_[i]->setObjectName(QStringLiteral("EPercChMDValue") + n + QStringLiteral("Label"));
        g->addWidget(regLabel_[i], 0, i);
        g->addWidget(word_[i], 1, i);
        g->addWidget(bar_[i], 2, i, Qt::AlignHCenter);
        g->addWidget(barLabel_[i], 3, i, Qt::AlignHCenter);
        connect(bar_[i], &QSlider::valueChanged, this, [this] { WordsFromBars(); });
    }
    auto *boxes = new QVBoxLayout;
    const char *texts[4] = {"8", "4", "2", "1"};
    for (int i = 0; i < 4; ++i) {
        boxes_[i] = new QCheckBox(QString::fromLatin1(texts[i]), dataGroup_);
        boxes_[i]->setObjectName(QStringLiteral("EPercChMDBox") + QString::fromLatin1(texts[i]));
        boxes->addWidget(boxes_[i]);
        connect(boxes_[i], &QCheckBox::toggled, this, [this] { WordsFromBars(); });
    }
    init_ = new QCheckBox(L("InitialMessage"), dataGroup_);
    init_->setObjectName(QStringLiteral("EPercChMDInitBox"));
    boxes->addWidget(init_);
    connect(init_, &QCheckBox::toggled, this, [this] { WordsFromBars(); });
    boxes->addStretch(1);
    g->addLayout(boxes, 0, 2, 4, 1);
    write_ = new QPushButton(L("TRIP/Config/ModbusSheet/ModbusTCPWrite"), dataGroup_);
    write_->setObjectName(QStringLiteral("EPercChMDWriteButton"));
    g->addWidget(write_, 4, 0, 1, 3);
    g->setColumnStretch(3, 1);
    connect(write_, &QPushButton::clicked, this, &TGwChannelPage::PercentWriteClick);
}

void TGwChannelPage::BuildTDataGroup()
{
    dataGroup_ = new QGroupBox(L("TRIP/Config/ModbusSheet/ModbusData"), this);
    dataGroup_->setObjectName(QStringLiteral("TDataChMDGroup"));
    init_ = new QCheckBox(L("InitialMessage"), dataGroup_);
    init_->setObjectName(QStringLiteral("TDataChMDInitBox"));
    init_->setProperty("Tag", TZRF8HUVVariant::kTagInit);
    write_ = new QPushButton(L("TRIP/Config/ModbusSheet/ModbusTCPWrite"), dataGroup_);
    write_->setObjectName(QStringLiteral("TDataChMDWriteButton"));
    write_->setProperty("Tag", TZRF8HUVVariant::kTagWrite);
    valuePanel_ = new TZRF8HUVVariant(dataGroup_, model_.TDataVar);
    connect(write_, &QPushButton::clicked, this, [this] { model_.StartTDataWrite(); });
}

TTRIPElement *TGwChannelPage::Row() const
{
    return code_ < 0 ? nullptr : FindChannelRow(model_.EPercFirst(), kind_.GwType, code_);
}

void TGwChannelPage::SelectViewRow(int viewRow)
{
    const TTRIPElement *row = gridModel_->RowAt(viewRow);
    code_ = row ? row->MBIndex : -1;
    RowToPanel();
}

void TGwChannelPage::RowToPanel()
{
    TTRIPElement *row = Row();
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
    const int32_t kind = int32_t(row->MBConfigDef() & 0xFF);
    if (!type_->view()->isVisible())
        type_->setCurrentIndex(type_->findData(kind));
    del_->setVisible(ChannelDeletable(row, model_.Map));
    editGroup_->show();
    if (IsPercent()) {
        KindControls(kind);
        if (row->MBAddr > 0) {
            regLabel_[0]->setText(QString::number(row->MBAddr));
            regLabel_[1]->setText(QString::number(row->MBAddr + 1));
        }
    }
    // The transmitted-data group follows the value panel's row in Refresh.
    dataGroup_->setVisible(row->MBAddr > 0 && (IsPercent() || model_.TDataVar.getMBCount() > 0));
    filling_ = false;
    if (IsPercent())
        WordsFromBars();
}

// The second value goes with the kinds that carry two, the buttons with the percent telegram.
void TGwChannelPage::KindControls(int32_t kind)
{
    const bool second = kind == 92 || kind == 94;
    word_[1]->setVisible(true);
    bar_[1]->setVisible(second);
    barLabel_[1]->setVisible(second);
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
    for (int i = 0; i < 2; ++i)
        barLabel_[i]->setText(GwHalfPercentText(bar_[i]->value()));
    if (filling_)
        return;
    word_[0]->setText(QStringLiteral("$") + Hex4(GwEPercValueWord(bar_[0]->value(), bar_[1]->value())));
    word_[1]->setText(QStringLiteral("$") +
                      Hex4(GwEPercFlagWord(boxes_[0]->isChecked(), boxes_[1]->isChecked(), boxes_[2]->isChecked(),
                                           boxes_[3]->isChecked(), init_->isChecked())));
}

void TGwChannelPage::SetBarsFromWords(uint16_t value, uint16_t flags)
{
    filling_ = true;
    bar_[0]->setValue(value >> 8);
    bar_[1]->setValue(value & 0xFF);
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
    const int view = gridModel_->ViewRow(row);
    if (!model_.DeleteChannel(row))
        return;
    code_ = -1;
    Refresh();
    // The cursor stays on the same row number, or the last row.
    const int next = std::min(view, gridModel_->rowCount() - 1);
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
    const uint16_t value = GwParseWord(word_[0]->text());
    const uint16_t flags = GwParseWord(word_[1]->text());
    // The bars and buttons show what goes to the gateway.
    SetBarsFromWords(value, flags);
    word_[0]->setText(QStringLiteral("$") + Hex4(value));
    word_[1]->setText(QStringLiteral("$") + Hex4(flags));
    write_->setEnabled(false);
    if (!model_.StartEPercWrite(row->MBAddr, value, flags))
        write_->setEnabled(true);
}

void TGwChannelPage::Refresh()
{
    const int32_t version = IsPercent() ? model_.EPercRowsVersion : model_.TDataRowsVersion;
    if (shownVersion_ != version) {
        shownVersion_ = version;
        filling_ = true;
        gridModel_->Reload();
        // The transmitted-data page keeps the object its value panel shows.
        if (!IsPercent() && model_.TDataVar.Row())
            code_ = model_.TDataVar.Row()->MBIndex;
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
    dataGroup_->setVisible(editGroup_->isVisibleTo(this) && model_.TDataVar.getMBCount() > 0);
    valuePanel_->Refresh();
    write_->setEnabled(en && model_.MapFits());
}
