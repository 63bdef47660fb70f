/*
 * Lets the user edit one data transceiver message and passes the changes to a model that holds the
 * working copy. The enable, header and filter handlers first take a frame still being typed, then
 * change the model, then call MsgUpdate to redraw the controls from it. One timer takes a typed
 * frame after a pause, the other keeps the macro panel in step with the caret while a frame field
 * has the focus. frameTag_ records which field is waiting, and NowUpdate keeps those handlers from
 * acting during a redraw. OKButtonClick writes the record through the model's Apply.
 */
#include "devices/datatrx/ui/TRDataMsgEditForm.h"

#include "base/LanguageTexts.h"
#include "devices/datatrx/TRDataValues.h"
#include "devices/datatrx/ui/TRDataWidgets.h"
#include "ui_TRDataMsgEditForm.h"

#include <cstring>

#include <QAbstractItemView>
#include <QComboBox>
#include <QEvent>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

namespace {

// The tags tell in which field a frame was typed. Zero stays free, because frameTag_ uses it for
// "nothing waiting".
constexpr int32_t kHexTag = 1000;
constexpr int32_t kTextTag = 1001;
constexpr int kFrameEditMs = 3000;
constexpr int kMakroMs = 100;

// Refills a combo only when its items differ, so a redraw does not close an open list.
void FillCombo(QComboBox *c, const std::vector<TTrDataTxItem> &items)
{
    bool same = c->count() == int(items.size());
    for (int i = 0; same && i < c->count(); ++i)
        same = c->itemText(i) == items[size_t(i)].first && c->itemData(i).toInt() == items[size_t(i)].second;
    if (same)
        return;
    c->clear();
    for (const TTrDataTxItem &item : items)
        c->addItem(item.first, item.second);
}

void Select(QComboBox *c, int32_t value)
{
    // The macro timer leads here ten times a second, so a list the user has open keeps its
    // highlighted row. A value that is not in the list gives -1 from findData, which leaves the
    // combo without a selection.
    if (c->view()->isVisible())
        return;
    c->setCurrentIndex(c->findData(value));
}

// Replaces the text only when it differs, keeping the caret where it was (within the new text).
void SetTextKept(QLineEdit *e, const QString &text)
{
    // setText moves the caret to the end and drops the undo history, so an equal text is not set
    // again. When the text does change, a caret at 9 in a new text of 6 characters lands at 6.
    if (e->text() == text)
        return;
    const int caret = e->cursorPosition();
    e->setText(text);
    e->setCursorPosition(std::min(caret, int(text.size())));
}

// The conversions that share one width list (and one parameter list).
int32_t WidthGroup(int32_t c)
{
    // The range check must come before strchr: for c = 0 strchr would find the string's closing
    // zero, and the cast to char would turn 0x12A into '*'.
    if (c > 0 && c < 256 && std::strchr("*FXbdfisux", char(c)))
        return 1;
    return c == 'm' ? 2 : 0;
}
// Setting bit 0x20 joins the letter cases: 'F' (0x46) becomes 'f' (0x66), so the two share a
// group, while '*' (0x2A) and 'c' (0x63) already have the bit and stay as they are. Other
// conversions fall into group 0.
int32_t ParamGroup(int32_t c) { return c == '*' || c == 'F' || c == 'f' || c == 'c' ? c | 0x20 : 0; }

} // namespace

// The order matters. BindForm creates the widgets that the later steps use, and the timers must
// exist before Connect, which connects to frameTimer_. The lists are filled before the closing
// MsgUpdate, because it selects rows by their data and would find none in an empty list. The model
// is held by reference and must outlive the form.
TTRDataMsgEditForm::TTRDataMsgEditForm(TTrDataMsgEditModel &model, QWidget *parent)
    : QDialog(parent), ui_(std::make_unique<Ui::TTRDataMsgEditForm>()), model_(model)
{
    BindForm();
    SetTexts();
    setWindowTitle(model_.Caption());
    QPalette pal = palette();
    pal.setColor(QPalette::Window, model_.MsgTypeTx ? QColor(0xFF, 0xFF, 0xC2) : QColor(0xC2, 0xFF, 0xC2));
    setPalette(pal);
    setAutoFillBackground(true);

    frameTimer_ = new QTimer(this);
    frameTimer_->setSingleShot(true);
    frameTimer_->setInterval(kFrameEditMs);
    connect(frameTimer_, &QTimer::timeout, this, [this] {
        TakePending();
        MsgUpdate();
    });
    makroTimer_ = new QTimer(this);
    makroTimer_->setInterval(kMakroMs);
    connect(makroTimer_, &QTimer::timeout, this, &TTRDataMsgEditForm::ShowMakroAtCaret);

    Connect();
    FillLists();
    ui_->TxSetupGroup->setVisible(model_.MsgTypeTx);
    ui_->RxSetupGroup->setVisible(!model_.MsgTypeTx);
    ui_->NoteEdit->setText(model_.Note);
    ui_->MakroPanel->hide();
    MsgUpdate();
}

void TTRDataMsgEditForm::Connect()
{
    // textEdited comes from the user's typing and not from setText, so the redraw in MsgUpdate
    // does not start the pause again.
    connect(ui_->DataHexEdit, &QLineEdit::textEdited, this, [this] { FrameEdited(kHexTag); });
    connect(ui_->DataTextEdit, &QLineEdit::textEdited, this, [this] { FrameEdited(kTextTag); });
    for (QLineEdit *e : {ui_->DataHexEdit, ui_->DataTextEdit})
        e->installEventFilter(this);
    connect(ui_->NoteEdit, &QLineEdit::returnPressed, ui_->OKButton, [this] { ui_->OKButton->setFocus(); });
    connect(ui_->EnableButton, &QPushButton::clicked, this, [this] {
        if (NowUpdate)
            return;
        // The typed frame goes into the model before the state changes, since MsgUpdate then
        // rewrites both frame fields from the model and would wipe out what was not taken.
        TakePending();
        model_.ShadowDisabled = false;
        MsgUpdate();
    });
    connect(ui_->DisableButton, &QPushButton::clicked, this, [this] {
        if (NowUpdate)
            return;
        TakePending();
        model_.ShadowDisabled = true;
        MsgUpdate();
    });
    // The header byte comes from the chosen row's data, not from its position in the list. With a
    // record index of zero or less the choice is ignored.
    for (int i = 0; i < 7; ++i)
        connect(hCombo_[i], &QComboBox::activated, this, [this, i] {
            if (NowUpdate || model_.RecIndex() <= 0)
                return;
            TakePending();
            model_.ShadowHeader[size_t(i)] = uint8_t(hCombo_[i]->currentData().toInt());
            MsgUpdate();
        });
    connect(ui_->RxFilterCombo, &QComboBox::activated, this, [this](int i) {
        if (NowUpdate)
            return;
        TakePending();
        model_.RxFilterIf = i == 1;
        MsgUpdate();
    });
    const std::pair<QComboBox *, TTrDataMsgEditModel::TMakroList> lists[] = {
        {ui_->MakroTypeCombo, TTrDataMsgEditModel::ListConversion},
        {ui_->MakroIndexCombo, TTrDataMsgEditModel::ListIndex},
        {ui_->MakroParamCombo, TTrDataMsgEditModel::ListParam},
        {ui_->MakroWidthCombo, TTrDataMsgEditModel::ListWidth},
    };
    // The init captures copy the parts of the pair, because before C++20 a lambda could not
    // capture a structured binding by name.
    for (const auto &[combo, list] : lists)
        connect(combo, &QComboBox::activated, this, [this, c = combo, l = list] { MakroChosen(l, c); });
    connect(ui_->OKButton, &QPushButton::clicked, this, &TTRDataMsgEditForm::OKButtonClick);
    connect(ui_->CancelButton, &QPushButton::clicked, this, &QDialog::reject);
    // finished follows both accept and reject, so a frame typed just before Cancel is not taken
    // after the dialog has closed.
    connect(this, &QDialog::finished, frameTimer_, &QTimer::stop);
}

// The lists as the message opens: the macro lists, the header lists of a transmit message or the
// receive filter and indexes.
void TTRDataMsgEditForm::FillLists()
{
    FillCombo(ui_->MakroTypeCombo, model_.ConversionItems());
    FillCombo(ui_->MakroIndexCombo, model_.ValueIndexItems());
    if (model_.MsgTypeTx) {
        for (int i = 0; i < 6; ++i) {
            TrDataFillTxParamCombo(model_.Doc(), i, hCombo_[i], -1, false);
            hLabel_[i]->setText(TrDataTxParamText(model_.Doc(), i, -1, false));
        }
        // H6 gets a row for every byte value, from "(0)" to "(255)", with the value itself as
        // data, so the lookup in MsgUpdate finds a row for each byte.
        for (int v = 0; v < 256; ++v)
            hCombo_[6]->addItem(QStringLiteral("(%1)").arg(v), v);
        hLabel_[6]->setText(Lng("ObjData/Msgs/TxH6"));
    } else {
        ui_->RxFilterCombo->addItems({Lng("ObjData/Msgs/RxFilterAlways"), Lng("ObjData/Msgs/RxFilterIfTxMsg")});
        const std::vector<TTrDataTxItem> items = model_.RxIndexItems();
        for (int k = 0; k < 2; ++k) {
            FillCombo(rxIndexCombo_[k], items);
            // An index missing from the items leaves the combo unselected, and OKButtonClick then
            // reads it as 0.
            rxIndexCombo_[k]->setCurrentIndex(rxIndexCombo_[k]->findData(model_.RxIndex[size_t(k)]));
        }
    }
}

// The form's controls the code works with by number: the header lists H0-H6 and the receive
// indexes.
void TTRDataMsgEditForm::BindForm()
{
    // setupUi has to run first, because the pointers collected below come from it. The arrays do
    // not own the widgets, which are deleted with the form.
    ui_->setupUi(this);
    QComboBox *const combos[7] = {ui_->TxH0Combo, ui_->TxH1Combo, ui_->TxH2Combo, ui_->TxH3Combo,
                                  ui_->TxH4Combo, ui_->TxH5Combo, ui_->TxH6Combo};
    QLabel *const labels[7] = {ui_->TxH0Label, ui_->TxH1Label, ui_->TxH2Label, ui_->TxH3Label,
                               ui_->TxH4Label, ui_->TxH5Label, ui_->TxH6Label};
    std::copy(std::begin(combos), std::end(combos), hCombo_);
    std::copy(std::begin(labels), std::end(labels), hLabel_);
    rxIndexCombo_[0] = ui_->RxIndex1Combo;
    rxIndexCombo_[1] = ui_->RxIndex2Combo;
    QPalette pal = ui_->DataHexSkippedLabel->palette();
    pal.setColor(QPalette::WindowText, QColor(0xC0, 0x00, 0x00));
    ui_->DataHexSkippedLabel->setPalette(pal);
    ui_->DataHexSkippedLabel->hide();
}

void TTRDataMsgEditForm::SetTexts()
{
    ui_->DataGroup->setTitle(Lng("ObjData/Msgs/DataDefine"));
    ui_->EnableButton->setText(Lng("ObjData/Msgs/StEnable"));
    ui_->DisableButton->setText(Lng("ObjData/Msgs/StDisable"));
    ui_->DataHexLabel->setText(Lng("ObjData/Msgs/DataHEX"));
    ui_->DataTextLabel->setText(Lng("ObjData/Msgs/DataText"));
    ui_->EscapeLabel->setText(
        LngTextDef(model_.Doc(), QStringLiteral("ObjData/Msgs/EscapeChars"),
                   QStringLiteral("Escape characters (\\b,\\t,\\n,\\v,\\f,\\r and \\x01 - \\xFF)")));
    ui_->EscapeLabel->setToolTip(Lng("ObjData/Msgs/EscapeCharsHint"));
    ui_->MakrosLabel->setText(Lng("ObjData/Msgs/Makros"));
    ui_->MakrosLabel->setToolTip(Lng("ObjData/Msgs/MakrosHint"));
    ui_->MakroPanel->setTitle(Lng("ObjData/Msgs/Makros"));
    ui_->MakroTypeLabel->setText(
        LngTextDef(model_.Doc(), QStringLiteral("ObjData/Msgs/MakroType"), QStringLiteral("Type")));
    ui_->MakroIndexLabel->setText(Lng("ObjData/Control/ValueIndex"));
    ui_->TxSetupGroup->setTitle(Lng("ObjData/Msgs/TxSetup"));
    ui_->TxBurstGroup->setTitle(Lng("ObjData/Msgs/TxBurst"));
    ui_->RxSetupGroup->setTitle(Lng("ObjData/Msgs/RxSetup"));
    ui_->RxOrLabel->setText(Lng("ObjData/Msgs/RxFilterOr"));
    ui_->NoteGroup->setTitle(Lng("ObjData/Variables/VarNote"));
    ui_->OKButton->setText(Lng("Buttons/OK"));
    ui_->CancelButton->setText(Lng("Buttons/Cancel"));
}

void TTRDataMsgEditForm::MsgUpdate()
{
    if (NowUpdate)
        return;
    // While this is set the handlers return at once, and a nested call ends at the check above.
    // There is no early return below, so the flag is cleared again at the end.
    NowUpdate = true;
    const bool enabled = !model_.ShadowDisabled;
    ui_->DataGroup->setProperty("tag", model_.RecIndex());
    ui_->EnableButton->setChecked(enabled);
    ui_->EnableButton->setFlat(enabled);
    ui_->DisableButton->setChecked(!enabled);
    ui_->DisableButton->setFlat(!enabled);
    // A header value with no matching row leaves its combo without a selection, while the model
    // keeps the value.
    if (model_.MsgTypeTx) {
        for (int i = 0; i < 7; ++i)
            hCombo_[i]->setCurrentIndex(hCombo_[i]->findData(model_.ShadowHeader[size_t(i)]));
        ui_->TxSetupGroup->setEnabled(enabled);
    } else {
        // The two receive index lists are shown or hidden here but not reselected: they hold the
        // user's choice themselves until OKButtonClick reads it.
        ui_->RxFilterCombo->setCurrentIndex(model_.RxFilterIf ? 1 : 0);
        for (QWidget *w : {static_cast<QWidget *>(rxIndexCombo_[0]), static_cast<QWidget *>(rxIndexCombo_[1]),
                           static_cast<QWidget *>(ui_->RxOrLabel)})
            w->setVisible(model_.RxFilterIf);
        ui_->RxSetupGroup->setEnabled(enabled);
    }
    // Writing both fields from the model makes an edit in one show up in the other. The caret is
    // kept because ShowMakroAtCaret finds the macro by its position.
    SetTextKept(ui_->DataHexEdit, model_.HexText());
    SetTextKept(ui_->DataTextEdit, model_.EscText());
    const QString skipped = model_.HexSkippedText();
    if (ui_->DataHexSkippedLabel->text() != skipped)
        ui_->DataHexSkippedLabel->setText(skipped);
    ui_->DataHexSkippedLabel->setVisible(!skipped.isEmpty());
    // The text field needs both an enabled message and a frame the model lets be edited as text,
    // while the hex field needs just the first.
    const bool textOn = enabled && model_.TextEditable();
    ui_->DataHexEdit->setEnabled(enabled);
    ui_->DataHexLabel->setEnabled(enabled);
    ui_->DataTextEdit->setEnabled(textOn);
    ui_->DataTextEdit->setReadOnly(!model_.TextEditable());
    QPalette pal = ui_->DataTextEdit->palette();
    pal.setColor(QPalette::Base, model_.TextEditable() ? palette().color(QPalette::Base) : QColor(0xFF, 0xFF, 0xE1));
    ui_->DataTextEdit->setPalette(pal);
    ui_->DataTextLabel->setEnabled(textOn);
    ui_->EscapeLabel->setEnabled(textOn);
    ui_->MakrosLabel->setEnabled(enabled);
    NowUpdate = false;
}

void TTRDataMsgEditForm::FrameEdited(int32_t tag)
{
    if (NowUpdate || model_.RecIndex() <= 0)
        return;
    // Typing in the other field while the first still waits takes the first one now, because
    // frameTag_ can hold one field at a time.
    if (frameTimer_->isActive() && frameTag_ != tag)
        TakePending();
    frameTag_ = tag;
    // Starting a running timer restarts it, so the pause counts from the last key: typing at 0 s
    // and again at 2 s is taken at 5 s.
    frameTimer_->start();
}

void TTRDataMsgEditForm::TakePending()
{
    // When the timeout calls this, the single-shot timer is already inactive, so a tag that is
    // still set also counts as waiting.
    if (!frameTimer_->isActive() && frameTag_ == 0)
        return;
    frameTimer_->stop();
    const int32_t tag = frameTag_;
    frameTag_ = 0;
    if (tag == kHexTag)
        model_.TakeHexText(ui_->DataHexEdit->text());
    else if (tag == kTextTag && ui_->DataTextEdit->isEnabled())
        model_.TakeEscText(ui_->DataTextEdit->text());
}

bool TTRDataMsgEditForm::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == ui_->DataHexEdit || watched == ui_->DataTextEdit) {
        if (event->type() == QEvent::FocusIn) {
            // The field is remembered after the focus leaves it, so a choice made in the panel's
            // lists still knows which frame to rewrite.
            makroSource_ = watched == ui_->DataHexEdit ? kHexTag : kTextTag;
            makroTimer_->start();
        } else if (event->type() == QEvent::FocusOut) {
            // With the timer stopped the panel keeps its last state, which lets the user move from
            // the field into its lists.
            makroTimer_->stop();
            if (frameTimer_->isActive()) {
                TakePending();
                MsgUpdate();
            }
        }
    }
    return QDialog::eventFilter(watched, event);
}

QLineEdit *TTRDataMsgEditForm::MakroField() const
{
    return makroSource_ == kTextTag ? ui_->DataTextEdit : ui_->DataHexEdit;
}

void TTRDataMsgEditForm::ShowMakroAtCaret()
{
    QLineEdit *field = MakroField();
    const TTrDataMsgEditModel::TMakroAt at = TTrDataMsgEditModel::MakroAtCaret(field->text(), field->cursorPosition());
    ui_->EscapeLabel->setVisible(!at.Found);
    ui_->MakrosLabel->setVisible(!at.Found);
    ui_->MakroPanel->setVisible(at.Found);
    if (!at.Found)
        return;
    const TTrDataMakro &m = at.M;
    if (!ui_->MakroTypeCombo->view()->isVisible())
        FillCombo(ui_->MakroTypeCombo, model_.ConversionItems(m.Conversion));
    Select(ui_->MakroTypeCombo, m.Conversion);
    const bool index = TTrDataMsgEditModel::IndexShown(m);
    ui_->MakroIndexLabel->setVisible(index);
    ui_->MakroIndexCombo->setVisible(index);
    Select(ui_->MakroIndexCombo, m.Index);
    ui_->MakroWidthLabel->setText(model_.WidthLabel(m));
    ui_->MakroParamLabel->setText(model_.ParamLabel(m));
    // The width list is rebuilt when the conversion moves to another group or its width has no
    // row. Going from 'd' to 'x' stays in group 1 and keeps a list that has the width, while 'd'
    // to 'm' goes from 1 to 2 and rebuilds it. widthGroup_ starts at -1, which WidthGroup never
    // returns, so the first macro builds the list. While the list is open the group is not
    // recorded either, so a later tick makes up the rebuild.
    if (!ui_->MakroWidthCombo->view()->isVisible() &&
        (WidthGroup(m.Conversion) != widthGroup_ || ui_->MakroWidthCombo->findData(m.Width) < 0)) {
        widthGroup_ = WidthGroup(m.Conversion);
        FillCombo(ui_->MakroWidthCombo, model_.WidthItems(m));
    }
    if (!ui_->MakroParamCombo->view()->isVisible() &&
        (ParamGroup(m.Conversion) != paramGroup_ || ui_->MakroParamCombo->findData(m.Param1) < 0)) {
        paramGroup_ = ParamGroup(m.Conversion);
        FillCombo(ui_->MakroParamCombo, model_.ParamItems(m));
    }
    // Selecting comes after the refills, since adding rows to a cleared combo makes the first one
    // current.
    Select(ui_->MakroWidthCombo, m.Width);
    Select(ui_->MakroParamCombo, m.Param1);
    const bool width = TTrDataMsgEditModel::WidthShown(m), param = TTrDataMsgEditModel::ParamShown(m);
    ui_->MakroWidthLabel->setVisible(width);
    ui_->MakroWidthCombo->setVisible(width);
    ui_->MakroParamLabel->setVisible(param);
    ui_->MakroParamCombo->setVisible(param);
}

void TTRDataMsgEditForm::MakroChosen(TTrDataMsgEditModel::TMakroList list, QComboBox *combo)
{
    QLineEdit *field = MakroField();
    QString text = field->text();
    int32_t caret = field->cursorPosition();
    // RewriteMakro works on local copies of the text and the caret, so when it returns false the
    // field stays untouched.
    if (!TTrDataMsgEditModel::RewriteMakro(text, caret, list, combo->currentData().toInt()))
        return;
    field->setFocus();
    // setText emits no textEdited and moves the caret, so the caret is put back and FrameEdited is
    // called by hand to start the pause. The panel is then refreshed without waiting for the next
    // tick.
    field->setText(text);
    field->setCursorPosition(caret);
    FrameEdited(makroSource_);
    ShowMakroAtCaret();
}

void TTRDataMsgEditForm::OKButtonClick()
{
    // Without this, Apply would write the record without a frame still waiting for its pause.
    TakePending();
    MsgUpdate();
    model_.Note = ui_->NoteEdit->text();
    if (!model_.MsgTypeTx) {
        model_.RxFilterIf = ui_->RxFilterCombo->currentIndex() == 1;
        // A combo without a selection reads as 0 through an empty QVariant, and a negative row
        // value is raised to 0, so the model gets no negative index from here.
        for (int k = 0; k < 2; ++k)
            model_.RxIndex[size_t(k)] = std::max(0, rxIndexCombo_[k]->currentData().toInt());
    }
    model_.Apply();
    accept();
}

QString TTRDataMsgEditForm::Lng(const char *path) const { return LngText(model_.Doc(), QLatin1String(path)); }

// Defined here, where the Ui class is complete; unique_ptr could not delete the type that the
// header only declares.
TTRDataMsgEditForm::~TTRDataMsgEditForm() = default;
