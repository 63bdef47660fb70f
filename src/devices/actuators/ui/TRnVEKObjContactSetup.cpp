/*
 * Lets the user compose one input's configuration by clicking choice buttons. CfgBtnClick() gives
 * the button's tag to model_, picks where the focus goes next and calls Refresh(), which leads to
 * updateWidgets(). There each button's tag is tried on a copy of the current configuration, and a
 * choice that yields nothing is hidden. PlaceFrames() then runs from the event loop, once the
 * layout is settled, to mark the chosen buttons. WriteSettings() passes the result to setup_.
 */
#include "devices/actuators/ui/TRnVEKObjContactSetup.h"

#include "base/LanguageTexts.h"
#include "base/ui/ControlHelpers.h"
#include "base/ui/PictureList.h"
#include "devconfig/ui/SetupWidgets.h"
#include "devices/actuators/ui/TRnVEKSetupForm.h"
#include "model/AppSetup.h"
#include "ui_TRnVEKObjContactSetup.h"

#include <QPen>
#include <QTimer>
#include <QToolButton>

namespace {

// The record's texts break lines with CR.
QString Shown(const QString &text) { return QString(text).replace(QLatin1Char('\r'), QLatin1Char('\n')); }

// The frame lies over the buttons, so it must let mouse events through or they could not be
// clicked. It starts hidden until PlaceFrames() runs, and its parent deletes it.
TShape *MakeFrame(QWidget *parent, const QString &name)
{
    auto *s = new TShape(parent);
    s->setObjectName(name);
    s->setShape(TShape::Rectangle);
    s->setPen(QPen(QColor(0, 128, 128), 2));
    s->setBrush(Qt::NoBrush);
    s->setAttribute(Qt::WA_TransparentForMouseEvents);
    s->hide();
    return s;
}

} // namespace

TObjContactCfgForm::TObjContactCfgForm(TZRF8ElementSetupTRnVE &setup, int32_t index, QWidget *parent)
    : TDeviceDialog(parent), ui_(std::make_unique<Ui::TObjContactCfgForm>()), setup_(setup)
{
    ui_->setupUi(this);
    // The model is opened first because the texts below are read from its configuration.
    model_.Open(setup_, index);
    txTypeShape_ = MakeFrame(ui_->CfgTxTypePanel, QStringLiteral("CfgTxTypeShape"));
    icsTypeShape_ = MakeFrame(ui_->CfgICSTypePanel, QStringLiteral("CfgICSTypeShape"));
    eventShape_ = MakeFrame(ui_->CfgICSEventGroup, QStringLiteral("CfgICSEventShape"));
    sTypeShape_ = MakeFrame(ui_->CfgSTypePanel, QStringLiteral("CfgSTypeShape"));

    const TZRF8ContactConfig &c = model_.ContactCfg;
    setWindowTitle(c.GetString(2080, 0));
    ui_->CfgTxTypeGroup->setTitle(c.GetString(2080, 2));
    ui_->CfgICSEventGroup->setTitle(c.GetString(2080, 3));
    ui_->CfgTxGroup->setTitle(c.GetString(2080, 4));
    // Every tool button whose name starts with "Cfg" becomes a choice. A button added to the .ui
    // file under that prefix needs a "tag" property, as a missing one reads as 0.
    for (QToolButton *b : findChildren<QToolButton *>())
        if (b->objectName().startsWith(QLatin1String("Cfg")))
            connect(b, &QToolButton::clicked, this, [this, b] { CfgBtnClick(b); });
    connect(ui_->CfgTxRepeatTrack, &QSlider::valueChanged, this, [this](int v) {
        if (updateNow_)
            return;
        model_.SetPeriod(v);
        // Request 0 leaves the focus where it is, so dragging the slider is not interrupted.
        Refresh(0);
    });
    connect(ui_->OKAllButton, &QPushButton::clicked, this, [this] {
        // click() runs directly connected slots before it returns, so WriteSettings() sees the
        // flag while OK is handled. Clearing it afterwards keeps a later plain OK, after a failed
        // attempt, from writing to all inputs.
        applyAll_ = true;
        ui_->OKButton->click();
        applyAll_ = false;
    });
    InitDialog();
    GrEditFormBtn(nullptr, ui_->CancelButton, nullptr, ui_->OKButton, ui_->OKAllButton);
    Refresh(0);
}

TObjContactCfgForm::~TObjContactCfgForm() = default;

void TObjContactCfgForm::CfgBtnClick(QToolButton *button)
{
    const int32_t tag = button->property("tag").toInt();
    // The click is applied first, because the TXEN branch below asks for the state after it.
    model_.Click(tag);
    // The focus walks on from group to group.
    int32_t request = 0;
    // Request codes 32, 48 and 64 mean the input kinds, the events and the transmission types;
    // other values are the tag of a toggle button. Switching TXEN on leads to 64, switching it off
    // moves nothing. The test for the mode panel stands before the wider group test, so a mode
    // button leads to 32 and not to 48.
    if (tag == int32_t(ContactBits::TXEN))
        request = model_.ContactCfg.isTXEN() ? 64 : 0;
    else if (button->parentWidget() == ui_->CfgTxTypePanel)
        request = 32;
    else if (ui_->CfgTxTypeGroup->isAncestorOf(button))
        request = 48;
    else if (ui_->CfgICSEventGroup->isAncestorOf(button))
        request = int32_t(ContactBits::TXEN);
    else if (ui_->CfgTxGroup->isAncestorOf(button))
        request = int32_t(ContactBits::REP);
    Refresh(request);
}

// The request is stored before Changed(), since the refresh queues the PlaceFrames() call that
// uses it up.
void TObjContactCfgForm::Refresh(int32_t focusRequest)
{
    focusRequest_ = focusRequest;
    Changed();
}

void TObjContactCfgForm::updateWidgets()
{
    updateNow_ = true;
    const TZRF8ContactConfig &cur = model_.ContactCfg;
    const int32_t i = model_.EditObjIndex;
    const auto &kinds = TTRnVEKSetupForm::KindPictures();
    // Tries a tag on a copy, leaving the model untouched. It returns the resulting value, where 0
    // means the choice is not available now, together with the configuration a click would give.
    const auto option = [this](int32_t tag) {
        TZRF8ContactConfig o;
        const int32_t v = o.CopyAndCreateTag(model_.ContactCfg, tag);
        return std::make_pair(v, o);
    };

    // Modes.
    QToolButton *modes[4] = {ui_->CfgTxType1M1btn, ui_->CfgTxType0M2Btn, ui_->CfgTxType2M3Btn, ui_->CfgTxType3M4Btn};
    for (QToolButton *b : modes) {
        const auto [v, o] = option(b->property("tag").toInt());
        b->setVisible(v != 0);
        if (v == 0)
            continue;
        b->setIcon(kinds.Icon(o.InputTypeIndex()));
        b->setIconSize(QSize(64, 32));
        // The mode equal to the current configuration gets a button of double height.
        b->setMinimumHeight(o.IsEq(cur) ? 72 : 36);
        // Text numbers are a block base plus the input index: modes start at 16, kinds at 32,
        // events at 48. Input index 3 reads its mode text at 19.
        b->setText(Shown(o.GetString(16 + i, 2)));
        b->setToolTip(Shown(o.GetString(16 + i, 3)));
    }
    ui_->CfgNegBtn->setVisible(model_.NegVisible());

    // Input kinds.
    QToolButton *kindButtons[4] = {ui_->CfgICSType1ABtn, ui_->CfgICSType2ABtn, ui_->CfgICSType1BBtn,
                                   ui_->CfgICSType2BBtn};
    for (QToolButton *b : kindButtons) {
        const auto [v, o] = option(b->property("tag").toInt());
        b->setVisible(v != 0);
        if (v == 0)
            continue;
        const bool pair = o.isSHAREDST();
        b->setIcon(kinds.Icon(o.InputTypeIndex()));
        b->setIconSize(QSize(64, 32));
        b->setMinimumHeight(pair ? 72 : 36);
        // A pair names both inputs: the even one and the odd one that holds the configuration.
        const int32_t odd = pair && (i & 1) == 0 ? i + 1 : i;
        // For a pair, indexes 2 and 3 both give odd = 3 and the caption IN3, IN4. A single input
        // at index 2 shows IN3.
        b->setText(pair ? QStringLiteral("IN%1\nIN%2").arg(odd).arg(odd + 1) : QStringLiteral("IN%1").arg(i + 1));
        b->setToolTip(Shown(o.GetString(32 + i, 3)));
    }
    ui_->CfgTxTypeLabel->setText(Shown(cur.GetString(32 + i, 1)));

    // Events.
    QToolButton *events[4] = {ui_->CfgICSEvent1Btn, ui_->CfgICSEvent2Btn, ui_->CfgICSEvent3Btn, ui_->CfgICSEvent4Btn};
    for (QToolButton *b : events) {
        const auto [v, o] = option(b->property("tag").toInt());
        b->setVisible(v != 0);
        if (v == 0)
            continue;
        b->setMinimumHeight(40);
        b->setText(Shown(o.GetString(48 + i, 2)).trimmed());
    }
    ui_->CfgICSEventGroup->setVisible(model_.EventGroupVisible());

    // Transmission.
    const bool tx = model_.TxDetailsVisible();
    ui_->CfgTxAckBtn->setVisible(tx);
    ui_->CfgSTypePanel->setVisible(tx);
    ui_->CfgTxRepeatBtn->setVisible(model_.RepeatToggleVisible());
    QToolButton *stypes[4] = {ui_->CfgSType1Btn, ui_->CfgSType2Btn, ui_->CfgSType3Btn, ui_->CfgSType4Btn};
    for (QToolButton *b : stypes) {
        const int32_t tag = b->property("tag").toInt();
        const auto [v, o] = option(tag);
        b->setVisible(v != 0);
        if (v == 0)
            continue;
        b->setMinimumHeight(36);
        // The transmission types are looked up by their own tag, not by input index.
        b->setText(Shown(o.GetString(tag, 2)));
        b->setToolTip(Shown(o.GetString(tag, 3)));
    }
    TContactTrackSetup track;
    const bool repeat = cur.TxPeriodToTrackBar(track, true);
    ui_->CfgTxRepeatLabel->setVisible(repeat);
    // For STYPE 0 the label may still show the period, but there is no slider to change it.
    ui_->CfgTxRepeatTrack->setVisible(repeat && cur.STYPE() >= 1);
    if (repeat) {
        ui_->CfgTxRepeatLabel->setText(track.Hint);
        // The range precedes the value, which would otherwise be clamped to the old range. Both
        // calls may emit valueChanged, which updateNow_ blocks.
        ui_->CfgTxRepeatTrack->setRange(track.Min, track.Max);
        ui_->CfgTxRepeatTrack->setValue(track.Position);
        ui_->CfgTxRepeatTrack->setToolTip(track.Hint);
    }
    // isHidden() reports the button's own flag, whereas isVisible() is false for everything until
    // the dialog is on screen.
    ui_->CfgTxRepeatBevel->setVisible(!ui_->CfgTxRepeatBtn->isHidden());

    // Toggles: the glyph says whether the bit is set now; the texts describe the click.
    for (QToolButton *b : {ui_->CfgNegBtn, ui_->CfgTxEnBtn, ui_->CfgTxAckBtn, ui_->CfgTxRepeatBtn}) {
        const int32_t tag = b->property("tag").toInt();
        const auto [v, o] = option(tag);
        SetBitBtnGlyph(b, cur.isSET(uint32_t(tag)) ? QStringLiteral("BTN_ON_BLUE") : QStringLiteral("BTN_OFF_BLUE"), 1,
                       QStringLiteral(" ") + o.GetString(tag, 2));
        b->setMinimumHeight(32);
        b->setToolTip(Shown(o.GetString(tag, 3)));
    }
    if (cur.isDev() || IsDbgFcnEnabled())
        setWindowTitle(cur.GetDbgString());
    updateNow_ = false;
    // The frames follow the buttons once the layout has placed them.
    QTimer::singleShot(0, this, [this] { PlaceFrames(); });
}

void TObjContactCfgForm::PlaceFrames()
{
    const int32_t request = focusRequest_;
    // Returns the first shown button that the model counts as chosen, or null when the group has
    // none.
    const auto chosen = [this](std::initializer_list<QToolButton *> buttons) -> QToolButton * {
        for (QToolButton *b : buttons)
            if (!b->isHidden() && model_.IsChosen(b->property("tag").toInt()))
                return b;
        return nullptr;
    };
    ShowFocusFrame(chosen({ui_->CfgTxType1M1btn, ui_->CfgTxType0M2Btn, ui_->CfgTxType2M3Btn, ui_->CfgTxType3M4Btn}),
                   txTypeShape_, request == 16);
    ShowFocusFrame(chosen({ui_->CfgICSType1ABtn, ui_->CfgICSType2ABtn, ui_->CfgICSType1BBtn, ui_->CfgICSType2BBtn}),
                   icsTypeShape_, request == 32);
    // A hidden event group must not receive the focus, although its buttons may not be hidden
    // themselves.
    ShowFocusFrame(chosen({ui_->CfgICSEvent1Btn, ui_->CfgICSEvent2Btn, ui_->CfgICSEvent3Btn, ui_->CfgICSEvent4Btn}),
                   eventShape_, request == 48 && ui_->CfgICSEventGroup->isVisible());
    ShowFocusFrame(chosen({ui_->CfgSType1Btn, ui_->CfgSType2Btn, ui_->CfgSType3Btn, ui_->CfgSType4Btn}), sTypeShape_,
                   request == 64);
    // Here the request is a toggle's own tag. Zero is excluded because it means no request.
    for (QToolButton *b : {ui_->CfgNegBtn, ui_->CfgTxEnBtn, ui_->CfgTxAckBtn, ui_->CfgTxRepeatBtn})
        if (request != 0 && b->property("tag").toInt() == request && !b->isHidden())
            b->setFocus(Qt::OtherFocusReason);
    // Several refreshes can queue several calls. The first one uses the latest request, and the
    // following ones find 0 and leave the focus alone.
    focusRequest_ = 0;
}

QString TObjContactCfgForm::WriteSettings(const TWriteProgress &)
{
    model_.Apply(setup_, applyAll_);
    return QString();
}
