/*
 * Shows the calibration machine's panel state and passes clicks and typed texts back to it. Bind
 * has to run first: it stores the machine and the session callback, sets the captions and connects
 * the widgets, and Show reads the machine through the pointer it stored. The handlers change the
 * machine and then emit edited; they do not redraw, so whoever receives edited has to call Show.
 * The panel itself remembers just whether the reference edit already got the focus.
 */
#include "devices/sensors/ui/TAnalogCalibRefPanel.h"

#include "base/ui/ControlHelpers.h"
#include "devices/sensors/AnalogCalibMachine.h"
#include "devices/sensors/ui/TAnalogCalibCells.h"
#include "ui_TAnalogCalibRefPanel.h"

#include <QLineEdit>
#include <QPushButton>
#include <array>
#include <utility>

using namespace AnalogCalibUi;

namespace {

// The kinds' buttons, in the order the window shows their choice.
std::array<std::pair<QPushButton *, int32_t>, 5> KindButtons(const Ui::TTAnalogCalibRefPanel &ui)
{
    // Connect and Show both walk this list, so a kind left out here would have neither a click
    // handler nor its visibility and check mark kept up.
    return {{{ui.ReferenceVoltageButton, AnalogCal::KindVoltage},
             {ui.ReferenceCurrentButton, AnalogCal::KindCurrent},
             {ui.ReferenceResistButton, AnalogCal::KindResist},
             {ui.ReferenceResistVoltButton, AnalogCal::KindResistVolt},
             {ui.ReferenceCurrentVoltButton, AnalogCal::KindCurrentVolt}}};
}

} // namespace

TTAnalogCalibRefPanel::TTAnalogCalibRefPanel(QWidget *parent)
    : QFrame(parent), ui_(std::make_unique<Ui::TTAnalogCalibRefPanel>())
{
    ui_->setupUi(this);
}

// Defined here, where the generated Ui class is complete; the header only declares it, and
// unique_ptr needs the full type to delete it.
TTAnalogCalibRefPanel::~TTAnalogCalibRefPanel() = default;

// The machine is not owned and must outlive the panel. A second call would connect the handlers
// again, and one click would then run them twice.
void TTAnalogCalibRefPanel::Bind(TAnalogCalibMachine &machine, std::function<void()> resetSession)
{
    machine_ = &machine;
    resetSession_ = std::move(resetSession);
    SetTexts();
    Connect();
}

void TTAnalogCalibRefPanel::SetTexts()
{
    ui_->ReferenceVoltageButton->setText(T("AVInCalibration/RefTypeU"));
    ui_->ReferenceCurrentButton->setText(T("AVInCalibration/RefTypeI"));
    ui_->ReferenceCurrentVoltButton->setText(T("AVInCalibration/RefTypeIU"));
    ui_->ReferenceResistButton->setText(T("AVInCalibration/RefTypeR"));
    ui_->ReferenceResistVoltButton->setText(T("AVInCalibration/RefTypeRU"));
    ui_->ReferenceVal1Label->setText(T("AVInCalibration/RefVal"));
    ui_->ReferenceVal2Label->setText(T("AVInCalibration/RefVal2"));
    ui_->ReferenceValXLabel->setText(T("AVInCalibration/RefValX"));
    ui_->ReferenceFinButton->setText(T("AVInCalibration/RefFinalBtn"));
    ui_->ReferenceCancelButton->setText(T("Buttons/Cancel"));
}

void TTAnalogCalibRefPanel::Connect()
{
    TAnalogCalibMachine &m = *machine_;
    for (const auto &[button, kind] : KindButtons(*ui_))
        connect(button, &QPushButton::clicked, this, [this, &m, kind = kind] {
            // Runs before the machine acts on the click. The function must not be empty, since
            // calling an empty std::function throws.
            resetSession_();
            m.KindClick(kind);
            // clear() does not emit textEdited, so the handler below stays quiet. Dropping
            // focusedRef_ lets the next Show with values put the cursor in the first edit again.
            ui_->ReferenceVal1Edit->clear();
            ui_->ReferenceVal2Edit->clear();
            focusedRef_ = false;
            emit edited();
        });
    for (QLineEdit *e : {ui_->ReferenceVal1Edit, ui_->ReferenceVal2Edit})
        connect(e, &QLineEdit::textEdited, this, [this, &m] {
            m.SetReferenceTexts(ui_->ReferenceVal1Edit->text(), ui_->ReferenceVal2Edit->text());
            emit edited();
        });
    connect(ui_->ReferenceFinButton, &QPushButton::clicked, this, [this, &m] {
        resetSession_();
        m.SetReferenceTexts(ui_->ReferenceVal1Edit->text(), ui_->ReferenceVal2Edit->text());
        if (!m.FinClick()) {
            // After a refused finish the cursor goes to the edit at fault: the first if its
            // reference is invalid, otherwise the voltmeter's.
            QLineEdit *bad = m.ReferenceValid() ? ui_->ReferenceVal2Edit : ui_->ReferenceVal1Edit;
            bad->selectAll();
            bad->setFocus();
        }
        emit edited();
    });
    connect(ui_->ReferenceCancelButton, &QPushButton::clicked, this, [this, &m] {
        m.CancelClick();
        emit edited();
    });
}

void TTAnalogCalibRefPanel::Show()
{
    const TAnalogCalibMachine &m = *machine_;
    const int32_t running = m.RunningKind();
    for (const auto &[b, kind] : KindButtons(*ui_)) {
        // With PanelType 0 all kinds are offered; otherwise just the running one stays, checked
        // and disabled, as a sign of what is being measured.
        b->setVisible(m.PanelType == 0 || kind == running);
        b->setEnabled(m.PanelType == 0);
        b->setChecked(kind == running);
    }
    static const std::pair<int32_t, const char *> prompts[] = {
        {0, "AVInCalibration/RefTypeSel"}, {1, "AVInCalibration/RefInputU"},     {2, "AVInCalibration/RefInputI"},
        {3, "AVInCalibration/RefInputR"},  {0x12, "AVInCalibration/RefInputIU"}, {0x13, "AVInCalibration/RefInputRU"}};
    for (const auto &[kind, path] : prompts)
        if (kind == (m.PanelValues ? m.PanelPrompt : 0))
            ui_->ReferenceLabel->setText(T(path));
    // Bit 0x10 marks a kind with a voltmeter reading, as in prompts 0x12 and 0x13, and brings up
    // the second row.
    const bool volt = (running & 0x10) != 0;
    for (QWidget *w : {static_cast<QWidget *>(ui_->ReferenceVal1Label), static_cast<QWidget *>(ui_->ReferenceVal1Edit),
                       static_cast<QWidget *>(ui_->ReferenceVal1Unit), static_cast<QWidget *>(ui_->ReferenceValXLabel),
                       static_cast<QWidget *>(ui_->ReferenceValXEdit), static_cast<QWidget *>(ui_->ReferenceValXUnit),
                       static_cast<QWidget *>(ui_->ReferenceFinButton)})
        w->setVisible(m.PanelValues);
    for (QWidget *w : {static_cast<QWidget *>(ui_->ReferenceVal2Label), static_cast<QWidget *>(ui_->ReferenceVal2Edit),
                       static_cast<QWidget *>(ui_->ReferenceVal2Unit)})
        w->setVisible(m.PanelValues && volt);
    ui_->ReferenceVal1Unit->setText(UnitOfKind(running));
    ui_->ReferenceValXUnit->setText(UnitOfKind(running));
    ui_->ReferenceVal2Unit->setText(volt ? QStringLiteral("V") : QString());
    if (!m.PanelValues)
        return;
    ui_->ReferenceValXEdit->setText(QString::number(m.LiveValue(), 'g', 5));
    // A reference that does not parse shows on the error colour; an empty one does not.
    for (auto [edit, ok] : {std::pair<QLineEdit *, bool>{ui_->ReferenceVal1Edit, m.ReferenceValid()},
                            std::pair<QLineEdit *, bool>{ui_->ReferenceVal2Edit, m.VoltValid()}}) {
        // The normal colour comes from the window, because the edit's own palette may still hold
        // the error colour from the last pass.
        QPalette pal = edit->palette();
        pal.setColor(QPalette::Base,
                     ok || edit->text().isEmpty() ? window()->palette().color(QPalette::Base) : EditErrorColor());
        edit->setPalette(pal);
    }
    // Focus is taken once for a measurement; doing it on each Show would pull the cursor out of
    // the second edit while the user types.
    if (!focusedRef_) {
        focusedRef_ = true;
        ui_->ReferenceVal1Edit->setFocus();
    }
}
