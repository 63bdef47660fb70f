#include "devices/datatrx/ui/TRDataVarSetupForm.h"

#include "base/LanguageTexts.h"
#include "devices/datatrx/TRDataValues.h"
#include "devices/datatrx/ui/TRDataWidgets.h"

#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QVBoxLayout>

namespace {

constexpr int kValueEditMs = 2500;
constexpr int kListRows = 8;
constexpr int kListWidth = 420;
const char *const kGroupNames[3] = {"Init", "Min", "Max"};

void SetTextKept(QLineEdit *e, const QString &text)
{
    if (e->text() != text)
        e->setText(text);
}

void SetBase(QLineEdit *e, const QColor &c)
{
    QPalette p = e->palette();
    if (p.color(QPalette::Base) == c)
        return;
    p.setColor(QPalette::Base, c);
    e->setPalette(p);
}

bool IsEnter(const QKeyEvent *k) { return k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter; }

} // namespace

TTRDataVarSetupForm::TTRDataVarSetupForm(TTrDataVarSetupModel &model, QWidget *parent) : QDialog(parent), model_(model)
{
    setObjectName(QStringLiteral("TTRDataVarSetupForm"));
    Build();
    setWindowTitle(model_.Caption());
    valueTimer_ = new QTimer(this);
    valueTimer_->setObjectName(QStringLiteral("ValueEditTimer"));
    valueTimer_->setSingleShot(true);
    valueTimer_->setInterval(kValueEditMs);
    Connect();

    // Opening: the string lengths the device keeps, the record's type chosen.
    for (const TTrDataTxItem &item : model_.StringLengthItems())
        lengthCombo_->addItem(item.first, item.second);
    lengthCombo_->setCurrentIndex(std::max(0, lengthCombo_->findData(model_.VarType())));
    enumCombo_->clear();
    for (const TTrDataTxItem &item : model_.MsgIdItems)
        enumCombo_->addItem(item.first, item.second);
    if (enumCombo_->count() > 0)
        enumCombo_->setItemText(0, Lng("ObjData/Variables/EnumSelectValue"));
    enumBox_->setChecked(model_.EnumChecked);
    UpdateView();
    if (model_.VarType() == 0)
        typeGroup_->setFocus();
    else
        nameEdit_->setFocus();
}

QString TTRDataVarSetupForm::Lng(const char *path) const { return LngText(model_.Doc(), QLatin1String(path)); }

void TTRDataVarSetupForm::Build()
{
    auto *form = new QVBoxLayout(this);
    form->setSizeConstraint(QLayout::SetFixedSize);

    typeGroup_ = new QGroupBox(Lng("ObjData/Variables/VarType"), this);
    typeGroup_->setObjectName(QStringLiteral("TypeGroup"));
    typeGroup_->setFocusPolicy(Qt::StrongFocus);
    auto *types = new QGridLayout(typeGroup_);
    type0_ = new QRadioButton(Lng("ObjData/Variables/VarType0"), typeGroup_);
    type0_->setObjectName(QStringLiteral("VarType0Button"));
    type1_ = new QRadioButton(Lng("ObjData/Variables/VarType1"), typeGroup_);
    type1_->setObjectName(QStringLiteral("VarType1Button"));
    QString strings = Lng("ObjData/Variables/VarTypeStrings");
    if (strings.isEmpty() || strings == QLatin1String("???")) {
        strings =
            LngTextDef(model_.Doc(), QStringLiteral("ObjData/Variables/VarTypeStringN"), QStringLiteral("Strings"));
        if (const qsizetype cut = strings.indexOf(QLatin1Char('(')); cut >= 0)
            strings = strings.left(cut).trimmed();
    }
    typeStrings_ = new QRadioButton(strings, typeGroup_);
    typeStrings_->setObjectName(QStringLiteral("VarTypeStringsButton"));
    lengthCombo_ = new QComboBox(typeGroup_);
    lengthCombo_->setObjectName(QStringLiteral("StringLengthCombo"));
    for (int i = 0; i < 4; ++i) {
        const int32_t t = TrDataVarType::UInt32 + i;
        QString text = LngText(model_.Doc(), QStringLiteral("ObjData/Variables/VarType%1").arg(t));
        if (t == TrDataVarType::UInt32 && (text.isEmpty() || text == QLatin1String("???")))
            text = QStringLiteral("uint32");
        typeNum_[size_t(i)] = new QRadioButton(text, typeGroup_);
        typeNum_[size_t(i)]->setObjectName(QStringLiteral("VarType%1Button").arg(t));
    }
    types->addWidget(type1_, 0, 0);
    types->addWidget(typeStrings_, 1, 0);
    types->addWidget(lengthCombo_, 1, 1);
    types->addWidget(type0_, 2, 0);
    types->addWidget(typeNum_[0], 0, 2);
    types->addWidget(typeNum_[1], 1, 2);
    types->addWidget(typeNum_[2], 0, 3);
    types->addWidget(typeNum_[3], 1, 3);
    enumBox_ = new QCheckBox(Lng("ObjData/Variables/VarTypeEnum"), typeGroup_);
    enumBox_->setObjectName(QStringLiteral("EnumBox"));
    types->addWidget(enumBox_, 2, 2, 1, 2);
    form->addWidget(typeGroup_);

    nameGroup_ = new QGroupBox(Lng("ObjData/Variables/VarNote"), this);
    nameGroup_->setObjectName(QStringLiteral("NameGroup"));
    auto *nameLayout = new QHBoxLayout(nameGroup_);
    nameEdit_ = new QLineEdit(nameGroup_);
    nameEdit_->setObjectName(QStringLiteral("NameEdit"));
    nameEdit_->setText(model_.Name);
    nameLayout->addWidget(nameEdit_);
    form->addWidget(nameGroup_);

    const char *titles[3] = {"ObjData/Variables/VarPowerOnVal", "ObjData/Variables/VarMinimum",
                             "ObjData/Variables/VarMaximum"};
    for (size_t g = 0; g < 3; ++g) {
        auto *box = new QGroupBox(Lng(titles[g]), this);
        box->setObjectName(QStringLiteral("%1Group").arg(QLatin1String(kGroupNames[g])));
        box->setProperty("tag", int(g) + 1);
        auto *row = new QHBoxLayout(box);
        auto *edit = new QLineEdit(box);
        edit->setObjectName(QStringLiteral("%1Edit").arg(QLatin1String(kGroupNames[g])));
        edit->setMinimumWidth(130);
        row->addWidget(edit);
        for (size_t i = 0; i < 5; ++i) {
            auto *b = new QPushButton(box);
            b->setObjectName(QStringLiteral("%1Preset%2").arg(QLatin1String(kGroupNames[g])).arg(i));
            b->setAutoDefault(false);
            row->addWidget(b);
            presetButton_[g][i] = b;
        }
        row->addStretch(1);
        valueGroup_[g] = box;
        valueEdit_[g] = edit;
        form->addWidget(box);
    }

    enumGroup_ = new QGroupBox(Lng("ObjData/Variables/EnumTitle"), this);
    enumGroup_->setObjectName(QStringLiteral("EnumGroup"));
    auto *enumLayout = new QHBoxLayout(enumGroup_);
    enumList_ = new QListWidget(enumGroup_);
    enumList_->setObjectName(QStringLiteral("EnumList"));
    enumList_->setFlow(QListView::TopToBottom);
    enumList_->setWrapping(true);
    enumList_->setResizeMode(QListView::Adjust);
    enumList_->setSelectionMode(QAbstractItemView::SingleSelection);
    enumList_->setFixedSize(kListWidth, enumList_->fontMetrics().height() * kListRows + 16);
    enumLayout->addWidget(enumList_);
    auto *side = new QVBoxLayout;
    enumEdit_ = new QLineEdit(enumGroup_);
    enumEdit_->setObjectName(QStringLiteral("EnumValueEdit"));
    enumEdit_->setProperty("tag", int(TTrDataVarSetupModel::GroupEnum));
    enumCombo_ = new QComboBox(enumGroup_);
    enumCombo_->setObjectName(QStringLiteral("EnumValueCombo"));
    enumCombo_->setMinimumWidth(180);
    side->addWidget(enumEdit_);
    side->addWidget(enumCombo_);
    const std::pair<QPushButton **, const char *> buttons[] = {
        {&setInitButton_, "EnumSetInitButton"}, {&insertButton_, "EnumInsertButton"},
        {&deleteButton_, "EnumDeleteButton"},   {&upButton_, "EnumUpButton"},
        {&downButton_, "EnumDownButton"},
    };
    const char *texts[] = {"ObjData/Variables/EnumSetInit", "Buttons/Insert", "Buttons/Delete",
                           "ControlTab/MoveUpButton", "ControlTab/MoveDownButton"};
    for (size_t i = 0; i < std::size(buttons); ++i) {
        *buttons[i].first = new QPushButton(Lng(texts[i]), enumGroup_);
        (*buttons[i].first)->setObjectName(QLatin1String(buttons[i].second));
        (*buttons[i].first)->setAutoDefault(false);
        side->addWidget(*buttons[i].first);
    }
    side->addStretch(1);
    enumLayout->addLayout(side);
    form->addWidget(enumGroup_);

    auto *buttonRow = new QHBoxLayout;
    buttonRow->addStretch(1);
    okButton_ = new QPushButton(Lng("Buttons/OK"), this);
    okButton_->setObjectName(QStringLiteral("OKButton"));
    okButton_->setDefault(true);
    cancelButton_ = new QPushButton(Lng("Buttons/Cancel"), this);
    cancelButton_->setObjectName(QStringLiteral("CancelButton"));
    cancelButton_->setAutoDefault(false);
    buttonRow->addWidget(okButton_);
    buttonRow->addWidget(cancelButton_);
    form->addLayout(buttonRow);
}

void TTRDataVarSetupForm::Connect()
{
    connect(type0_, &QRadioButton::clicked, this, [this] { TypeChosen(0); });
    connect(type1_, &QRadioButton::clicked, this, [this] { TypeChosen(1); });
    connect(typeStrings_, &QRadioButton::clicked, this, [this] {
        if (NowUpdate)
            return;
        TypeChosen(lengthCombo_->currentData().toInt());
        lengthCombo_->showPopup();
    });
    connect(lengthCombo_, &QComboBox::activated, this, [this] {
        if (!NowUpdate)
            TypeChosen(lengthCombo_->currentData().toInt());
    });
    for (int i = 0; i < 4; ++i)
        connect(typeNum_[size_t(i)], &QRadioButton::clicked, this, [this, i] {
            TypeChosen(TrDataVarType::UInt32 + i);
            nameEdit_->setFocus();
        });
    connect(enumBox_, &QCheckBox::clicked, this, [this](bool on) {
        if (NowUpdate)
            return;
        TakePending();
        model_.EnumChecked = on;
        UpdateView();
    });
    connect(nameEdit_, &QLineEdit::textEdited, this, [this](const QString &s) { model_.Name = s; });
    for (size_t g = 0; g < 3; ++g) {
        const int32_t group = int32_t(g) + 1;
        connect(valueEdit_[g], &QLineEdit::textEdited, this, [this, g, group] { ValueEdited(valueEdit_[g], group); });
        valueEdit_[g]->installEventFilter(this);
        for (QPushButton *b : presetButton_[g])
            connect(b, &QPushButton::clicked, this, [this, b, group] {
                if (NowUpdate)
                    return;
                TakePending();
                model_.SetValue(group, uint32_t(b->property("tag").toUInt()));
                UpdateView();
            });
    }
    nameEdit_->installEventFilter(this);
    connect(enumEdit_, &QLineEdit::textEdited, this,
            [this] { ValueEdited(enumEdit_, TTrDataVarSetupModel::GroupEnum); });
    enumEdit_->installEventFilter(this);
    enumCombo_->installEventFilter(this);
    enumList_->installEventFilter(this);
    connect(valueTimer_, &QTimer::timeout, this, [this] {
        TakePending();
        UpdateView();
    });
    connect(enumList_, &QListWidget::currentRowChanged, this, [this](int row) {
        if (NowUpdate || row < 0)
            return;
        TakePending();
        model_.Selected = row;
        UpdateView();
    });
    connect(enumList_, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem *item) {
        if (NowUpdate)
            return;
        TakePending();
        model_.DoubleClick(enumList_->row(item));
        UpdateView();
    });
    connect(enumCombo_, &QComboBox::activated, this, [this](int i) {
        if (NowUpdate || i <= 0)
            return;
        TakePending();
        model_.ChooseListValue(enumCombo_->itemData(i).toInt());
        UpdateView();
        enumList_->setFocus();
    });
    const std::pair<QPushButton *, void (TTrDataVarSetupModel::*)()> actions[] = {
        {upButton_, &TTrDataVarSetupModel::MoveUp},         {downButton_, &TTrDataVarSetupModel::MoveDown},
        {deleteButton_, &TTrDataVarSetupModel::Delete},     {insertButton_, &TTrDataVarSetupModel::Insert},
        {setInitButton_, &TTrDataVarSetupModel::SetAsInit},
    };
    for (const auto &[button, action] : actions)
        connect(button, &QPushButton::clicked, this, [this, a = action] {
            if (NowUpdate)
                return;
            TakePending();
            (model_.*a)();
            UpdateView();
        });
    connect(okButton_, &QPushButton::clicked, this, &TTRDataVarSetupForm::OKButtonClick);
    connect(cancelButton_, &QPushButton::clicked, this, &QDialog::reject);
    connect(this, &QDialog::finished, valueTimer_, &QTimer::stop);
}

void TTRDataVarSetupForm::TypeChosen(int32_t type)
{
    if (NowUpdate)
        return;
    TakePending();
    model_.ChooseType(type);
    UpdateView();
}

void TTRDataVarSetupForm::ValueEdited(QLineEdit *edit, int32_t group)
{
    if (NowUpdate)
        return;
    if (valueTimer_->isActive() && pendingEdit_ != edit)
        TakePending();
    SetBase(edit, edit->palette().color(QPalette::ToolTipBase));
    pendingEdit_ = edit;
    pendingGroup_ = group;
    valueTimer_->start();
}

void TTRDataVarSetupForm::TakePending()
{
    if (!pendingEdit_)
        return;
    valueTimer_->stop();
    QLineEdit *edit = pendingEdit_;
    pendingEdit_ = nullptr;
    model_.TakeValueText(pendingGroup_, edit->text());
    SetBase(edit, palette().color(QPalette::Base));
}

void TTRDataVarSetupForm::UpdateView()
{
    if (NowUpdate)
        return;
    NowUpdate = true;
    valueTimer_->stop();
    const int32_t type = model_.VarType();
    type0_->setVisible(model_.OpenedType() == 0);
    type0_->setChecked(type == 0);
    type1_->setChecked(type == 1);
    typeStrings_->setChecked(model_.StringType());
    typeStrings_->setEnabled(lengthCombo_->count() > 0);
    for (int i = 0; i < 4; ++i)
        typeNum_[size_t(i)]->setChecked(type == TrDataVarType::UInt32 + i);
    lengthCombo_->setVisible(typeStrings_->isChecked());
    if (model_.StringType())
        lengthCombo_->setCurrentIndex(lengthCombo_->findData(type));
    enumBox_->setVisible(model_.EnumVisible());
    enumBox_->setChecked(model_.EnumChecked);
    nameEdit_->setMaxLength(std::max(1, model_.NameRoom()));

    const bool values = model_.ValuesVisible();
    for (size_t g = 0; g < 3; ++g) {
        const int32_t group = int32_t(g) + 1;
        valueGroup_[g]->setVisible(values);
        if (!values)
            continue;
        SetTextKept(valueEdit_[g], model_.ValueText(group));
        valueEdit_[g]->setToolTip(model_.ValueHint(group));
        // The dialog's own palette: the field's may still hold the colour of a range error.
        SetBase(valueEdit_[g],
                TrDataRangeColor(type, model_.InitValue, model_.MinValue, group != 1, model_.MaxValue, this));
        for (size_t i = 0; i < 5; ++i) {
            const TTrDataVarSetupModel::TPreset p = model_.Preset(group, int32_t(i));
            QPushButton *b = presetButton_[g][i];
            b->setText(p.Text);
            b->setVisible(p.Visible);
            b->setEnabled(p.Enabled);
            b->setProperty("tag", uint(p.Value));
        }
    }

    const bool enumMode = model_.EnumMode();
    enumGroup_->setVisible(enumMode);
    if (enumMode) {
        model_.NormaliseEnum();
        const int count = int(model_.Enum.size());
        while (enumList_->count() > count)
            delete enumList_->takeItem(enumList_->count() - 1);
        while (enumList_->count() < count)
            enumList_->addItem(QString());
        for (int i = 0; i < count; ++i)
            if (enumList_->item(i)->text() != model_.EntryText(i))
                enumList_->item(i)->setText(model_.EntryText(i));
        const int columns = model_.EnumColumns();
        enumList_->setGridSize(QSize((kListWidth - 8) / columns, enumList_->fontMetrics().height() + 2));
        enumList_->setCurrentRow(model_.Selected);
        const bool msgId = type == TrDataVarType::MsgId;
        enumCombo_->setVisible(msgId);
        enumEdit_->setVisible(!msgId);
        if (msgId)
            enumCombo_->setCurrentIndex(std::max(0, enumCombo_->findData(model_.SelectedListValue())));
        else
            SetTextKept(enumEdit_, model_.SelectedValueText());
        upButton_->setEnabled(model_.CanMoveUp());
        downButton_->setEnabled(model_.CanMoveDown());
        deleteButton_->setEnabled(model_.CanDelete());
        insertButton_->setEnabled(model_.CanInsert());
        setInitButton_->setEnabled(model_.CanSetInit());
    }
    NowUpdate = false;
    adjustSize();
}

bool TTRDataVarSetupForm::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::FocusOut && watched == pendingEdit_ && valueTimer_->isActive()) {
        TakePending();
        UpdateView();
        return false;
    }
    if (event->type() != QEvent::KeyPress)
        return QDialog::eventFilter(watched, event);
    auto *key = static_cast<QKeyEvent *>(event);
    if (watched == enumEdit_ && IsEnter(key)) {
        if (pendingEdit_ == enumEdit_)
            TakePending();
        else
            model_.TakeValueText(TTrDataVarSetupModel::GroupEnum, enumEdit_->text());
        if (model_.Selected + 1 < int32_t(model_.Enum.size()))
            ++model_.Selected;
        UpdateView();
        enumEdit_->selectAll();
        return true;
    }
    if (watched == enumCombo_ && IsEnter(key)) {
        if (enumCombo_->currentIndex() + 1 < enumCombo_->count())
            enumCombo_->setCurrentIndex(enumCombo_->currentIndex() + 1);
        return true;
    }
    if (watched == enumList_) {
        const bool msgId = model_.VarType() == TrDataVarType::MsgId;
        QWidget *field = msgId ? static_cast<QWidget *>(enumCombo_) : enumEdit_;
        const bool digit = key->text().size() == 1 && key->text().at(0).isDigit();
        if (IsEnter(key) || digit) {
            field->setFocus();
            if (digit && !msgId) {
                enumEdit_->setText(key->text());
                ValueEdited(enumEdit_, TTrDataVarSetupModel::GroupEnum);
            }
            return true;
        }
        return false;
    }
    if (IsEnter(key)) {
        // Enter walks name, initial value, minimum, maximum, then OK.
        QWidget *chain[] = {nameEdit_, valueEdit_[0], valueEdit_[1], valueEdit_[2]};
        for (size_t i = 0; i < std::size(chain); ++i) {
            if (watched != chain[i])
                continue;
            if (watched != nameEdit_) {
                TakePending();
                UpdateView();
            }
            if (i + 1 < std::size(chain) && model_.ValuesVisible())
                chain[i + 1]->setFocus();
            else
                okButton_->setFocus();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TTRDataVarSetupForm::OKButtonClick()
{
    TakePending();
    model_.Name = nameEdit_->text();
    model_.Apply();
    accept();
}
