/*
 * Draws a row of register columns in a group box and carries edits between them and the panel
 * model. Controls are known by their "Tag" property, from which one handler works out the column
 * and the field. A typed text goes through EditChange to SetValBySender, which offers it to the
 * model and redraws the column if it was taken; leaving the edit redraws all columns. grNowUpdate_
 * marks the panel's own drawing, grLastChange_ the edit whose text the model has not taken yet.
 */
#include "devices/gateways/ip/ui/GwValuePanelView.h"

#include "base/LanguageTexts.h"
#include "devices/gateways/ip/GwValuePanel.h"
#include "model/AppSetup.h"

#include <QCheckBox>
#include <algorithm>
#include <QComboBox>
#include <QEvent>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {

// A control without the property reads as tag 0, so 0 cannot serve as a tag.
template <typename T>
T *ByTag(QGroupBox *group, int tag)
{
    for (T *w : group->findChildren<T *>(Qt::FindDirectChildrenOnly))
        if (w->property("Tag").toInt() == tag)
            return w;
    return nullptr;
}

// Takes the control that already carries the tag and creates one only when there is none, so
// grInit can run at every resize without doubling the columns. The group owns what is made here.
template <typename T>
T *Make(QGroupBox *group, int tag, const QString &name)
{
    T *w = ByTag<T>(group, tag);
    if (!w) {
        w = new T(group);
        w->setProperty("Tag", tag);
        w->setObjectName(name);
    }
    return w;
}

void Bold(QWidget *w, bool bold, bool italic = false)
{
    QFont f = w->font();
    f.setBold(bold);
    f.setItalic(italic);
    w->setFont(f);
}

// Base is the role a line edit paints its background with; taking the shade from another role
// keeps it in tune with the palette.
void Fill(QWidget *w, QPalette::ColorRole role)
{
    QPalette p = w->palette();
    p.setColor(QPalette::Base, p.color(role));
    w->setPalette(p);
}

} // namespace

TZRF8HUVVariant::TZRF8HUVVariant(QGroupBox *group, THUVVariantModel &model)
    : QObject(group), iGroup_(group), model_(model)
{
    grInit();
    iGroup_->installEventFilter(this);
    for (int c = 0; c < kColumns; ++c) {
        for (QLineEdit *e : {hex_[size_t(c)], values_[size_t(c)]}) {
            // textEdited comes from typing and not from setText, so drawing a value does not
            // return here as an edit.
            connect(e, &QLineEdit::textEdited, this, [this, e] { EditChange(e); });
            connect(e, &QLineEdit::editingFinished, this, [this, e] { EditExit(e); });
        }
    }
    if (iInitBox_)
        connect(iInitBox_, &QCheckBox::clicked, this, [this] {
            if (!grNowUpdate_)
                SetValBySender(iInitBox_);
        });
    connect(iPresetCombo_, qOverload<int>(&QComboBox::activated), this, [this](int i) {
        iPresetCombo_->setCurrentIndex(i);
        SetValBySender(iPresetCombo_);
    });
    ShowRow();
}

QWidget *TZRF8HUVVariant::Control(int tag) const
{
    for (QWidget *w : iGroup_->findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
        if (w->property("Tag").toInt() == tag)
            return w;
    return nullptr;
}

// Places the columns across the group's width; made once, placed again when the group's width
// changes.
void TZRF8HUVVariant::grInit()
{
    iInitBox_ = ByTag<QCheckBox>(iGroup_, kTagInit);
    iBtn_ = ByTag<QPushButton>(iGroup_, kTagWrite);
    // For example, a contents width of 790 gives (790 - 20) / 11 = 70 per column, with left edges
    // at 10, 80, 150 and so on; a narrow group still gets 30.
    const int w = std::max((iGroup_->contentsRect().width() - 20) / kColumns, 30);
    int x = 10;
    for (int c = 0; c < kColumns; ++c, x += w) {
        const QString n = QString::number(c);
        QLabel *name = names_[size_t(c)] = Make<QLabel>(iGroup_, NameTag(c), QStringLiteral("HUVNameLabel") + n);
        name->setGeometry(x, 20, w, 24);
        Bold(name, false, true);
        QLabel *reg = regs_[size_t(c)] = Make<QLabel>(iGroup_, RegTag(c), QStringLiteral("HUVRegLabel") + n);
        reg->setGeometry(x, 36, w, 18);
        Bold(reg, true);
        QLineEdit *hex = hex_[size_t(c)] = Make<QLineEdit>(iGroup_, HexTag(c), QStringLiteral("HUVHexEdit") + n);
        hex->setGeometry(x, 52, w - 4, 24);
        hex->setFocusPolicy(Qt::ClickFocus);
        hex->setMaxLength(9);
        Fill(hex, QPalette::ToolTipBase);
        QLineEdit *val = values_[size_t(c)] = Make<QLineEdit>(iGroup_, ValueTag(c), QStringLiteral("HUVValueEdit") + n);
        val->setGeometry(x, 80, w - 4, 24);
        Bold(val, true);
        // The index and the transmit word are set by their own means: no tab stop.
        if (c == 0 || c == kColumns - 1) {
            val->setFocusPolicy(Qt::ClickFocus);
            Fill(val, QPalette::Midlight);
        }
    }
    const int xEnd = x;
    // Counted back from the right end: the Init box lies under columns 6 to 8 and the write button
    // under 9 and 10, which leaves columns 0 to 4 for the presets.
    if (iInitBox_) {
        iInitBox_->setGeometry(xEnd - 5 * w, 116, 3 * w - 4, 22);
        iInitBox_->show();
    }
    if (iBtn_) {
        iBtn_->setGeometry(xEnd - 2 * w, 112, 2 * w - 4, 28);
        iBtn_->show();
    }
    // The items are added once; a later resize finds the combo and only moves it.
    if (!iPresetCombo_) {
        iPresetCombo_ = Make<QComboBox>(iGroup_, kTagPreset, QStringLiteral("HUVPresetCombo"));
        iPresetCombo_->setFocusPolicy(Qt::ClickFocus);
        // The developers' value presets: the first and the zeros are language texts, the others
        // name what they write.
        const std::pair<QString, int> items[] = {{LngText(QStringLiteral("GwDev/ValuePresets")), 0},
                                                 {QStringLiteral("Index 0"), 16},
                                                 {QStringLiteral("Index 1"), 17},
                                                 {QStringLiteral("Index 15"), 31},
                                                 {LngText(QStringLiteral("GwDev/ValueZeros")), 256},
                                                 {QStringLiteral("Test 2"), 512},
                                                 {QStringLiteral("Test 3"), 768}};
        for (const auto &[text, v] : items)
            iPresetCombo_->addItem(text, v);
        iPresetCombo_->setCurrentIndex(0);
    }
    iPresetCombo_->setGeometry(10, 112, 5 * w - 4, 28);
    iPresetCombo_->setVisible(IsDbgFcnEnabled());
    iGroup_->setMinimumHeight(145 + iGroup_->contentsMargins().top());
}

bool TZRF8HUVVariant::eventFilter(QObject *watched, QEvent *event)
{
    // The resize is passed on after the columns are placed, so the group box still handles it
    // itself.
    if (watched == iGroup_ && event->type() == QEvent::Resize)
        grInit();
    return QObject::eventFilter(watched, event);
}

void TZRF8HUVVariant::Refresh()
{
    // The same row can get another register count or first address, so these are compared as well;
    // the address shown last is kept only as the text of the first label.
    if (model_.Row() != shownRow_ || model_.getMBCount() != shownCount_ ||
        (shownCount_ > 0 && regs_[0]->text() != QString::number(model_.getFirstMBAddr())))
        ShowRow();
    else
        grRefresh(false);
}

// A row newly shown: the pending edit is forgotten, the columns named and the values drawn.
void TZRF8HUVVariant::ShowRow()
{
    grLastChange_ = nullptr;
    shownRow_ = model_.Row();
    const int count = shownCount_ = model_.getMBCount();
    int widest = 0;
    for (int c = 0; c < kColumns; ++c) {
        regs_[size_t(c)]->setText(QString::number(model_.getFirstMBAddr() + c));
        regs_[size_t(c)]->setVisible(c < count);
        names_[size_t(c)]->setText(model_.ColumnName(c));
        names_[size_t(c)]->setVisible(c < count);
        // Hidden columns are measured too, so the group's minimum width does not depend on the
        // register count.
        widest = std::max(widest, names_[size_t(c)]->sizeHint().width());
        if (c < count) {
            grValueUpdate(c, true);
            hex_[size_t(c)]->show();
            values_[size_t(c)]->show();
        } else {
            hex_[size_t(c)]->hide();
            values_[size_t(c)]->hide();
        }
    }
    // The columns share the group's width: the group is kept wide enough for every column's name.
    iGroup_->setMinimumWidth(kColumns * (widest + 4) + 20);
}

void TZRF8HUVVariant::grValueUpdate(int c, bool forced)
{
    // The former flag is put back instead of being cleared, so a call made inside another update
    // does not end that one early.
    const bool was = grNowUpdate_;
    grNowUpdate_ = true;
    QLineEdit *hex = hex_[size_t(c)];
    QLineEdit *val = values_[size_t(c)];
    // The edit being typed into keeps its text until it is left.
    if (forced || (hex != grLastChange_ && !hex->hasFocus()))
        hex->setText(model_.GetValString(c, true));
    if (forced || (val != grLastChange_ && !val->hasFocus()))
        val->setText(model_.GetValString(c, false));
    // The Init flag is drawn together with the last column, so a change to that column also brings
    // the box up to date.
    if (c == kColumns - 1 && iInitBox_)
        iInitBox_->setChecked(model_.InitFlag());
    grNowUpdate_ = was;
}

void TZRF8HUVVariant::grRefresh(bool forced)
{
    for (int c = 0; c < kColumns; ++c)
        grValueUpdate(c, forced);
}

void TZRF8HUVVariant::EditChange(QLineEdit *sender)
{
    if (grNowUpdate_)
        return;
    // The sender is marked before the model tries the text: a half-typed value the model refuses
    // then stays in the edit, and EditExit knows it is still open.
    grLastChange_ = sender;
    if (SetValBySender(sender))
        grLastChange_ = nullptr;
}

void TZRF8HUVVariant::EditExit(QLineEdit *sender)
{
    // A text not taken so far gets one last try. The forced redraw then shows the model's value in
    // its place, also when Enter ended the edit and the focus is still there.
    if (sender == grLastChange_)
        SetValBySender(sender);
    grLastChange_ = nullptr;
    grRefresh(true);
}

bool TZRF8HUVVariant::SetValBySender(QObject *sender)
{
    const int tag = sender->property("Tag").toInt();
    // Tag 132 gives column (132 - 100) / 10 = 3 and last digit 2, the hex edit; 133 is the value
    // edit of the same column. The unforced redraw then updates the other edit of the pair.
    if (tag >= 100) {
        const int c = (tag - 100) / 10;
        auto *e = static_cast<QLineEdit *>(sender);
        if (!model_.SetValByString(c, tag % 10 == 2, e->text()))
            return false;
        grValueUpdate(c, false);
        return true;
    }
    if (tag == kTagInit) {
        model_.SetInitFlag(iInitBox_->isChecked());
        grValueUpdate(kColumns - 1, false);
        return true;
    }
    if (tag == kTagPreset) {
        model_.ApplyPreset(iPresetCombo_->currentData().toInt());
        // Back to the first item, so the same preset can be picked again from a neutral line;
        // setCurrentIndex does not emit activated.
        iPresetCombo_->setCurrentIndex(0);
        grRefresh(false);
        return true;
    }
    return false;
}
