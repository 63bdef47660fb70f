#include "devices/gateways/ip/ui/GwKbdPanel.h"

#include "base/LanguageTexts.h"
#include "devices/gateways/ip/PCBSetupModel.h"
#include "devices/gateways/ip/ui/GwExportPage.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QInputDialog>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>

namespace {

QString KB(const char *key) { return LngText(QStringLiteral("TRIP/Config/KBSheet/") + QString::fromLatin1(key)); }
QString Hex4(int32_t v) { return QString::number(v & 0xFFFF, 16).toUpper().rightJustified(4, u'0'); }

} // namespace

TGwKbdPanel::TGwKbdPanel(TPCBSetupModel &model, QTableView *grid, QWidget *parent)
    : QWidget(parent), model_(model), grid_(grid)
{
    auto *l = new QHBoxLayout(this);
    l->setContentsMargins(0, 0, 0, 0);
    group_ = new QGroupBox(this);
    group_->setObjectName(QStringLiteral("SubChGroup"));
    auto *g = new QGridLayout(group_);
    desc_ = new QLineEdit(group_);
    desc_->setObjectName(QStringLiteral("SubChPopisEdit"));
    kind_ = new QComboBox(group_);
    kind_->setObjectName(QStringLiteral("SubChTypeCombo"));
    const char *defaults[] = {"1 button", "2 buttons", "3 buttons", "4 buttons"};
    for (int i = 0; i < 4; ++i)
        kind_->addItem(LngTextDef(QStringLiteral("TRIP/Config/KBSheet/KBType") + QString::number(i),
                                  QString::fromLatin1(defaults[i])));
    del_ = new QPushButton(KB("Delete"), group_);
    del_->setObjectName(QStringLiteral("SubChDelButton"));
    apply_ = new QPushButton(KB("Apply"), group_);
    apply_->setObjectName(QStringLiteral("SubChApplyButton"));
    g->addWidget(new QLabel(KB("Desc"), group_), 0, 0);
    g->addWidget(desc_, 0, 1, 1, 2);
    g->addWidget(new QLabel(KB("KBType"), group_), 1, 0);
    g->addWidget(kind_, 1, 1);
    g->addWidget(del_, 2, 1);
    g->addWidget(apply_, 2, 2);
    l->addWidget(group_, 1);

    regGroup_ = new QGroupBox(LngText(QStringLiteral("TRIP/Config/ModbusSheet/ModbusData")), this);
    regGroup_->setObjectName(QStringLiteral("EkbdChMDGroup"));
    auto *r = new QGridLayout(regGroup_);
    regLabel_ = new QLabel(regGroup_);
    regLabel_->setObjectName(QStringLiteral("EkbdChMDReg1Label"));
    r->addWidget(regLabel_, 0, 0);
    const char *names[] = {"EkbdChMDBox1", "EkbdChMDBox2", "EkbdChMDBox4", "EkbdChMDBox8", "EkbdChMDInitBox"};
    const QString texts[] = {QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("4"), QStringLiteral("8"),
                             LngText(QStringLiteral("InitialMessage"))};
    // The boxes stand as the buttons of a keyboard: 8 4 2 1 from the left.
    for (int i = 0; i < 5; ++i) {
        boxes_[i] = new QCheckBox(texts[i], regGroup_);
        boxes_[i]->setObjectName(QString::fromLatin1(names[i]));
        r->addWidget(boxes_[i], 0, i < 4 ? 4 - i : 5);
        connect(boxes_[i], &QCheckBox::toggled, this, [this] { BoxesChanged(); });
    }
    word_ = new QLineEdit(regGroup_);
    word_->setObjectName(QStringLiteral("EkbdChMDReg1Edit"));
    word_->setMaximumWidth(80);
    write_ = new QPushButton(LngText(QStringLiteral("TRIP/Config/ModbusSheet/ModbusTCPWrite")), regGroup_);
    write_->setObjectName(QStringLiteral("EkbdChMDWriteButton"));
    r->addWidget(word_, 1, 0);
    r->addWidget(write_, 1, 1, 1, 4);
    l->addWidget(regGroup_);

    add_ = new QPushButton(KB("Add"), this);
    add_->setObjectName(QStringLiteral("SubChAddButton"));
    l->addWidget(add_, 0, Qt::AlignTop);

    group_->hide();
    regGroup_->hide();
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
    connect(grid_->selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this](const QModelIndex &cur) {
        if (!filling_)
            SelectRow(cur.isValid() ? cur.row() + 1 : 0);
    });
    // The grid is filled again after every change: the chosen row stays chosen.
    connect(grid_->model(), &QAbstractItemModel::modelReset, this, [this] {
        filling_ = true;
        row_ = std::min(row_, model_.Kbd.RowCount());
        if (row_ > 0)
            grid_->setCurrentIndex(grid_->model()->index(row_ - 1, 0));
        filling_ = false;
        SelectRow(row_);
    });
}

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
    if (!desc_->hasFocus())
        desc_->setText(r.Cells[3]);
    // The application's own channels stay while it has them; in the PLC mode every one may go.
    const int32_t count = model_.Map.MBObj(int32_t(GwObjType::KbdEmulator)).Count;
    del_->setVisible(!model_.ModbusMode || code >= count);
    group_->show();
    filling_ = false;
    RowToPanel();
}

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
    const int32_t code = text.trimmed().toInt(&ok);
    if (!ok || code < 0)
        return;
    const int32_t row = model_.Kbd.AddCode(code, maxCode, model_.Map);
    grid_->setCurrentIndex(grid_->model()->index(row - 1, 0));
    SelectRow(row);
}

void TGwKbdPanel::DeleteClick()
{
    const int32_t row = model_.Kbd.DeleteRow(row_);
    row_ = row;
    if (row > 0)
        grid_->setCurrentIndex(grid_->model()->index(row - 1, 0));
    SelectRow(row);
}

void TGwKbdPanel::WriteClick()
{
    const uint16_t w = GwParseWord(word_->text());
    filling_ = true;
    for (int i = 0; i < 5; ++i)
        boxes_[i]->setChecked((w >> i) & 1);
    filling_ = false;
    word_->setText(QStringLiteral("$") + Hex4(w));
    write_->setEnabled(false);
    if (!model_.StartKbdWrite(model_.Kbd.Register(row_), w))
        write_->setEnabled(true);
}

void TGwKbdPanel::Refresh()
{
    write_->setEnabled(model_.ButtonsEnabled && !model_.Busy() && model_.TransferEnabled());
    add_->setVisible(model_.KeyboardObject() != nullptr);
}
