/*
 * Shows one link between a source and a destination channel, held by a TTR2PairModel, and has the
 * model write it on OK. Check boxes, the action and the two routes are stored in the model's
 * fields as soon as they are changed. The time is text that may not parse, so it goes through
 * ReadTime, called when typing pauses, when the edit is left, before an arrow steps it and on OK.
 * updateWidgets copies the model back to the widgets, and OkBlocker turns the model's reason for
 * not applying into a message.
 */
#include "devices/actuators/ui/TR2SensPairForm.h"

#include "base/LanguageTexts.h"
#include "model/AppSetup.h"
#include "model/Element.h"
#include "model/Object.h"
#include "model/SensPanelModel.h"
#include "ui_TR2SensPairForm.h"
#include "model/WindowTitle.h"

#include <QEvent>
#include <QFileInfo>
#include <QPainter>
#include <QPen>
#include <QPixmap>
#include <QTimer>

namespace {

using TAction = TTR2PairModel::TAction;

// The low 24 bits as six upper-case digits with leading zeros: 0x1A2B gives 001A2B. The cast to
// unsigned makes the mask work for negative numbers too, so -1 gives FFFFFF.
QString Hex6(int32_t v) { return QStringLiteral("%1").arg(uint32_t(v) & 0xFFFFFF, 6, 16, QLatin1Char('0')).toUpper(); }

// The red circle that marks the paired channel on a device's picture.
QLabel *MakeMarker(QLabel *image)
{
    QPixmap dot(14, 14);
    dot.fill(Qt::transparent);
    {
        // The inner block ends the painter before setPixmap takes the pixmap, which must not be
        // copied while it is being painted on.
        QPainter p(&dot);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(Qt::red, 2));
        // The 2 px pen reaches 1 px beyond the 12 px circle on each side, so starting at 1 it just
        // fills the 14 px square.
        p.drawEllipse(QRectF(1, 1, 12, 12));
    }
    // As a child of the picture's label the marker is placed in the picture's own coordinates and
    // disappears with it.
    auto *m = new QLabel(image);
    m->setPixmap(dot);
    m->resize(14, 14);
    m->hide();
    return m;
}

} // namespace

TTR2SensPairForm::TTR2SensPairForm(TZRF8Element *Prvek, TZRF8TxRec *TxRec, TZRF8Object *SensObj, QWidget *parent)
    : TDeviceDialog(parent), ui_(std::make_unique<Ui::TTR2SensPairForm>()),
      model_(std::make_unique<TTR2PairModel>(Prvek, TxRec, SensObj))
{
    ui_->setupUi(this);
    // Text() reads doc_, so this must be set before SetTexts and LayoutSide ask for their texts.
    doc_ = model_->Prvek() ? model_->Prvek()->lngSoubor : nullptr;
    // OK may make the missing record in the partner device and writes into both.
    GuardElement(model_->Prvek());
    // Either end may belong to the window's own device, which is guarded above and left out here.
    // An end without an object is skipped.
    for (TZRF8Object *o : {model_->SourceObj(), model_->DestObj()})
        if (o && o->Parent != model_->Prvek())
            GuardElement(o->Parent);
    // LayoutSide moves and shows the markers, so they have to exist before it is called.
    marker_[0] = MakeMarker(ui_->SourceImage);
    marker_[1] = MakeMarker(ui_->DestImage);
    SetTexts();
    LayoutSide(true);
    LayoutSide(false);
    FillRoutes();
    ui_->TraceLayout->setColumnStretch(1, 1);
    ui_->DebugGroup->hide();
    // QGroupBox has no signal for a double click, so eventFilter picks it out of the group's
    // events.
    ui_->SourceGroup->installEventFilter(this);

    ui_->ActionCombo->addItem(QStringLiteral("-"), int(TAction::Dash));
    ui_->ActionCombo->addItem(QStringLiteral("OFF"), int(TAction::Off));
    // When ON is not offered but the link holds it, updateWidgets finds no entry and the combo
    // shows no selection.
    if (model_->OnOffered())
        ui_->ActionCombo->addItem(QStringLiteral("ON"), int(TAction::On));
    connect(ui_->ActionCombo, &QComboBox::activated, this, [this](int i) {
        model_->Action = TAction(ui_->ActionCombo->itemData(i).toInt());
        Changed();
    });

    // Pairs a box with the model field it switches, so that one handler serves all eight. A new
    // flag needs its line here and a setChecked in updateWidgets.
    const std::pair<QCheckBox *, bool TTR2PairModel::*> boxes[] = {
        {ui_->EnableBox, &TTR2PairModel::Enabled},           {ui_->LockBox, &TTR2PairModel::Locked},
        {ui_->SecurityBox, &TTR2PairModel::Security},        {ui_->ACKBox, &TTR2PairModel::Ack},
        {ui_->PCFG_DTXQARBox, &TTR2PairModel::DTXQAR},       {ui_->PCFG_DTXQBox, &TTR2PairModel::DTXQ},
        {ui_->PCFG_STXRepeatBox, &TTR2PairModel::STXRepeat}, {ui_->PCFG_STXChangeBox, &TTR2PairModel::STXChange}};
    for (const auto &b : boxes)
        connect(b.first, &QCheckBox::clicked, this, [this, field = b.second](bool on) {
            // get() is needed because std::unique_ptr has no ->* operator of its own.
            model_.get()->*field = on;
            Changed();
        });

    // The time: typing restarts the 3000 ms check, leaving the edit checks at once; the arrows
    // step the stored value.
    timer1_ = new QTimer(this);
    timer1_->setObjectName(QStringLiteral("Timer1"));
    timer1_->setSingleShot(true);
    timer1_->setInterval(3000);
    connect(timer1_, &QTimer::timeout, this, &TTR2SensPairForm::Timer1Timer);
    connect(ui_->TimeEdit, &QLineEdit::textEdited, this, [this] { timer1_->start(); });
    // Leaving the edit without typing, or after Enter has already read it, finds the timer stopped
    // and does nothing.
    connect(ui_->TimeEdit, &QLineEdit::editingFinished, this, [this] {
        if (timer1_->isActive())
            Timer1Timer();
    });
    // Text still waiting is read first, so the step starts from it. If it does not parse, the step
    // is dropped and the text stays selected for correction.
    auto step = [this](int32_t delta) {
        if (timer1_->isActive() && !ReadTime())
            return;
        model_->StepTime(delta);
        Changed();
    };
    connect(ui_->TimeSpinButtonUp, &QToolButton::clicked, this, [step] { step(+1); });
    connect(ui_->TimeSpinButtonDown, &QToolButton::clicked, this, [step] { step(-1); });
    connect(this, &QDialog::finished, timer1_, &QTimer::stop);

    for (int32_t k = 0; k < 2; ++k) {
        QComboBox *combo = k ? ui_->TraceID1Combo : ui_->TraceID0Combo;
        connect(combo, &QComboBox::activated, this, [this, k, combo](int i) {
            // The route is stored by the ID kept with the entry, not by the entry's position.
            model_->Route[k] = combo->itemData(i).toInt();
            Changed();
        });
    }
    InitDialog();
}

TTR2SensPairForm::~TTR2SensPairForm() = default;

QString TTR2SensPairForm::Text(const char *path) const { return LngText(doc_, QLatin1String(path)); }

void TTR2SensPairForm::SetTexts()
{
    setWindowTitle(model_->Prvek() ? DeviceWindowTitle(*model_->Prvek(), Text("TR2/Control/Title"))
                                   : Text("TR2/Control/Title"));
    ui_->NoSignalGroup->setTitle(QLatin1Char(' ') + Text("TR2/Control/NoSignal") + QLatin1Char(' '));
    ui_->ActionLabel->setText(Text("TR2/Control/Action"));
    ui_->TimeLabel->setText(Text("TR2/Control/Time"));
    ui_->SensSetupBox->setTitle(QLatin1Char(' ') + Text("Control/SensSettings/Title") + QLatin1Char(' '));
    ui_->EnableBox->setText(Text("Control/SensSettings/Enabled"));
    ui_->LockBox->setText(Text("Control/SensSettings/Locked"));
    ui_->SecurityBox->setText(Text("Control/SensSettings/Security"));
    ui_->ACKBox->setText(Text("Control/SensSettings/ACK"));
    ui_->TraceGroup->setTitle(QStringLiteral("  ") + Text("TR2/Control/Trace") + QStringLiteral("  "));
    ui_->Trace0Label->setText(Text("TR2/Control/Trace0"));
    ui_->Trace1Label->setText(Text("TR2/Control/Trace1"));
    // The device's own transfer flags: for developers, and not to be changed lightly.
    ui_->DebugGroup->setTitle(LngText(QStringLiteral("WindowTexts/PairDebugGroup")));
}

void TTR2SensPairForm::LayoutSide(bool source)
{
    const TTR2PairModel &m = *model_;
    TZRF8Object *o = source ? m.SourceObj() : m.DestObj();
    QGroupBox *group = source ? ui_->SourceGroup : ui_->DestGroup;
    QLabel *channel = source ? ui_->SourceChannelLabel : ui_->DestChannelLabel;
    QLabel *name = source ? ui_->SourceChannelName : ui_->DestChannelName;
    QLabel *image = source ? ui_->SourceImage : ui_->DestImage;
    // The place follows from the channel index: index 3 gives x = 1 * 40 + 32 = 72 and y = 1 * 81
    // + 3 = 84.
    QLabel *marker = marker_[source ? 0 : 1];
    const int32_t index = source ? m.SourceIndex() : m.DestIndex();
    channel->setText(Text("Config/Channel"));
    if (o && o->Parent) {
        TZRF8Element *e = o->Parent;
        group->setTitle(QStringLiteral("  ") + e->Nazev(63, false) + QStringLiteral(" - ") + e->Nazev(-1, false) +
                        QStringLiteral("  "));
        name->setText(e->Nazev(o->Index, true));
        // Without a picture of the device its place stays empty.
        image->hide();
        const QString file = TSensPanelModel::GetDefImgFile(e->ID);
        // No file name, a missing file and a file that does not load all end the same way: the
        // picture stays hidden, and the marker with it.
        if (!file.isEmpty() && QFileInfo::exists(file)) {
            const QPixmap pix(file);
            if (!pix.isNull()) {
                image->show();
                image->setPixmap(pix);
                // The channel's place on the picture: two columns 40 px apart, two rows 81 px.
                marker->move((o->Index % 2) * 40 + 32, (o->Index / 2) * 81 + 3);
                marker->show();
                marker->raise();
            }
        }
        return;
    }
    // The record names a device that is not in the project.
    const int32_t id = source ? m.SourceID() : m.DestID();
    group->setTitle(Text("TR2/Control/Unknown") + QLatin1Char(' ') + Hex6(id));
    // No device means no channel name to look up, so the index from the record is shown in
    // brackets instead.
    channel->setText(Text("Config/Channel") + QStringLiteral(" [") + QString::number(index) + QLatin1Char(']'));
    name->clear();
    image->hide();
}

// Entries are appended, so this runs once, and before updateWidgets first looks for the stored
// route among them.
void TTR2SensPairForm::FillRoutes()
{
    for (int32_t k = 0; k < 2; ++k) {
        QComboBox *combo = k ? ui_->TraceID1Combo : ui_->TraceID0Combo;
        for (const TTR2PairModel::TRouteChoice &c : model_->RouteChoices(k))
            combo->addItem(c.Text, c.ID);
    }
}

bool TTR2SensPairForm::eventFilter(QObject *watched, QEvent *event)
{
    // The double click is noticed but not consumed; it goes on to the base class like the other
    // events.
    if (watched == ui_->SourceGroup && event->type() == QEvent::MouseButtonDblClick)
        SourceGroupDblClick();
    return TDeviceDialog::eventFilter(watched, event);
}

void TTR2SensPairForm::SourceGroupDblClick()
{
    // The transfer flags change how the devices talk to each other: developers only.
    if (!IsDbgFcnEnabled())
        return;
    ui_->DebugGroup->setVisible(!ui_->DebugGroup->isVisible());
}

// The timer is stopped first because updateWidgets leaves the edit alone while it runs. When the
// text does not parse, Changed() is not called, so the text stays as typed, selected for
// correction.
bool TTR2SensPairForm::ReadTime()
{
    timer1_->stop();
    QString note;
    if (!model_->SetTimeText(ui_->TimeEdit->text(), ui_->TimeLabel->text(), &note)) {
        ui_->TimeEdit->selectAll();
        ui_->TimeEdit->setFocus();
        return false;
    }
    // A time held to what the link holds is told on the hint line.
    SetNote(note);
    Changed();
    return true;
}

void TTR2SensPairForm::Timer1Timer() { ReadTime(); }

void TTR2SensPairForm::updateWidgets()
{
    const TTR2PairModel &m = *model_;
    ui_->EnableBox->setChecked(m.Enabled);
    ui_->LockBox->setChecked(m.Locked);
    ui_->SecurityBox->setChecked(m.Security);
    ui_->ACKBox->setChecked(m.Ack);
    ui_->PCFG_DTXQARBox->setChecked(m.DTXQAR);
    ui_->PCFG_DTXQBox->setChecked(m.DTXQ);
    ui_->PCFG_STXRepeatBox->setChecked(m.STXRepeat);
    ui_->PCFG_STXChangeBox->setChecked(m.STXChange);
    ui_->ActionCombo->setCurrentIndex(ui_->ActionCombo->findData(int(m.Action)));
    // A time being typed stays as typed until it is read.
    if (!timer1_->isActive() && ui_->TimeEdit->text() != m.TimeText())
        ui_->TimeEdit->setText(m.TimeText());
    for (int32_t k = 0; k < 2; ++k) {
        QComboBox *combo = k ? ui_->TraceID1Combo : ui_->TraceID0Combo;
        // A route that is not among the choices shows as the first entry, while the model keeps
        // its ID until the user picks another. The first entry counts as no route, so its label is
        // hidden.
        const int i = combo->findData(m.Route[k]);
        combo->setCurrentIndex(i < 0 ? 0 : i);
        (k ? ui_->Trace1Label : ui_->Trace0Label)->setVisible(combo->currentIndex() > 0);
    }
}

// An empty string means that nothing stands in the way of OK. The unknown devices are named by
// their six-digit ID, as in the group titles.
QString TTR2SensPairForm::OkBlocker() const
{
    switch (model_->ApplyBlock()) {
    case TTR2PairModel::TApplyBlock::NoRecord:
        return Text("TR2/Control/NoRecord");
    case TTR2PairModel::TApplyBlock::NoSource:
        return Text("TR2/Control/NoSource").arg(Hex6(model_->SourceID()));
    case TTR2PairModel::TApplyBlock::NoDest:
        return Text("TR2/Control/NoDest").arg(Hex6(model_->DestID()));
    case TTR2PairModel::TApplyBlock::NoLinkTable:
        // The place for the device's name is written %o in this text. QString::arg knows numbered
        // places alone, hence the replace.
        return LngText(QStringLiteral("ControlTab/NoLinkTable"))
            .replace(QLatin1String("%o"), model_->NoLinkTableDevice()->Nazev(-1, true));
    case TTR2PairModel::TApplyBlock::Refused:
        return Text("TR2/Control/Refused");
    case TTR2PairModel::TApplyBlock::None:
        break;
    }
    return QString();
}

QString TTR2SensPairForm::CheckInput()
{
    // The timer alone does not tell that the time is settled: a failed read stops it and leaves
    // the bad text in the edit. Comparing the texts catches that case, and the text is read again,
    // so OK is refused until it parses.
    if (!timer1_->isActive() && model_->TimeText() == ui_->TimeEdit->text())
        return QString();
    return ReadTime() ? QString() : Text("TR2/Control/BadTime");
}

QString TTR2SensPairForm::WriteSettings(const TWriteProgress &progress)
{
    progress(0, 1);
    // Apply can still refuse at this point; the message is then returned and the progress stays at
    // 0 of 1.
    if (!model_->Apply())
        return Text("TR2/Control/Refused");
    progress(1, 1);
    return QString();
}

// Gives 1 for OK and 2 for any other way of closing.
int32_t TTR2SensPairForm::ShowModal(TZRF8Element &Prvek, TZRF8TxRec &TxRec, TZRF8Object &SensObj, QWidget *parent)
{
    TTR2SensPairForm form(&Prvek, &TxRec, &SensObj, parent);
    return form.exec() == QDialog::Accepted ? 1 : 2;
}
