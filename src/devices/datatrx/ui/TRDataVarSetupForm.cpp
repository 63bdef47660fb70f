/*
 * Edits one variable through a model, with typed values held back until they are complete.
 * ValueEdited notes the field and starts a timer; TakePending hands the text over when the timer
 * fires, the focus leaves, Enter is pressed or another action begins. Type, preset and list
 * actions keep one order: take the pending text, change the model, redraw with UpdateView.
 * NowUpdate is set during a redraw so that handlers ignore signals raised by code. The event
 * filter adds the keyboard path through the fields and the list.
 */
#include "devices/datatrx/ui/TRDataVarSetupForm.h"

#include "base/LanguageTexts.h"
#include "devices/datatrx/TRDataValues.h"
#include "devices/datatrx/ui/TRDataWidgets.h"
#include "ui_TRDataVarSetupForm.h"

#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>

namespace {

// Pause in milliseconds after the last keystroke before typed text goes to the model.
constexpr int kValueEditMs = 2500;
constexpr int kListRows = 8;
constexpr int kListWidth = 420;

// setText moves the cursor to the end and drops the selection and undo history, so an unchanged
// text is left alone.
void SetTextKept(QLineEdit *e, const QString &text)
{
    if (e->text() != text)
        e->setText(text);
}

// Works on a copy of the field's palette, so the other colour roles stay as they are.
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

TTRDataVarSetupForm::TTRDataVarSetupForm(TTrDataVarSetupModel &model, QWidget *parent)
    : QDialog(parent), ui_(std::make_unique<Ui::TTRDataVarSetupForm>()), model_(model)
{
    BindForm();
    SetTexts();
    setWindowTitle(model_.Caption());
    valueTimer_ = new QTimer(this);
    valueTimer_->setObjectName(QStringLiteral("ValueEditTimer"));
    valueTimer_->setSingleShot(true);
    valueTimer_->setInterval(kValueEditMs);
    // Connecting before the combos are filled raises no handler, because their activated signal
    // follows user choices only.
    Connect();

    // Opening: the string lengths the device keeps, the record's type chosen.
    for (const TTrDataTxItem &item : model_.StringLengthItems())
        ui_->StringLengthCombo->addItem(item.first, item.second);
    // A type that is not in the list gives -1, which max turns into 0, so a length is already
    // chosen if the user switches to strings.
    ui_->StringLengthCombo->setCurrentIndex(std::max(0, ui_->StringLengthCombo->findData(model_.VarType())));
    ui_->EnumValueCombo->clear();
    for (const TTrDataTxItem &item : model_.MsgIdItems)
        ui_->EnumValueCombo->addItem(item.first, item.second);
    // The first row serves as a prompt: its text is replaced here, and the combo's handler ignores
    // index 0.
    if (ui_->EnumValueCombo->count() > 0)
        ui_->EnumValueCombo->setItemText(0, Lng("ObjData/Variables/EnumSelectValue"));
    ui_->EnumBox->setChecked(model_.EnumChecked);
    UpdateView();
    if (model_.VarType() == 0)
        ui_->TypeGroup->setFocus();
    else
        ui_->NameEdit->setFocus();
}

QString TTRDataVarSetupForm::Lng(const char *path) const { return LngText(model_.Doc(), QLatin1String(path)); }

TTRDataVarSetupForm::~TTRDataVarSetupForm() = default;

// The form's controls the code works with by kind: the numeric types, the value groups with their
// fields and presets.
void TTRDataVarSetupForm::BindForm()
{
    ui_->setupUi(this);
    // Array order carries meaning. Index i of typeNum_ stands for type UInt32 + i, and the value
    // arrays run initial, minimum, maximum, which the model numbers as groups 1, 2 and 3.
    typeNum_ = {ui_->VarType28Button, ui_->VarType29Button, ui_->VarType30Button, ui_->VarType31Button};
    valueGroup_ = {ui_->InitGroup, ui_->MinGroup, ui_->MaxGroup};
    valueEdit_ = {ui_->InitEdit, ui_->MinEdit, ui_->MaxEdit};
    presetButton_ = {{{ui_->InitPreset0, ui_->InitPreset1, ui_->InitPreset2, ui_->InitPreset3, ui_->InitPreset4},
                      {ui_->MinPreset0, ui_->MinPreset1, ui_->MinPreset2, ui_->MinPreset3, ui_->MinPreset4},
                      {ui_->MaxPreset0, ui_->MaxPreset1, ui_->MaxPreset2, ui_->MaxPreset3, ui_->MaxPreset4}}};
    // Eight text lines plus 16 pixels: a font height of 15 gives 15 * 8 + 16 = 136.
    ui_->EnumList->setFixedSize(kListWidth, ui_->EnumList->fontMetrics().height() * kListRows + 16);
}

void TTRDataVarSetupForm::SetTexts()
{
    ui_->TypeGroup->setTitle(Lng("ObjData/Variables/VarType"));
    ui_->VarType0Button->setText(Lng("ObjData/Variables/VarType0"));
    ui_->VarType1Button->setText(Lng("ObjData/Variables/VarType1"));
    QString strings = Lng("ObjData/Variables/VarTypeStrings");
    if (strings.isEmpty() || strings == QLatin1String("???")) {
        strings =
            LngTextDef(model_.Doc(), QStringLiteral("ObjData/Variables/VarTypeStringN"), QStringLiteral("Strings"));
        if (const qsizetype cut = strings.indexOf(QLatin1Char('(')); cut >= 0)
            strings = strings.left(cut).trimmed();
    }
    ui_->VarTypeStringsButton->setText(strings);
    for (int i = 0; i < 4; ++i) {
        const int32_t t = TrDataVarType::UInt32 + i;
        QString text = LngText(model_.Doc(), QStringLiteral("ObjData/Variables/VarType%1").arg(t));
        if (t == TrDataVarType::UInt32 && (text.isEmpty() || text == QLatin1String("???")))
            text = QStringLiteral("uint32");
        typeNum_[size_t(i)]->setText(text);
    }
    ui_->EnumBox->setText(Lng("ObjData/Variables/VarTypeEnum"));
    ui_->NameGroup->setTitle(Lng("ObjData/Variables/VarNote"));
    ui_->NameEdit->setText(model_.Name);
    const char *titles[3] = {"ObjData/Variables/VarPowerOnVal", "ObjData/Variables/VarMinimum",
                             "ObjData/Variables/VarMaximum"};
    for (size_t g = 0; g < 3; ++g)
        valueGroup_[g]->setTitle(Lng(titles[g]));
    ui_->EnumGroup->setTitle(Lng("ObjData/Variables/EnumTitle"));
    const std::pair<QPushButton *, const char *> buttons[] = {
        {ui_->EnumSetInitButton, "ObjData/Variables/EnumSetInit"},
        {ui_->EnumInsertButton, "Buttons/Insert"},
        {ui_->EnumDeleteButton, "Buttons/Delete"},
        {ui_->EnumUpButton, "ControlTab/MoveUpButton"},
        {ui_->EnumDownButton, "ControlTab/MoveDownButton"},
        {ui_->OKButton, "Buttons/OK"},
        {ui_->CancelButton, "Buttons/Cancel"},
    };
    for (const auto &[button, text] : buttons)
        button->setText(Lng(text));
}

void TTRDataVarSetupForm::Connect()
{
    connect(ui_->VarType0Button, &QRadioButton::clicked, this, [this] { TypeChosen(0); });
    connect(ui_->VarType1Button, &QRadioButton::clicked, this, [this] { TypeChosen(1); });
    // The combo's data is itself the type number, so choosing strings means choosing the length
    // currently set there. TypeChosen redraws first, which makes the combo visible before its list
    // opens.
    connect(ui_->VarTypeStringsButton, &QRadioButton::clicked, this, [this] {
        if (NowUpdate)
            return;
        TypeChosen(ui_->StringLengthCombo->currentData().toInt());
        ui_->StringLengthCombo->showPopup();
    });
    connect(ui_->StringLengthCombo, &QComboBox::activated, this, [this] {
        if (!NowUpdate)
            TypeChosen(ui_->StringLengthCombo->currentData().toInt());
    });
    for (int i = 0; i < 4; ++i)
        connect(typeNum_[size_t(i)], &QRadioButton::clicked, this, [this, i] {
            TypeChosen(TrDataVarType::UInt32 + i);
            ui_->NameEdit->setFocus();
        });
    connect(ui_->EnumBox, &QCheckBox::clicked, this, [this](bool on) {
        if (NowUpdate)
            return;
        // Taken before the mode changes, because the redraw would otherwise replace the typed text
        // with the model's value.
        TakePending();
        model_.EnumChecked = on;
        UpdateView();
    });
    // Unlike the values, the name goes to the model with each keystroke and never becomes pending.
    connect(ui_->NameEdit, &QLineEdit::textEdited, this, [this](const QString &s) { model_.Name = s; });
    for (size_t g = 0; g < 3; ++g) {
        const int32_t group = int32_t(g) + 1;
        connect(valueEdit_[g], &QLineEdit::textEdited, this, [this, g, group] { ValueEdited(valueEdit_[g], group); });
        valueEdit_[g]->installEventFilter(this);
        for (QPushButton *b : presetButton_[g])
            connect(b, &QPushButton::clicked, this, [this, b, group] {
                if (NowUpdate)
                    return;
                // A half-typed value is settled first and the preset then has the last word. The
                // value is read from the tag at click time, because UpdateView rewrites the tags.
                TakePending();
                model_.SetValue(group, uint32_t(b->property("tag").toUInt()));
                UpdateView();
            });
    }
    ui_->NameEdit->installEventFilter(this);
    connect(ui_->EnumValueEdit, &QLineEdit::textEdited, this,
            [this] { ValueEdited(ui_->EnumValueEdit, TTrDataVarSetupModel::GroupEnum); });
    ui_->EnumValueEdit->installEventFilter(this);
    ui_->EnumValueCombo->installEventFilter(this);
    ui_->EnumList->installEventFilter(this);
    // The redraw puts the model's own form of the value back into the field, together with its
    // range colour.
    connect(valueTimer_, &QTimer::timeout, this, [this] {
        TakePending();
        UpdateView();
    });
    // A row of -1 means the list has no current item. Row changes made by UpdateView itself are
    // filtered out by NowUpdate.
    connect(ui_->EnumList, &QListWidget::currentRowChanged, this, [this](int row) {
        if (NowUpdate || row < 0)
            return;
        // Has to run before Selected moves: an enumeration text is passed to the model without an
        // entry index.
        TakePending();
        model_.Selected = row;
        UpdateView();
    });
    connect(ui_->EnumList, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem *item) {
        if (NowUpdate)
            return;
        TakePending();
        model_.DoubleClick(ui_->EnumList->row(item));
        UpdateView();
    });
    connect(ui_->EnumValueCombo, &QComboBox::activated, this, [this](int i) {
        if (NowUpdate || i <= 0)
            return;
        TakePending();
        model_.ChooseListValue(ui_->EnumValueCombo->itemData(i).toInt());
        UpdateView();
        // Back on the list, the arrow keys can pick another entry and Enter leads to the combo
        // again.
        ui_->EnumList->setFocus();
    });
    const std::pair<QPushButton *, void (TTrDataVarSetupModel::*)()> actions[] = {
        {ui_->EnumUpButton, &TTrDataVarSetupModel::MoveUp},
        {ui_->EnumDownButton, &TTrDataVarSetupModel::MoveDown},
        {ui_->EnumDeleteButton, &TTrDataVarSetupModel::Delete},
        {ui_->EnumInsertButton, &TTrDataVarSetupModel::Insert},
        {ui_->EnumSetInitButton, &TTrDataVarSetupModel::SetAsInit},
    };
    // The capture copies the member pointer, since a C++17 lambda cannot capture the structured
    // binding directly.
    for (const auto &[button, action] : actions)
        connect(button, &QPushButton::clicked, this, [this, a = action] {
            if (NowUpdate)
                return;
            TakePending();
            (model_.*a)();
            UpdateView();
        });
    connect(ui_->OKButton, &QPushButton::clicked, this, &TTRDataVarSetupForm::OKButtonClick);
    connect(ui_->CancelButton, &QPushButton::clicked, this, &QDialog::reject);
    // Keeps a timer started just before closing from changing the model after the dialog has
    // finished.
    connect(this, &QDialog::finished, valueTimer_, &QTimer::stop);
}

void TTRDataVarSetupForm::TypeChosen(int32_t type)
{
    if (NowUpdate)
        return;
    // The text was typed under the old type, so it must reach the model before ChooseType.
    TakePending();
    model_.ChooseType(type);
    UpdateView();
}

void TTRDataVarSetupForm::ValueEdited(QLineEdit *edit, int32_t group)
{
    if (NowUpdate)
        return;
    // Only one field can be pending, so text waiting in another field is taken first. In the same
    // field the wait just starts again: keys at 0, 1000 and 2000 ms are taken at 4500 ms.
    if (valueTimer_->isActive() && pendingEdit_ != edit)
        TakePending();
    // The tooltip background marks a field whose text the model does not have yet.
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
    // Cleared before the model is called, so a second call finds nothing pending and returns.
    pendingEdit_ = nullptr;
    model_.TakeValueText(pendingGroup_, edit->text());
    SetBase(edit, palette().color(QPalette::Base));
}

void TTRDataVarSetupForm::UpdateView()
{
    if (NowUpdate)
        return;
    NowUpdate = true;
    // This stops the timer but leaves pendingEdit_ set. Pending text must therefore be taken
    // before a redraw, or the field is overwritten with the model's value.
    valueTimer_->stop();
    const int32_t type = model_.VarType();
    // A variable opened with another type is offered no button for type 0.
    ui_->VarType0Button->setVisible(model_.OpenedType() == 0);
    ui_->VarType0Button->setChecked(type == 0);
    ui_->VarType1Button->setChecked(type == 1);
    ui_->VarTypeStringsButton->setChecked(model_.StringType());
    ui_->VarTypeStringsButton->setEnabled(ui_->StringLengthCombo->count() > 0);
    for (int i = 0; i < 4; ++i)
        typeNum_[size_t(i)]->setChecked(type == TrDataVarType::UInt32 + i);
    // Read only after all the type buttons are set: radio buttons of one parent exclude each other
    // by default, so checking a numeric type is what clears this one.
    ui_->StringLengthCombo->setVisible(ui_->VarTypeStringsButton->isChecked());
    if (model_.StringType())
        ui_->StringLengthCombo->setCurrentIndex(ui_->StringLengthCombo->findData(type));
    ui_->EnumBox->setVisible(model_.EnumVisible());
    ui_->EnumBox->setChecked(model_.EnumChecked);
    // The limit is at least 1, even if NameRoom gives 0 or less. A longer text already in the
    // field is cut to fit.
    ui_->NameEdit->setMaxLength(std::max(1, model_.NameRoom()));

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
            // The tag carries the preset's value to the click handler.
            b->setProperty("tag", uint(p.Value));
        }
    }

    const bool enumMode = model_.EnumMode();
    ui_->EnumGroup->setVisible(enumMode);
    if (enumMode) {
        // Comes first so that the count, the texts and the selection below are read from the
        // normalised entries.
        model_.NormaliseEnum();
        const int count = int(model_.Enum.size());
        // Rows are added or removed at the end and only differing texts rewritten, so the
        // remaining items survive a redraw. takeItem gives up ownership, hence the delete.
        while (ui_->EnumList->count() > count)
            delete ui_->EnumList->takeItem(ui_->EnumList->count() - 1);
        while (ui_->EnumList->count() < count)
            ui_->EnumList->addItem(QString());
        for (int i = 0; i < count; ++i)
            if (ui_->EnumList->item(i)->text() != model_.EntryText(i))
                ui_->EnumList->item(i)->setText(model_.EntryText(i));
        const int columns = model_.EnumColumns();
        // The width left is 420 - 8 = 412, so four columns get 103 pixels each and three get 137
        // by integer division. The column count must not be 0.
        ui_->EnumList->setGridSize(QSize((kListWidth - 8) / columns, ui_->EnumList->fontMetrics().height() + 2));
        ui_->EnumList->setCurrentRow(model_.Selected);
        const bool msgId = type == TrDataVarType::MsgId;
        ui_->EnumValueCombo->setVisible(msgId);
        ui_->EnumValueEdit->setVisible(!msgId);
        // A value missing from the combo falls back to row 0, the prompt.
        if (msgId)
            ui_->EnumValueCombo->setCurrentIndex(
                std::max(0, ui_->EnumValueCombo->findData(model_.SelectedListValue())));
        else
            SetTextKept(ui_->EnumValueEdit, model_.SelectedValueText());
        ui_->EnumUpButton->setEnabled(model_.CanMoveUp());
        ui_->EnumDownButton->setEnabled(model_.CanMoveDown());
        ui_->EnumDeleteButton->setEnabled(model_.CanDelete());
        ui_->EnumInsertButton->setEnabled(model_.CanInsert());
        ui_->EnumSetInitButton->setEnabled(model_.CanSetInit());
    }
    NowUpdate = false;
    // The type decides which groups are visible, so the window is fitted again after each redraw.
    adjustSize();
}

// Returning true consumes a key, which keeps Enter from also reaching the dialog and pressing its
// default button. Returning false lets the watched control handle the event as usual.
bool TTRDataVarSetupForm::eventFilter(QObject *watched, QEvent *event)
{
    // Leaving a field takes its text without waiting for the timer. The focus event itself still
    // goes on to the field.
    if (event->type() == QEvent::FocusOut && watched == pendingEdit_ && valueTimer_->isActive()) {
        TakePending();
        UpdateView();
        return false;
    }
    if (event->type() != QEvent::KeyPress)
        return QDialog::eventFilter(watched, event);
    auto *key = static_cast<QKeyEvent *>(event);
    // Enter takes the text even if nothing was typed, then moves to the next entry. With three
    // entries, Selected goes from 1 to 2 and stays at 2, since 2 + 1 < 3 is false. Selecting the
    // text lets the next value replace it.
    if (watched == ui_->EnumValueEdit && IsEnter(key)) {
        if (pendingEdit_ == ui_->EnumValueEdit)
            TakePending();
        else
            model_.TakeValueText(TTrDataVarSetupModel::GroupEnum, ui_->EnumValueEdit->text());
        if (model_.Selected + 1 < int32_t(model_.Enum.size()))
            ++model_.Selected;
        UpdateView();
        ui_->EnumValueEdit->selectAll();
        return true;
    }
    if (watched == ui_->EnumValueCombo && IsEnter(key)) {
        if (ui_->EnumValueCombo->currentIndex() + 1 < ui_->EnumValueCombo->count())
            ui_->EnumValueCombo->setCurrentIndex(ui_->EnumValueCombo->currentIndex() + 1);
        return true;
    }
    if (watched == ui_->EnumList) {
        const bool msgId = model_.VarType() == TrDataVarType::MsgId;
        QWidget *field = msgId ? static_cast<QWidget *>(ui_->EnumValueCombo) : ui_->EnumValueEdit;
        const bool digit = key->text().size() == 1 && key->text().at(0).isDigit();
        // A digit pressed on the list starts a new value in the edit field, replacing the old
        // text. ValueEdited is called by hand because setText does not raise textEdited.
        if (IsEnter(key) || digit) {
            field->setFocus();
            if (digit && !msgId) {
                ui_->EnumValueEdit->setText(key->text());
                ValueEdited(ui_->EnumValueEdit, TTrDataVarSetupModel::GroupEnum);
            }
            return true;
        }
        return false;
    }
    if (IsEnter(key)) {
        // Enter walks name, initial value, minimum, maximum, then OK.
        QWidget *chain[] = {ui_->NameEdit, valueEdit_[0], valueEdit_[1], valueEdit_[2]};
        for (size_t i = 0; i < std::size(chain); ++i) {
            if (watched != chain[i])
                continue;
            if (watched != ui_->NameEdit) {
                TakePending();
                UpdateView();
            }
            // With values visible, the name (i = 0) leads to the initial value, and the maximum (i
            // = 3) to OK because 3 + 1 < 4 is false. With values hidden, the name leads straight
            // to OK.
            if (i + 1 < std::size(chain) && model_.ValuesVisible())
                chain[i + 1]->setFocus();
            else
                ui_->OKButton->setFocus();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TTRDataVarSetupForm::OKButtonClick()
{
    TakePending();
    // Read from the field again because setMaxLength may have shortened the name without raising
    // textEdited. Both this and the pending value must be in the model before Apply.
    model_.Name = ui_->NameEdit->text();
    model_.Apply();
    accept();
}
