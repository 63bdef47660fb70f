/*
 * Shows a row for each channel with the level the device holds and a new level to choose and send,
 * on top of a TPriorityModel that keeps the data and makes the requests. The rows are built once;
 * after that the timer, the buttons and the edits all lead to RefreshChannel, which copies the
 * model's view into the widgets. The track and the spin box mirror each other, and a lock for each
 * channel keeps the signals of such programmed changes from running back into the handlers.
 */
#include "devices/actuators/ui/PriorityForm.h"

#include "base/LanguageTexts.h"
#include "model/AppSetup.h"
#include "model/DeviceAnswer.h"
#include "model/Element.h"
#include "model/Object.h"
#include "ui_PriorityForm.h"
#include "model/WindowTitle.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPainter>
#include <QSpinBox>
#include <QStringList>
#include <QStyleOptionSlider>
#include <QTimer>
#include <QToolButton>

TPriorityTrackBar::TPriorityTrackBar(QWidget *parent) : QSlider(Qt::Horizontal, parent)
{
    setRange(0, 15);
    setTickPosition(QSlider::TicksBelow);
    setTickInterval(1);
    // QSlider's default page step of 10 would cross most of the range at once.
    setPageStep(1);
}

void TPriorityTrackBar::SetSelEnd(int v)
{
    // RefreshChannel passes the level on every tick, so an unchanged one must not cause a repaint.
    if (selEnd_ == v)
        return;
    selEnd_ = v;
    update();
}

void TPriorityTrackBar::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    QStyleOptionSlider opt;
    initStyleOption(&opt);
    // The groove and the ticks, without the handle.
    opt.subControls = QStyle::SC_SliderGroove | QStyle::SC_SliderTickmarks;
    // The style draws first, because the selection bar has to lie on top of the groove.
    style()->drawComplexControl(QStyle::CC_Slider, &opt, &p, this);
    const QRect groove = style()->subControlRect(QStyle::CC_Slider, &opt, QStyle::SC_SliderGroove, this);
    // Level 0 draws no bar, and neither does an unknown level, for which RefreshChannel passes 0.
    if (selEnd_ > minimum()) {
        const int span = groove.width();
        // An end above the maximum fills the whole groove. With a groove 150 pixels wide, level 5
        // of 15 gives a bar of 50 pixels.
        const int x = QStyle::sliderPositionFromValue(minimum(), maximum(), std::min(selEnd_, maximum()), span);
        QRect sel(groove.left(), groove.center().y() - 3, x, 6);
        p.fillRect(sel, palette().color(QPalette::Highlight));
    }
}

TPriorityForm::TPriorityForm(TZRF8Element *Prvek, bool Online, int32_t ObjIndex, QWidget *parent)
    : TDeviceDialog(parent), ui_(std::make_unique<Ui::TPriorityForm>()),
      model_(std::make_unique<TPriorityModel>(Prvek, Online, ObjIndex,
                                              IsDbgFcnEnabled() || IsBetaFcnEnabled() || IsDbgModeEnabled()))
{
    ui_->setupUi(this);
    // Without an element the texts are looked up with a null document and the device name stays
    // empty.
    const pugi::xml_document *doc = Prvek ? Prvek->lngSoubor : nullptr;
    setWindowTitle(Prvek ? DeviceWindowTitle(*Prvek, LngText(doc, QStringLiteral("ConfigPriority/Title")))
                         : LngText(doc, QStringLiteral("ConfigPriority/Title")));
    ui_->DeviceNameLabel->setText(Prvek ? Prvek->Nazev(-1, true) : QString());
    ui_->ReadStateButton->setText(LngText(doc, QStringLiteral("ConfigPriority/BtnRead")));
    ui_->ReadStateButton->setToolTip(LngText(doc, QStringLiteral("ConfigPriority/BtnReadHint")));
    ui_->ReadStateButton->setVisible(Online);
    // Every change is a request already made: there is nothing to cancel.
    ui_->CancelButton->hide();
    connect(ui_->ReadStateButton, &QPushButton::clicked, this, &TPriorityForm::ReadStateButtonClick);
    // The rows have to exist before the timer starts or updateWidgets runs, since a refresh uses
    // their widgets without checking for null.
    BuildGroups();
    refresh_ = new QTimer(this);
    refresh_->setObjectName(QStringLiteral("RefreshTimer"));
    refresh_->setInterval(200);
    connect(refresh_, &QTimer::timeout, this, &TPriorityForm::RefreshTimerTimer);
    // The form outlives its closing, as ShowPriorityForm still reads the model after exec, so the
    // timer has to be stopped explicitly.
    connect(this, &QDialog::finished, refresh_, &QTimer::stop);
    // As high as the channels the device has, not as the form was drawn for eight.
    adjustSize();
    InitDialog();
    refresh_->start();
}

// Defaulted here, where ui_PriorityForm.h is included, because destroying the unique_ptr needs the
// complete Ui type.
TPriorityForm::~TPriorityForm() = default;

void TPriorityForm::BuildGroups()
{
    const pugi::xml_document *doc = model_->Prvek() ? model_->Prvek()->lngSoubor : nullptr;
    const QString read = LngText(doc, QStringLiteral("ConfigPriority/Read"));
    // Rows are made for all possible channels and the unused ones hidden, so a channel number
    // leads straight to its slot: channel 3 is groups_[2].
    for (int32_t i = 0; i < TPriorityModel::MaxChannels; ++i) {
        const int32_t channel = i + 1;
        TGroup &g = groups_[size_t(i)];
        g.Box = new QGroupBox(ui_->HlavniPanel);
        g.Box->setObjectName(QStringLiteral("GroupBox%1").arg(channel));
        g.Box->setProperty("tag", channel * 10);
        auto *grid = new QGridLayout(g.Box);
        g.Caption = new QLabel(read, g.Box);
        g.Caption->hide();
        g.Level = new QLabel(QStringLiteral("?"), g.Box);
        g.Level->setToolTip(read);
        g.Level->setMinimumWidth(28);
        g.Level->setAlignment(Qt::AlignCenter);
        g.Track = new TPriorityTrackBar(g.Box);
        g.NewLabel = new QLabel(LngText(doc, QStringLiteral("ConfigPriority/New")), g.Box);
        g.NewEdit = new QSpinBox(g.Box);
        g.NewEdit->setRange(0, model_->MaxPriority());
        g.NewEdit->setMinimumWidth(50);
        g.Set = new QToolButton(g.Box);
        g.Set->setText(LngText(doc, QStringLiteral("ConfigPriority/BtnSet")));
        g.Set->setToolTip(LngText(doc, QStringLiteral("ConfigPriority/BtnSetHint")));
        // FindChannelControl searches by these tags, and the handlers below pass 4, 6 and 7 to
        // NewValueChange, so the numbers have to agree in all three places.
        const std::pair<QWidget *, int32_t> tagged[] = {{g.Caption, 2},  {g.Level, 3},   {g.Track, 4},
                                                        {g.NewLabel, 5}, {g.NewEdit, 6}, {g.Set, 7}};
        for (const auto &[w, tag] : tagged) {
            w->setProperty("tag", tag);
            w->setObjectName(QStringLiteral("%1_%2").arg(g.Box->objectName()).arg(tag));
        }
        grid->addWidget(g.Level, 0, 0);
        grid->addWidget(g.Track, 0, 1);
        grid->addWidget(g.NewLabel, 0, 2);
        grid->addWidget(g.NewEdit, 0, 3);
        grid->addWidget(g.Set, 0, 4);
        grid->setColumnStretch(1, 1);
        ui_->HlavniLayout->addWidget(g.Box);
        // Connected after the ranges are set, so building the row calls no handler. The channel is
        // captured by value, because the loop variable is gone when a signal arrives.
        connect(g.Track, &QSlider::valueChanged, this, [this, channel] { NewValueChange(channel, 4); });
        connect(g.NewEdit, &QSpinBox::valueChanged, this, [this, channel] { NewValueChange(channel, 6); });
        connect(g.Set, &QToolButton::clicked, this, [this, channel] { NewValueChange(channel, 7); });

        const TPriorityModel::TChannelView v = model_->Channel(i);
        g.Box->setVisible(v.Shown);
        g.Box->setEnabled(v.Shown);
        g.Box->setTitle(v.Caption);
        // Has to be clear before the next call, as RefreshChannel returns at once for a locked
        // channel.
        chLock_[size_t(i)] = false;
        RefreshChannel(channel);
    }
}

QWidget *TPriorityForm::FindChannelControl(int32_t channel, int32_t tag) const
{
    if (channel < 1 || channel > TPriorityModel::MaxChannels)
        return nullptr;
    QGroupBox *box = groups_[size_t(channel - 1)].Box;
    if (tag == 0)
        return box;
    // The search goes through nested widgets too. One without the property, such as the spin box's
    // inner editor, reads as 0 and cannot match, since tag 0 was answered above.
    for (QWidget *w : box->findChildren<QWidget *>())
        if (w->property("tag").toInt() == tag)
            return w;
    return nullptr;
}

void TPriorityForm::RefreshChannel(int32_t channel)
{
    const int32_t i = channel - 1;
    // A set lock means this channel is already being refreshed further up the call stack.
    if (i < 0 || i >= TPriorityModel::MaxChannels || chLock_[size_t(i)])
        return;
    // A form opened for one object leaves the other rows as they were built.
    if (model_->ObjIndex() >= 0 && i != model_->ObjIndex())
        return;
    TGroup &g = groups_[size_t(i)];
    chLock_[size_t(i)] = true;
    const TPriorityModel::TChannelView v = model_->Channel(i);
    const QString level = v.Level >= 0 ? QString::number(v.Level) : QStringLiteral("?");
    // Texts, tooltips and colours are compared before they are set, because this runs five times a
    // second for each channel.
    if (g.Level->text() != level)
        g.Level->setText(level);
    const pugi::xml_document *doc = model_->Prvek() ? model_->Prvek()->lngSoubor : nullptr;
    const QString tip =
        v.Reason.isEmpty() ? LngText(doc, QStringLiteral("ConfigPriority/Read")) : SentenceStart(v.Reason);
    if (g.Level->toolTip() != tip)
        g.Level->setToolTip(tip);
    g.Track->SetSelEnd(v.Level >= 0 ? v.Level : 0);
    g.NewLabel->setEnabled(model_->Online());
    g.NewEdit->setEnabled(v.NewEnabled);
    // What the user has chosen stays in the spin box unless the model asks to return to the value
    // it holds.
    if (v.ChosenBackToHeld)
        g.NewEdit->setValue(model_->NewValue(i));
    // Lowering the maximum makes Qt pull the value down as well, so the track can be matched to
    // the spin box only after this.
    if (g.NewEdit->maximum() != model_->MaxPriority())
        g.NewEdit->setMaximum(model_->MaxPriority());
    if (g.Track->value() != g.NewEdit->value())
        g.Track->setValue(g.NewEdit->value());
    g.Set->setEnabled(v.SetEnabled);
    QPalette pal = g.Level->palette();
    const QColor colour = v.Colour == TPriorityModel::TLevelColour::Normal   ? palette().color(QPalette::WindowText)
                          : v.Colour == TPriorityModel::TLevelColour::Failed ? QColor(Qt::red)
                                                                             : palette().color(QPalette::Highlight);
    if (pal.color(QPalette::WindowText) != colour) {
        pal.setColor(QPalette::WindowText, colour);
        g.Level->setPalette(pal);
    }
    // The early returns all come before the lock is taken, so it is released on every path that
    // sets it.
    chLock_[size_t(i)] = false;
}

void TPriorityForm::NewValueChange(int32_t channel, int32_t tag)
{
    const int32_t i = channel - 1;
    if (i < 0 || i >= TPriorityModel::MaxChannels || chLock_[size_t(i)])
        return;
    TGroup &g = groups_[size_t(i)];
    // The lock is free here, so a changed value makes setValue run this handler again, nested,
    // with tag 6. The lines after the branches then run a second time for the outer call.
    if (tag == 4) {
        g.NewEdit->setValue(g.Track->value());
    } else if (tag == 7) {
        // SetLevel gets only the channel index, so the chosen value has to be in the model before
        // it is called.
        model_->SetNewValue(i, g.NewEdit->value());
        model_->SetLevel(i);
        for (int32_t c = 1; c <= TPriorityModel::MaxChannels; ++c)
            RefreshChannel(c);
    }
    // Reached for all three tags, so the model ends up with the spin box's value whichever control
    // was used.
    model_->SetNewValue(i, g.NewEdit->value());
    RefreshChannel(channel);
}

void TPriorityForm::ReadStateButtonClick()
{
    // The refresh after it shows the model's new state at once instead of at the next tick.
    model_->ReadLevels();
    RefreshTimerTimer();
}

void TPriorityForm::RefreshTimerTimer()
{
    for (int32_t c = 1; c <= TPriorityModel::MaxChannels; ++c)
        RefreshChannel(c);
    // The channels whose read or set the device refused or did not answer, with the reason, on
    // the hint line: a red level alone would not say why.
    const pugi::xml_document *doc = model_->Prvek() ? model_->Prvek()->lngSoubor : nullptr;
    QStringList failed;
    // The list is built anew on each refresh, so a line disappears as soon as the model gives no
    // reason for its channel. With no failures the note becomes empty.
    for (int32_t i = 0; i < TPriorityModel::MaxChannels; ++i) {
        const TPriorityModel::TChannelView v = model_->Channel(i);
        // The caption goes in before the reason, so a %c inside the reason's text stays as it is.
        if (v.Shown && !v.Reason.isEmpty())
            failed << LngText(doc, QStringLiteral("ConfigPriority/Failed"))
                          .replace(QLatin1String("%c"), v.Caption)
                          .replace(QLatin1String("%r"), v.Reason);
    }
    SetNote(failed.join(QLatin1Char('\n')));
}

void TPriorityForm::updateWidgets() { RefreshTimerTimer(); }

QString TPriorityForm::WriteSettings(const TWriteProgress &)
{
    // Every level was asked for when its button was pressed.
    return QString();
}

// Returns 1 when the model reports that a level was set and 2 otherwise. The result of exec is
// ignored, because requests made before closing stand however the window is closed.
int32_t ShowPriorityForm(TZRF8Element &Prvek, bool Online, int32_t ObjIndex, QWidget *parent)
{
    TPriorityForm form(&Prvek, Online, ObjIndex, parent);
    form.exec();
    return form.Model().LevelSet() ? 1 : 2;
}
