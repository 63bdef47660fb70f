/*
 * Fills the controls of a setup window from the setup model and carries the user's changes back
 * into it. An Init function writes the model's values into the controls while their signals are
 * blocked or their tag is 0, then connects each control's change signal to a handler. The handler
 * uses the control's tag, or which control sent the signal, to pick what to change in the model.
 * The retransmission combo runs on its own item model, which computes most of its rows when asked
 * for them. The state panel and the timing log go one way: they show what the model reports.
 */
#include "devconfig/ui/SetupWidgets.h"

#include "base/LanguageTexts.h"
#include "base/ui/ControlHelpers.h"
#include "devconfig/DeviceWindows.h"
#include "model/AppSetup.h"
#include "model/Element.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPalette>
#include <QSignalBlocker>
#include <QTimer>

namespace {

// A control's change signal is hooked to the model once, however often its Init runs.
bool hookOnce(QWidget *w, const char *name)
{
    // A property not yet set reads as an invalid QVariant, whose toBool is false, so the first
    // call goes on. The flag belongs to the widget and the name together: one widget can carry
    // several hooks under different names.
    if (w->property(name).toBool())
        return false;
    w->setProperty(name, true);
    return true;
}

void setHint(QWidget *w, const QString &path)
{
    const QString hint = LngText(path);
    w->setToolTip(hint);
}

// The retransmission combo's model, made on the first use.
TRetrComboModel *retrModel(QComboBox *combo)
{
    // The cast gives null for the combo's standard model, which is then replaced; items added to
    // the combo before that are gone. The combo is the new model's parent and so frees it.
    auto *m = qobject_cast<TRetrComboModel *>(combo->model());
    if (!m) {
        m = new TRetrComboModel(combo);
        combo->setModel(m);
    }
    return m;
}

} // namespace

// ---------------------------------------------------------------------------------------
// Caption and buttons

QString GrGetFormCaption(TZRF8ElementSetup &setup, QAbstractButton *OKButton, QAbstractButton *CancelButton,
                         QAbstractButton *AdvanceBitBtn)
{
    SetBitBtnGlyph(OKButton, QStringLiteral("BTN_OK"), 1, QStringLiteral("Buttons/OK"));
    SetBitBtnGlyph(CancelButton, QStringLiteral("BTN_CANCEL"), 1, QStringLiteral("Buttons/Cancel"));
    if (AdvanceBitBtn)
        SetOnOffBtnBlue(AdvanceBitBtn, -1, setup.AdvanceMode, QStringLiteral("Buttons/Advance"));
    // The buttons are styled before this check, so they are ready even when there is no element.
    TZRF8Element *e = setup.Prvek();
    if (!e)
        return QStringLiteral("???");
    return SetupWindowTitle(*e);
}

QString ChannelStateCaption(const QString &channelWord, int32_t number, const QString &name, const QString &stateWord)
{
    QString caption = channelWord + QLatin1Char(' ') + QString::number(number);
    // A name of blanks counts as none: channel 2 named "  " gives "Channel 2 - State", while "
    // Hall " is quoted without its outer spaces.
    if (!name.trimmed().isEmpty())
        caption += QStringLiteral(" \"") + name.trimmed() + QLatin1Char('"');
    return caption + QStringLiteral(" - ") + stateWord;
}

void GrEditFormBtn(QAbstractButton *OKButton, QAbstractButton *CancelButton, QAbstractButton *CloseButton,
                   QAbstractButton *ApplyButton, QAbstractButton *ApplyToAllButton)
{
    SetBitBtnGlyph(OKButton, QStringLiteral("BTN_OK"), 1, QStringLiteral("Buttons/OK"));
    SetBitBtnGlyph(CancelButton, QStringLiteral("BTN_CANCEL"), 1, QStringLiteral("Buttons/Cancel"));
    SetBitBtnGlyph(CloseButton, QStringLiteral("BTN_CANCEL"), 1, QStringLiteral("Buttons/Close"));
    SetBitBtnGlyph(ApplyButton, QStringLiteral("BTN_OK"), 1, QStringLiteral("Buttons/Apply"));
    SetBitBtnGlyph(ApplyToAllButton, QString(), 0, QStringLiteral("Buttons/ApplyToAll"));
}

void GrAdvanceBtn(TZRF8ElementSetup &setup, QAbstractButton *AdvanceButton, bool AutoVisible, bool Visible)
{
    if (!AdvanceButton)
        return;
    // With AutoVisible the button is offered only while the advanced mode is off, and Visible is
    // ignored.
    const bool visible = AutoVisible ? !setup.AdvanceMode : Visible;
    SetOnOffBtnBlue(AdvanceButton, visible ? 1 : 0, setup.AdvanceMode, QStringLiteral("Buttons/Advance"));
}

bool AdvanceBtnClick(TZRF8ElementSetup &setup, QAbstractButton *sender)
{
    // The mode flips even without a button; the return value is the new mode.
    setup.AdvanceMode = !setup.AdvanceMode;
    if (sender)
        SetOnOffBtnBlue(sender, -1, setup.AdvanceMode, QStringLiteral("Buttons/Advance"));
    return setup.AdvanceMode;
}

void GrDevelopBtn(TZRF8ElementSetup &setup, QAbstractButton *DevelopButton, bool AutoVisible, bool Visible)
{
    if (!DevelopButton)
        return;
    // Unlike the advance button, this one depends on the debug switch and not on its own mode, so
    // it can stay in view while the developer view is on.
    const bool visible = AutoVisible ? IsDbgFcnEnabled() : Visible;
    SetOnOffBtnBlue(DevelopButton, visible ? 1 : 0, setup.DevelopMode, QString());
    DevelopButton->setText(QStringLiteral("VYVOJ"));
}

bool DevelopBtnClick(TZRF8ElementSetup &setup, QAbstractButton *sender, bool autoHide, QListWidget *aLogList)
{
    setup.DevelopMode = !setup.DevelopMode;
    if (sender) {
        SetOnOffBtnBlue(sender, -1, setup.DevelopMode, QString());
        sender->setText(QStringLiteral("VYVOJ"));
        // Hiding happens on switching on only; switching off leaves the button's visibility alone.
        if (autoHide && setup.DevelopMode)
            sender->hide();
    }
    // Runs after the flip, so the new mode decides whether the list shows; the list is refilled in
    // both directions.
    if (aLogList)
        LogTimeToLB(setup, aLogList, setup.DevelopMode);
    return setup.DevelopMode;
}

void GrPresetBtn(QAbstractButton *PresetButton, bool Factory, bool nVisible)
{
    if (!PresetButton)
        return;
    PresetButton->setText(
        LngText(Factory ? QStringLiteral("Base/Config/FactorySetting") : QStringLiteral("Base/Config/DefaultSetting")));
    setHint(PresetButton, Factory ? QStringLiteral("Base/Config/FactorySettingHint")
                                  : QStringLiteral("Base/Config/DefaultSettingHint"));
    PresetButton->setVisible(nVisible);
}

// ---------------------------------------------------------------------------------------
// Names

void GrNameInit(TZRF8ElementSetup &setup, int32_t nameIndex, QLabel *nameLabel, QLineEdit *nameEdit, bool altLabel)
{
    // -1 stands for the element itself, 0 and up for its channels. Any other index leaves both
    // controls untouched.
    if (nameIndex < -1 || nameIndex >= TZRF8ElementSetup::MaxObjects)
        return;
    if (nameEdit) {
        // GrNameChange takes the 1000 off again: the element's -1 is stored as 999, the first
        // channel's 0 as 1000.
        SetControlTag(nameEdit, nameIndex + 1000);
        {
            // setText emits textChanged, though not textEdited; the block keeps any listener from
            // taking the fill for a change.
            const QSignalBlocker block(nameEdit);
            nameEdit->setText(setup.ShadowNameOf(nameIndex));
        }
        // textEdited comes from the user's typing alone. The lambda holds the setup of the first
        // call, so later calls for this edit must pass the same one.
        if (hookOnce(nameEdit, "setupNameHooked"))
            QObject::connect(nameEdit, &QLineEdit::textEdited, nameEdit,
                             [&setup, nameEdit] { GrNameChange(setup, nameEdit); });
    }
    if (nameLabel) {
        QString path = QStringLiteral("Config/Label");
        // Channel captions count from 1: index 2 reads "Config/Channel3".
        if (altLabel)
            path = nameIndex < 0 ? QStringLiteral("Config/Element")
                                 : QStringLiteral("Config/Channel") + QString::number(nameIndex + 1);
        nameLabel->setText(LngText(path));
    }
}

void GrNameChange(TZRF8ElementSetup &setup, QLineEdit *sender)
{
    if (!sender)
        return;
    // A tag of 0 gives -1000, which the range check below drops.
    const int32_t index = ControlTag(sender) - 1000;
    if (index >= -1 && index < TZRF8ElementSetup::MaxObjects)
        setup.SetShadowName(index, sender->text());
}

// ---------------------------------------------------------------------------------------
// Byte 27

void GrBaseEnManInit(TZRF8ElementSetup &setup, QGroupBox *ManGroup, QCheckBox *ManProgBox, QCheckBox *ManControlBox)
{
    if (ManGroup)
        ManGroup->setTitle(LngText(QStringLiteral("Config/ManualBox")));
    // Either box may be null and is then skipped, so a window can offer just one of them.
    const std::pair<QCheckBox *, int32_t> boxes[] = {{ManProgBox, BaseEnTag::ManProg},
                                                     {ManControlBox, BaseEnTag::ManControl}};
    for (const auto &entry : boxes) {
        QCheckBox *box = entry.first;
        const int32_t tag = entry.second;
        if (!box)
            continue;
        // Tag 0 while the box is set, so that its change handler leaves byte 27 alone.
        SetControlTag(box, 0);
        box->setText(LngText(tag == BaseEnTag::ManProg ? QStringLiteral("Config/ManualProg")
                                                       : QStringLiteral("Config/ManualControl")));
        // Uses the tag from the table, because the box's own tag is 0 at this moment. On a
        // repeated Init the handler is already connected and runs inside setChecked.
        box->setChecked(setup.BaseEnChecked(tag));
        // Must follow setChecked: toggled is emitted synchronously, and with the real tag in place
        // the fill would count as a click.
        SetControlTag(box, tag);
        if (hookOnce(box, "setupBaseEnHooked"))
            QObject::connect(box, &QCheckBox::toggled, box, [&setup, box] { GrBaseEnClick(setup, box); });
    }
}

void GrBaseEnSearchInit(TZRF8ElementSetup &setup, QGroupBox *SearchGroup, QLabel *SearchModeLabel,
                        QComboBox *SearchCombo)
{
    if (SearchGroup)
        SearchGroup->setTitle(LngText(QStringLiteral("Config/SearchBox")));
    if (SearchModeLabel)
        SearchModeLabel->setText(LngText(QStringLiteral("Config/SearchMode")));
    if (!SearchCombo)
        return;
    // FillSearchModeCombo blocks the combo's signals itself; the 0 also marks the combo as being
    // filled, as with the boxes.
    SetControlTag(SearchCombo, 0);
    FillSearchModeCombo(SearchCombo, nullptr, int32_t(setup.BM27BaseEn()));
    SetControlTag(SearchCombo, BaseEnTag::SearchMode);
    // currentIndexChanged also fires on changes made by code, so any other code that refills this
    // combo has to block its signals.
    if (hookOnce(SearchCombo, "setupBaseEnHooked"))
        QObject::connect(SearchCombo, &QComboBox::currentIndexChanged, SearchCombo,
                         [&setup, SearchCombo] { GrBaseEnClick(setup, SearchCombo); });
}

void GrBaseEnClick(TZRF8ElementSetup &setup, QWidget *sender)
{
    if (!sender)
        return;
    // The tag is read when the signal arrives, which is how the 0 set during a fill reaches the
    // model calls below.
    const int32_t tag = ControlTag(sender);
    if (auto *box = qobject_cast<QCheckBox *>(sender))
        setup.BaseEnCheck(tag, box->isChecked());
    else if (auto *combo = qobject_cast<QComboBox *>(sender)) {
        // The item data is the mode; a combo whose items carry no data falls back to the row
        // number.
        const int32_t mode = combo->currentData().isValid() ? combo->currentData().toInt() : combo->currentIndex();
        // The entry of a byte that holds no mode: the device's bits 7-6 (00) again.
        if (mode < 0 && tag == BaseEnTag::SearchMode)
            setup.SetBM27BaseEn(uint8_t(setup.BM27BaseEn() & ~0xC0));
        else
            setup.BaseEnCombo(tag, mode);
    }
}

int32_t ReadBaseEnOf(const TZRF8Element *element)
{
    // Byte 27 is the 28th byte, so at least 28 usable bytes are needed; a null element also gives
    // -1.
    return element && element->MemBase.Usable() > 27 ? int32_t(element->MemBase.Mem[27]) : -1;
}

void FillSearchModeCombo(QComboBox *combo, const pugi::xml_document *doc, int32_t readBaseEn)
{
    if (!combo)
        return;
    // Clearing, adding the first item and selecting can each move the current index and would
    // otherwise report a choice nobody made.
    const QSignalBlocker block(combo);
    combo->clear();
    for (int32_t i = 0; i < 3; ++i)
        combo->addItem(LngText(doc, QStringLiteral("Config/SearchMode%1").arg(i)), i);
    // Bits 7-6 hold the mode plus one: 0x40 gives 0, 0x80 gives 1, 0xC0 gives 2, and 0x0B gives
    // -1.
    const int32_t mode = readBaseEn >= 0 ? ((readBaseEn >> 6) & 3) - 1 : -1;
    // Added only for a known byte without a mode, shown as two hex digits: 0x0B appears as "0B".
    if (readBaseEn >= 0 && mode < 0)
        combo->addItem(LngText(doc, QStringLiteral("Config/SearchModeOther"))
                           .arg(QStringLiteral("%1").arg(readBaseEn & 0xFF, 2, 16, QLatin1Char('0')).toUpper()),
                       -1);
    // For an unknown byte no item has the data -1, so findData returns -1 and the combo shows no
    // selection.
    combo->setCurrentIndex(combo->findData(mode));
}

// ---------------------------------------------------------------------------------------
// Retransmission

int TRetrComboModel::rowCount(const QModelIndex &parent) const
{
    // A list has no rows below its items; Qt asks for them with a valid parent.
    if (parent.isValid())
        return 0;
    // The group rows are counted here but not stored; data and ValueAt work them out from the row
    // number.
    return int(listed_.size()) + (filled_ ? RetrItem::Groups * RetrItem::PerGroup : 0);
}

QVariant TRetrComboModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() < 0 || index.row() >= rowCount())
        return {};
    const int row = index.row();
    // Qt::UserRole is the role QComboBox::currentData and findData use by default, so a row's
    // value is reached as with ordinary items.
    if (role == Qt::UserRole)
        return ValueAt(row);
    if (role != Qt::DisplayRole && role != Qt::EditRole)
        return {};
    if (row < int(listed_.size()))
        return listed_[size_t(row)].second;
    // The text is made per request, so filling the groups builds no strings.
    return TZRF8Element::RetrConfigToStr(ValueAt(row) | 0x420000, true);
}

void TRetrComboModel::Clear()
{
    beginResetModel();
    listed_.clear();
    filled_ = false;
    endResetModel();
}

void TRetrComboModel::AddListed(int32_t value, const QString &text) { InsertListed(int(listed_.size()), value, text); }

void TRetrComboModel::InsertListed(int row, int32_t value, const QString &text)
{
    // Listed rows stay ahead of the computed ones, whose row numbers start at listed_.size().
    // Asking for row 1 in an empty list gives row 0.
    row = std::clamp(row, 0, int(listed_.size()));
    beginInsertRows(QModelIndex(), row, row);
    listed_.insert(listed_.begin() + row, {value, text});
    endInsertRows();
}

void TRetrComboModel::FillGroups()
{
    // A second call would announce rows that are already there.
    if (filled_)
        return;
    const int first = int(listed_.size());
    beginInsertRows(QModelIndex(), first, first + RetrItem::Groups * RetrItem::PerGroup - 1);
    // rowCount depends on this flag, so it has to change between the begin and end calls. The last
    // row announced above is inclusive, hence its -1.
    filled_ = true;
    endInsertRows();
}

int TRetrComboModel::RowOf(int32_t value) const
{
    // Listed items come first, so a value that is both listed and computed resolves to its listed
    // row.
    for (size_t i = 0; i < listed_.size(); ++i)
        if (listed_[i].first == value)
            return int(i);
    if (filled_) {
        // Takes the value apart into group and index: 0xB0 reads as group 5, index 2.
        const int32_t group = (value >> 5) & 0x7FF;
        const int32_t index = (value >> 3) & 3;
        // Two bits can hold an index no row has, and other bits of the value may be set;
        // rebuilding the value and comparing rejects both. With one listed row and three items per
        // group, group 5, index 2 is row 1 + 15 + 2 = 18.
        if (index < RetrItem::PerGroup && RetrItemValue(group, index) == value)
            return int(listed_.size()) + group * RetrItem::PerGroup + index;
    }
    return -1;
}

int32_t TRetrComboModel::ValueAt(int row) const
{
    if (row < 0 || row >= rowCount())
        return 0;
    if (row < int(listed_.size()))
        return listed_[size_t(row)].first;
    // The reverse of RowOf: row 18 behind one listed row gives k = 17, which is group 5, index 2.
    const int k = row - int(listed_.size());
    return RetrItemValue(k / RetrItem::PerGroup, k % RetrItem::PerGroup);
}

void GrRetrInitCombo(TZRF8ElementSetup &setup, QGroupBox *retrGroup, QCheckBox *retrActive, QComboBox *retrCombo)
{
    TZRF8Element *e = setup.Prvek();
    if (retrGroup) {
        retrGroup->setTitle(LngText(QStringLiteral("RetrSens/RetrDeviceSetup")));
        retrGroup->setVisible(e && e->IsFWParam(512));
    }
    if (retrActive)
        retrActive->setText(LngText(QStringLiteral("RetrSens/Active")));
    if (retrCombo) {
        setHint(retrCombo, QStringLiteral("RetrSens/Group"));
        // Clearing and refilling the model can move the combo's current index.
        const QSignalBlocker block(retrCombo);
        TRetrComboModel *m = retrModel(retrCombo);
        // A repeated Init drops the groups and any extra value; the closing GrRetrClickCombo call
        // brings back what the model's word needs.
        m->Clear();
        const QString factory = e ? TZRF8Element::RetrConfigToStr(e->GetRetrID(true, -1), true) : QString();
        m->AddListed(RetrItem::Factory, factory + QLatin1Char(' ') + LngText(QStringLiteral("RetrSens/Factory")));
    }
    // clicked, like activated below, comes from user action and not from setChecked or
    // setCurrentIndex, so showing the model's word does not call the handler again.
    if (retrActive && hookOnce(retrActive, "setupRetrHooked"))
        QObject::connect(retrActive, &QCheckBox::clicked, retrActive, [&setup, retrActive, retrCombo] {
            GrRetrClickCombo(setup, retrActive, retrActive, retrCombo);
        });
    if (retrCombo && hookOnce(retrCombo, "setupRetrHooked"))
        QObject::connect(retrCombo, &QComboBox::activated, retrCombo, [&setup, retrActive, retrCombo] {
            GrRetrClickCombo(setup, retrCombo, retrActive, retrCombo);
        });
    GrRetrClickCombo(setup, nullptr, retrActive, retrCombo);
}

void GrRetrClickCombo(TZRF8ElementSetup &setup, QWidget *sender, QCheckBox *retrActive, QComboBox *retrCombo)
{
    // The test for null matters: with no sender and no box the pointers would be equal, and the
    // box would be used through null.
    if (sender && sender == retrActive)
        setup.RetrActiveClick(retrActive->isChecked());
    if (sender && sender == retrCombo && retrCombo->currentIndex() >= 0)
        setup.RetrComboChoose(ComboItemObject(retrCombo, retrCombo->currentIndex()));
    // Read back from the model after the change, so the controls show what the model holds and not
    // what was clicked.
    const bool active = setup.RetrActive();
    if (retrActive) {
        const QSignalBlocker block(retrActive);
        retrActive->setChecked(active);
    }
    if (!retrCombo)
        return;
    const QSignalBlocker block(retrCombo);
    TRetrComboModel *m = retrModel(retrCombo);
    // The long list is made only once the function is active. It stays when the function is
    // switched off, until the next Init clears it.
    if (active && m->rowCount() < 10)
        m->FillGroups();
    const int32_t value = int32_t(setup.RetrCfgData() & 0x3FFFF);
    int row = m->RowOf(value);
    if (row < 0) {
        const QString text = m->Filled() ? QStringLiteral("??%1??").arg(value, 5, 16, QLatin1Char('0')).toUpper()
                                         : TZRF8Element::RetrConfigToStr(value + 0x400000, true);
        m->InsertListed(1, value, text);
        // Looked up again because the insertion may have been clamped to row 0.
        row = m->RowOf(value);
    }
    retrCombo->setCurrentIndex(row);
    retrCombo->setEnabled(active);
}

// ---------------------------------------------------------------------------------------
// Object states

void ObjStateInit(TZRF8ElementSetup &setup, QTimer *stTimer, int32_t nInterval)
{
    // Stopped across the reset, so the next tick comes a full interval after it.
    if (stTimer)
        stTimer->stop();
    const int32_t interval = setup.ObjStateInit(nInterval);
    if (stTimer) {
        if (interval >= 0)
            stTimer->setInterval(interval);
        stTimer->start();
    }
}

uint32_t ObjStateProcess(TZRF8ElementSetup &setup, QWidget *stPanel, QLabel *stWarningLab,
                         QAbstractButton *stReadAllBtn)
{
    const uint32_t r = setup.ObjStateProcess();
    const bool old = (r & ObjStateBits::Old) != 0;
    const bool different = (r & ObjStateBits::Different) != 0;
    QString warning;
    if (stPanel) {
        QPalette pal = stPanel->palette();
        // Different outranks old when both bits are set, for the colour here and for the warning
        // text below.
        if (different || old) {
            pal.setColor(QPalette::Window, different ? QColor(Qt::red) : QColor(Qt::yellow));
            // A child widget does not paint its own background by default, so the colour would not
            // show without this.
            stPanel->setAutoFillBackground(true);
        } else {
            // The parent's background.
            pal.setColor(QPalette::Window, stPanel->parentWidget()
                                               ? stPanel->parentWidget()->palette().color(QPalette::Window)
                                               : pal.color(QPalette::Window));
            stPanel->setAutoFillBackground(false);
        }
        stPanel->setPalette(pal);
    }
    if (different)
        warning = LngText(QStringLiteral("State/DifferentSettings"));
    else if (old)
        warning = LngText(QStringLiteral("Base/State/OldStates"));
    // The text is empty when neither bit is set, which clears an earlier warning.
    if (stWarningLab)
        stWarningLab->setText(warning);
    if (stReadAllBtn) {
        // Tag 0 marks a button not yet prepared. 0x8000 replaces it, so the glyph, caption and
        // hint are set on the first pass and not on every poll.
        if (ControlTag(stReadAllBtn) == 0) {
            SetControlTag(stReadAllBtn, 0x8000);
            // Measured on that first pass only; a later change of width does not bring the caption
            // in or take it away.
            const bool wide = stReadAllBtn->width() >= 128;
            SetBitBtnGlyph(stReadAllBtn, QStringLiteral("BTN_RELOAD"), 1, QString());
            stReadAllBtn->setText(wide ? LngText(QStringLiteral("Base/State/ReadBtn")) : QString());
            setHint(stReadAllBtn, QStringLiteral("Base/State/ReadBtnHint"));
        }
        stReadAllBtn->setEnabled((r & ObjStateBits::AllArrived) != 0);
        stReadAllBtn->setVisible(setup.Online);
    }
    return r;
}

// ---------------------------------------------------------------------------------------
// Timing log

void LogTimeToLB(TZRF8ElementSetup &setup, QListWidget *aLogList, bool nVisible)
{
    if (!aLogList)
        return;
    // A log still running is closed before its lines are listed; a finished one is left as it is.
    if (!setup.LogTimeFinished())
        setup.LogTimeFin(QString());
    // The list is rebuilt on each call, so showing it again does not double the lines.
    aLogList->clear();
    aLogList->addItems(setup.LogTimeLines());
    aLogList->setVisible(nVisible);
    if (hookOnce(aLogList, "setupLogHooked"))
        QObject::connect(aLogList, &QListWidget::itemDoubleClicked, aLogList, [aLogList] {
            // A tall list gets out of the way; a small one grows to be read.
            if (aLogList->height() > 16) {
                aLogList->hide();
            } else {
                // The new height of 330 is above the limit of 16, so the next double click hides
                // the list; a list already wider than 290 keeps its width.
                aLogList->resize(std::max(aLogList->width(), 290), 330);
            }
        });
}
