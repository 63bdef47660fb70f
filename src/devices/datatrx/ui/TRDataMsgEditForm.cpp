#include "devices/datatrx/ui/TRDataMsgEditForm.h"

#include "base/LanguageTexts.h"
#include "devices/datatrx/TRDataValues.h"
#include "devices/datatrx/ui/TRDataWidgets.h"

#include <cstring>

#include <QAbstractItemView>
#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace {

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
    if (c->view()->isVisible())
        return;
    c->setCurrentIndex(c->findData(value));
}

// Replaces the text only when it differs, keeping the caret where it was (within the new text).
void SetTextKept(QLineEdit *e, const QString &text)
{
    if (e->text() == text)
        return;
    const int caret = e->cursorPosition();
    e->setText(text);
    e->setCursorPosition(std::min(caret, int(text.size())));
}

// The conversions that share one width list (and one parameter list).
int32_t WidthGroup(int32_t c)
{
    if (c > 0 && c < 256 && std::strchr("*FXbdfisux", char(c)))
        return 1;
    return c == 'm' ? 2 : 0;
}
int32_t ParamGroup(int32_t c) { return c == '*' || c == 'F' || c == 'f' || c == 'c' ? c | 0x20 : 0; }

} // namespace

TTRDataMsgEditForm::TTRDataMsgEditForm(TTrDataMsgEditModel &model, QWidget *parent) : QDialog(parent), model_(model)
{
    setObjectName(QStringLiteral("TTRDataMsgEditForm"));
    Build();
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

    connect(hexEdit_, &QLineEdit::textEdited, this, [this] { FrameEdited(kHexTag); });
    connect(textEdit_, &QLineEdit::textEdited, this, [this] { FrameEdited(kTextTag); });
    for (QLineEdit *e : {hexEdit_, textEdit_})
        e->installEventFilter(this);
    connect(noteEdit_, &QLineEdit::returnPressed, okButton_, [this] { okButton_->setFocus(); });
    connect(enableButton_, &QPushButton::clicked, this, [this] {
        if (NowUpdate)
            return;
        TakePending();
        model_.ShadowDisabled = false;
        MsgUpdate();
    });
    connect(disableButton_, &QPushButton::clicked, this, [this] {
        if (NowUpdate)
            return;
        TakePending();
        model_.ShadowDisabled = true;
        MsgUpdate();
    });
    for (int i = 0; i < 7; ++i)
        connect(hCombo_[i], &QComboBox::activated, this, [this, i] {
            if (NowUpdate || model_.RecIndex() <= 0)
                return;
            TakePending();
            model_.ShadowHeader[size_t(i)] = uint8_t(hCombo_[i]->currentData().toInt());
            MsgUpdate();
        });
    connect(rxFilterCombo_, &QComboBox::activated, this, [this](int i) {
        if (NowUpdate)
            return;
        TakePending();
        model_.RxFilterIf = i == 1;
        MsgUpdate();
    });
    const std::pair<QComboBox *, TTrDataMsgEditModel::TMakroList> lists[] = {
        {typeCombo_, TTrDataMsgEditModel::ListConversion},
        {indexCombo_, TTrDataMsgEditModel::ListIndex},
        {paramCombo_, TTrDataMsgEditModel::ListParam},
        {widthCombo_, TTrDataMsgEditModel::ListWidth},
    };
    for (const auto &[combo, list] : lists)
        connect(combo, &QComboBox::activated, this, [this, c = combo, l = list] { MakroChosen(l, c); });
    connect(okButton_, &QPushButton::clicked, this, &TTRDataMsgEditForm::OKButtonClick);
    connect(cancelButton_, &QPushButton::clicked, this, &QDialog::reject);
    connect(this, &QDialog::finished, frameTimer_, &QTimer::stop);

    // Opening: the lists and the shadows.
    FillCombo(typeCombo_, model_.ConversionItems());
    FillCombo(indexCombo_, model_.ValueIndexItems());
    if (model_.MsgTypeTx) {
        for (int i = 0; i < 6; ++i) {
            TrDataFillTxParamCombo(model_.Doc(), i, hCombo_[i], -1, false);
            hLabel_[i]->setText(TrDataTxParamText(model_.Doc(), i, -1, false));
        }
        for (int v = 0; v < 256; ++v)
            hCombo_[6]->addItem(QStringLiteral("(%1)").arg(v), v);
        hLabel_[6]->setText(Lng("ObjData/Msgs/TxH6"));
    } else {
        rxFilterCombo_->addItems({Lng("ObjData/Msgs/RxFilterAlways"), Lng("ObjData/Msgs/RxFilterIfTxMsg")});
        const std::vector<TTrDataTxItem> items = model_.RxIndexItems();
        for (int k = 0; k < 2; ++k) {
            FillCombo(rxIndexCombo_[k], items);
            rxIndexCombo_[k]->setCurrentIndex(rxIndexCombo_[k]->findData(model_.RxIndex[size_t(k)]));
        }
    }
    txGroup_->setVisible(model_.MsgTypeTx);
    rxGroup_->setVisible(!model_.MsgTypeTx);
    noteEdit_->setText(model_.Note);
    makroPanel_->hide();
    MsgUpdate();
}

void TTRDataMsgEditForm::Build()
{
    auto *top = new QVBoxLayout(this);
    auto named = [](QWidget *w, const char *name) {
        w->setObjectName(QLatin1String(name));
        return w;
    };
    dataGroup_ = static_cast<QGroupBox *>(named(new QGroupBox(Lng("ObjData/Msgs/DataDefine")), "DataGroup"));
    auto *grid = new QGridLayout(dataGroup_);
    enableButton_ = static_cast<QPushButton *>(named(new QPushButton(Lng("ObjData/Msgs/StEnable")), "EnableButton"));
    disableButton_ = static_cast<QPushButton *>(named(new QPushButton(Lng("ObjData/Msgs/StDisable")), "DisableButton"));
    auto *state = new QHBoxLayout;
    for (QPushButton *b : {enableButton_, disableButton_}) {
        b->setCheckable(true);
        state->addWidget(b);
    }
    state->addStretch();
    grid->addLayout(state, 0, 0, 1, 2);
    hexLabel_ = static_cast<QLabel *>(named(new QLabel(Lng("ObjData/Msgs/DataHEX")), "DataHexLabel"));
    hexEdit_ = static_cast<QLineEdit *>(named(new QLineEdit, "DataHexEdit"));
    textLabel_ = static_cast<QLabel *>(named(new QLabel(Lng("ObjData/Msgs/DataText")), "DataTextLabel"));
    textEdit_ = static_cast<QLineEdit *>(named(new QLineEdit, "DataTextEdit"));
    hexEdit_->setMinimumWidth(520);
    hexSkippedLabel_ = static_cast<QLabel *>(named(new QLabel, "DataHexSkippedLabel"));
    hexSkippedLabel_->setWordWrap(true);
    {
        QPalette pal = hexSkippedLabel_->palette();
        pal.setColor(QPalette::WindowText, QColor(0xC0, 0x00, 0x00));
        hexSkippedLabel_->setPalette(pal);
    }
    hexSkippedLabel_->hide();
    grid->addWidget(hexLabel_, 1, 0);
    grid->addWidget(hexEdit_, 1, 1);
    grid->addWidget(hexSkippedLabel_, 2, 1);
    grid->addWidget(textLabel_, 3, 0);
    grid->addWidget(textEdit_, 3, 1);
    escapeLabel_ = static_cast<QLabel *>(
        named(new QLabel(LngTextDef(model_.Doc(), QStringLiteral("ObjData/Msgs/EscapeChars"),
                                    QStringLiteral("Escape characters (\\b,\\t,\\n,\\v,\\f,\\r and \\x01 - \\xFF)"))),
              "EscapeLabel"));
    escapeLabel_->setToolTip(Lng("ObjData/Msgs/EscapeCharsHint"));
    makroHintLabel_ = static_cast<QLabel *>(named(new QLabel(Lng("ObjData/Msgs/Makros")), "MakrosLabel"));
    makroHintLabel_->setToolTip(Lng("ObjData/Msgs/MakrosHint"));
    grid->addWidget(escapeLabel_, 4, 1);
    grid->addWidget(makroHintLabel_, 5, 1);

    makroPanel_ = static_cast<QGroupBox *>(named(new QGroupBox(Lng("ObjData/Msgs/Makros")), "MakroPanel"));
    auto *mg = new QGridLayout(makroPanel_);
    typeLabel_ = static_cast<QLabel *>(
        named(new QLabel(LngTextDef(model_.Doc(), QStringLiteral("ObjData/Msgs/MakroType"), QStringLiteral("Type"))),
              "MakroTypeLabel"));
    typeCombo_ = static_cast<QComboBox *>(named(new QComboBox, "MakroTypeCombo"));
    indexLabel_ = static_cast<QLabel *>(named(new QLabel(Lng("ObjData/Control/ValueIndex")), "MakroIndexLabel"));
    indexCombo_ = static_cast<QComboBox *>(named(new QComboBox, "MakroIndexCombo"));
    widthLabel_ = static_cast<QLabel *>(named(new QLabel, "MakroWidthLabel"));
    widthCombo_ = static_cast<QComboBox *>(named(new QComboBox, "MakroWidthCombo"));
    paramLabel_ = static_cast<QLabel *>(named(new QLabel, "MakroParamLabel"));
    paramCombo_ = static_cast<QComboBox *>(named(new QComboBox, "MakroParamCombo"));
    QLabel *labels[] = {typeLabel_, indexLabel_, widthLabel_, paramLabel_};
    QComboBox *combos[] = {typeCombo_, indexCombo_, widthCombo_, paramCombo_};
    for (int i = 0; i < 4; ++i) {
        mg->addWidget(labels[i], i / 2 * 2, i % 2);
        mg->addWidget(combos[i], i / 2 * 2 + 1, i % 2);
        combos[i]->setMinimumWidth(260);
        combos[i]->setMaxVisibleItems(20);
    }
    grid->addWidget(makroPanel_, 5, 0, 1, 2);
    top->addWidget(dataGroup_);

    txGroup_ = static_cast<QGroupBox *>(named(new QGroupBox(Lng("ObjData/Msgs/TxSetup")), "TxSetupGroup"));
    auto *tg = new QGridLayout(txGroup_);
    auto *burst = static_cast<QGroupBox *>(named(new QGroupBox(Lng("ObjData/Msgs/TxBurst")), "TxBurstGroup"));
    auto *bg = new QGridLayout(burst);
    for (int i = 0; i < 7; ++i) {
        hLabel_[i] = static_cast<QLabel *>(named(new QLabel, qPrintable(QStringLiteral("TxH%1Label").arg(i))));
        hCombo_[i] = static_cast<QComboBox *>(named(new QComboBox, qPrintable(QStringLiteral("TxH%1Combo").arg(i))));
        hCombo_[i]->setProperty("tag", i);
        hCombo_[i]->setMaxVisibleItems(20);
        if (i < 2) {
            bg->addWidget(hLabel_[i], 0, i);
            bg->addWidget(hCombo_[i], 1, i);
        } else {
            const int r = (i - 2) / 3 * 2 + 1, c = (i - 2) % 3;
            tg->addWidget(hLabel_[i], r, c);
            tg->addWidget(hCombo_[i], r + 1, c);
        }
    }
    tg->addWidget(burst, 0, 0, 1, 3);
    top->addWidget(txGroup_);

    rxGroup_ = static_cast<QGroupBox *>(named(new QGroupBox(Lng("ObjData/Msgs/RxSetup")), "RxSetupGroup"));
    auto *rg = new QHBoxLayout(rxGroup_);
    rxFilterCombo_ = static_cast<QComboBox *>(named(new QComboBox, "RxFilterCombo"));
    rxIndexCombo_[0] = static_cast<QComboBox *>(named(new QComboBox, "RxIndex1Combo"));
    rxOrLabel_ = static_cast<QLabel *>(named(new QLabel(Lng("ObjData/Msgs/RxFilterOr")), "RxOrLabel"));
    rxIndexCombo_[1] = static_cast<QComboBox *>(named(new QComboBox, "RxIndex2Combo"));
    for (QWidget *w : {static_cast<QWidget *>(rxFilterCombo_), static_cast<QWidget *>(rxIndexCombo_[0]),
                       static_cast<QWidget *>(rxOrLabel_), static_cast<QWidget *>(rxIndexCombo_[1])})
        rg->addWidget(w);
    for (QComboBox *c : rxIndexCombo_) {
        c->setMinimumWidth(200);
        c->setMaxVisibleItems(20);
    }
    rg->addStretch();
    top->addWidget(rxGroup_);

    auto *note = static_cast<QGroupBox *>(named(new QGroupBox(Lng("ObjData/Variables/VarNote")), "NoteGroup"));
    auto *ng = new QHBoxLayout(note);
    noteEdit_ = static_cast<QLineEdit *>(named(new QLineEdit, "NoteEdit"));
    ng->addWidget(noteEdit_);
    top->addWidget(note);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    okButton_ = static_cast<QPushButton *>(named(new QPushButton(Lng("Buttons/OK")), "OKButton"));
    cancelButton_ = static_cast<QPushButton *>(named(new QPushButton(Lng("Buttons/Cancel")), "CancelButton"));
    okButton_->setDefault(true);
    buttons->addWidget(okButton_);
    buttons->addWidget(cancelButton_);
    top->addLayout(buttons);
    top->setSizeConstraint(QLayout::SetFixedSize);
}

void TTRDataMsgEditForm::MsgUpdate()
{
    if (NowUpdate)
        return;
    NowUpdate = true;
    const bool enabled = !model_.ShadowDisabled;
    dataGroup_->setProperty("tag", model_.RecIndex());
    enableButton_->setChecked(enabled);
    enableButton_->setFlat(enabled);
    disableButton_->setChecked(!enabled);
    disableButton_->setFlat(!enabled);
    if (model_.MsgTypeTx) {
        for (int i = 0; i < 7; ++i)
            hCombo_[i]->setCurrentIndex(hCombo_[i]->findData(model_.ShadowHeader[size_t(i)]));
        txGroup_->setEnabled(enabled);
    } else {
        rxFilterCombo_->setCurrentIndex(model_.RxFilterIf ? 1 : 0);
        for (QWidget *w : {static_cast<QWidget *>(rxIndexCombo_[0]), static_cast<QWidget *>(rxIndexCombo_[1]),
                           static_cast<QWidget *>(rxOrLabel_)})
            w->setVisible(model_.RxFilterIf);
        rxGroup_->setEnabled(enabled);
    }
    SetTextKept(hexEdit_, model_.HexText());
    SetTextKept(textEdit_, model_.EscText());
    const QString skipped = model_.HexSkippedText();
    if (hexSkippedLabel_->text() != skipped)
        hexSkippedLabel_->setText(skipped);
    hexSkippedLabel_->setVisible(!skipped.isEmpty());
    const bool textOn = enabled && model_.TextEditable();
    hexEdit_->setEnabled(enabled);
    hexLabel_->setEnabled(enabled);
    textEdit_->setEnabled(textOn);
    textEdit_->setReadOnly(!model_.TextEditable());
    QPalette pal = textEdit_->palette();
    pal.setColor(QPalette::Base, model_.TextEditable() ? palette().color(QPalette::Base) : QColor(0xFF, 0xFF, 0xE1));
    textEdit_->setPalette(pal);
    textLabel_->setEnabled(textOn);
    escapeLabel_->setEnabled(textOn);
    makroHintLabel_->setEnabled(enabled);
    NowUpdate = false;
}

void TTRDataMsgEditForm::FrameEdited(int32_t tag)
{
    if (NowUpdate || model_.RecIndex() <= 0)
        return;
    if (frameTimer_->isActive() && frameTag_ != tag)
        TakePending();
    frameTag_ = tag;
    frameTimer_->start();
}

void TTRDataMsgEditForm::TakePending()
{
    if (!frameTimer_->isActive() && frameTag_ == 0)
        return;
    frameTimer_->stop();
    const int32_t tag = frameTag_;
    frameTag_ = 0;
    if (tag == kHexTag)
        model_.TakeHexText(hexEdit_->text());
    else if (tag == kTextTag && textEdit_->isEnabled())
        model_.TakeEscText(textEdit_->text());
}

bool TTRDataMsgEditForm::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == hexEdit_ || watched == textEdit_) {
        if (event->type() == QEvent::FocusIn) {
            makroSource_ = watched == hexEdit_ ? kHexTag : kTextTag;
            makroTimer_->start();
        } else if (event->type() == QEvent::FocusOut) {
            makroTimer_->stop();
            if (frameTimer_->isActive()) {
                TakePending();
                MsgUpdate();
            }
        }
    }
    return QDialog::eventFilter(watched, event);
}

QLineEdit *TTRDataMsgEditForm::MakroField() const { return makroSource_ == kTextTag ? textEdit_ : hexEdit_; }

void TTRDataMsgEditForm::ShowMakroAtCaret()
{
    QLineEdit *field = MakroField();
    const TTrDataMsgEditModel::TMakroAt at = TTrDataMsgEditModel::MakroAtCaret(field->text(), field->cursorPosition());
    escapeLabel_->setVisible(!at.Found);
    makroHintLabel_->setVisible(!at.Found);
    makroPanel_->setVisible(at.Found);
    if (!at.Found)
        return;
    const TTrDataMakro &m = at.M;
    if (!typeCombo_->view()->isVisible())
        FillCombo(typeCombo_, model_.ConversionItems(m.Conversion));
    Select(typeCombo_, m.Conversion);
    const bool index = TTrDataMsgEditModel::IndexShown(m);
    indexLabel_->setVisible(index);
    indexCombo_->setVisible(index);
    Select(indexCombo_, m.Index);
    widthLabel_->setText(model_.WidthLabel(m));
    paramLabel_->setText(model_.ParamLabel(m));
    if (!widthCombo_->view()->isVisible() &&
        (WidthGroup(m.Conversion) != widthGroup_ || widthCombo_->findData(m.Width) < 0)) {
        widthGroup_ = WidthGroup(m.Conversion);
        FillCombo(widthCombo_, model_.WidthItems(m));
    }
    if (!paramCombo_->view()->isVisible() &&
        (ParamGroup(m.Conversion) != paramGroup_ || paramCombo_->findData(m.Param1) < 0)) {
        paramGroup_ = ParamGroup(m.Conversion);
        FillCombo(paramCombo_, model_.ParamItems(m));
    }
    Select(widthCombo_, m.Width);
    Select(paramCombo_, m.Param1);
    const bool width = TTrDataMsgEditModel::WidthShown(m), param = TTrDataMsgEditModel::ParamShown(m);
    widthLabel_->setVisible(width);
    widthCombo_->setVisible(width);
    paramLabel_->setVisible(param);
    paramCombo_->setVisible(param);
}

void TTRDataMsgEditForm::MakroChosen(TTrDataMsgEditModel::TMakroList list, QComboBox *combo)
{
    QLineEdit *field = MakroField();
    QString text = field->text();
    int32_t caret = field->cursorPosition();
    if (!TTrDataMsgEditModel::RewriteMakro(text, caret, list, combo->currentData().toInt()))
        return;
    field->setFocus();
    field->setText(text);
    field->setCursorPosition(caret);
    FrameEdited(makroSource_);
    ShowMakroAtCaret();
}

void TTRDataMsgEditForm::OKButtonClick()
{
    TakePending();
    MsgUpdate();
    model_.Note = noteEdit_->text();
    if (!model_.MsgTypeTx) {
        model_.RxFilterIf = rxFilterCombo_->currentIndex() == 1;
        for (int k = 0; k < 2; ++k)
            model_.RxIndex[size_t(k)] = std::max(0, rxIndexCombo_[k]->currentData().toInt());
    }
    model_.Apply();
    accept();
}

QString TTRDataMsgEditForm::Lng(const char *path) const { return LngText(model_.Doc(), QLatin1String(path)); }
