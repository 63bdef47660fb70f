/*
 * Shows the selected record's raw bytes and writes typed ones back through the setup model. edit_
 * ties the parts together: while it is set a typed text is waiting, Show leaves the three text
 * fields alone, and TakePending hands that text to the model.
 */
#include "devices/datatrx/ui/TRDataRawPage.h"

#include "base/Codings.h"
#include "base/LanguageTexts.h"
#include "devconfig/CfgRecord.h"
#include "ui_TRDataRawPage.h"

#include <QCheckBox>
#include <QPushButton>
#include <QTimer>
#include <algorithm>
#include <utility>

using namespace TrDataPage;

namespace {
constexpr int kEditMs = 3000; // typed raw record edits
} // namespace

TTRDataRawPage::TTRDataRawPage(TTrDataSetupModel &model, TTRDataPageHost &host, QWidget *parent)
    : TTRDataRecordPage(TTrDataRecordTable::Raw, model, host, parent), ui_(std::make_unique<Ui::TTRDataRawPage>())
{
    ui_->setupUi(this);
    // The timer has to exist before Connect, which hands it to ConnectPausedEdits.
    timer_ = new QTimer(this);
    timer_->setObjectName(QStringLiteral("CfgRecTimer"));
    timer_->setSingleShot(true);
    timer_->setInterval(kEditMs);
    BindView(ui_->RawTable);
    SetTexts();
    Connect();
}

TTRDataRawPage::~TTRDataRawPage() = default;

void TTRDataRawPage::SetTexts()
{
    // The first row is a prompt, not a type: its data of -1 makes the handler in Connect stop
    // before adding. The rows after it carry the types 0 to 7.
    ui_->RawAddCombo->addItem(LngText(QStringLiteral("WindowTexts/AddRecord")), -1);
    for (int t = 0; t < 8; ++t)
        ui_->RawAddCombo->addItem(TrDataRawTypeText(doc_, t), t);
}

void TTRDataRawPage::Connect()
{
    connect(ui_->RawAddCombo, &QComboBox::activated, this, Edited([this](int) {
                // The type is read before the list goes back to its prompt row, because afterwards
                // currentData would give -1 for every choice. The blocker keeps that reset from
                // sending signals of its own.
                const int t = ui_->RawAddCombo->currentData().toInt();
                const QSignalBlocker block(ui_->RawAddCombo);
                ui_->RawAddCombo->setCurrentIndex(0);
                if (t < 0)
                    return;
                if (TZRF8CfgRecord *rec = m_.AddRaw(t)) {
                    table_->Refresh();
                    Select(rec);
                }
            }));
    connect(ui_->RawClearButton, &QPushButton::clicked, this, Edited([this] { m_.ClearRaw(Selected()); }));
    connect(ui_->RawRemoveButton, &QPushButton::clicked, this, Edited([this] {
                TZRF8CfgRecord *rec = Selected();
                m_.RemoveRaw(rec);
            }));
    connect(ui_->RawDisableBox, &QCheckBox::clicked, this,
            Edited([this](bool on) { m_.SetRawDisabled(Selected(), on); }));
    // The record's texts wait for a pause in typing.
    TrDataPage::ConnectPausedEdits(this, host_, timer_, edit_,
                                   {ui_->RawHeaderEdit, ui_->RawDataHexEdit, ui_->RawDataAsciiEdit});
}

void TTRDataRawPage::TakePending()
{
    // The pending edit, not the timer, says what waits (see the configuration page).
    QLineEdit *edit = std::exchange(edit_, nullptr);
    timer_->stop();
    if (!edit)
        return;
    // The text goes to the record selected at this moment, so a waiting text must be taken before
    // the selection moves.
    TZRF8CfgRecord *rec = Selected();
    if (edit == ui_->RawHeaderEdit)
        m_.SetRawHeaderHex(rec, ui_->RawHeaderEdit->text());
    else if (edit == ui_->RawDataHexEdit)
        m_.SetRawDataHex(rec, ui_->RawDataHexEdit->text());
    else if (edit == ui_->RawDataAsciiEdit)
        m_.SetRawDataAscii(rec, ui_->RawDataAsciiEdit->text());
}

void TTRDataRawPage::DropPending()
{
    // Both are reset, because a leftover edit_ would make a later TakePending write the dropped
    // text.
    timer_->stop();
    edit_ = nullptr;
}

void TTRDataRawPage::Show()
{
    Reload();
    const TZRF8CfgRecord *rec = Selected();
    // No selection counts as locked, so the controls below are switched off in that case too.
    const bool locked = !rec || TTrDataSetupModel::RawLocked(rec);
    for (QWidget *w : std::initializer_list<QWidget *>{ui_->RawHeaderEdit, ui_->RawDataHexEdit, ui_->RawDataAsciiEdit,
                                                       ui_->RawDisableBox, ui_->RawClearButton, ui_->RawRemoveButton})
        if (w->isEnabled() != !locked)
            w->setEnabled(!locked);
    SetLabelKept(ui_->RawTypeText, rec ? TrDataRawTypeText(doc_, rec->GetRecType()) : QString());
    SetLabelKept(ui_->RawIndexText, rec ? QString::number(rec->Index) : QString());
    // Redrawing while a text waits would wipe out what was typed but not yet taken.
    if (!edit_) {
        SetTextKept(ui_->RawHeaderEdit,
                    rec ? BytesToHexStr(rec->iHeaderData.data(), int32_t(rec->iHeaderData.size()), QStringLiteral(" "))
                        : QString());
        SetTextKept(ui_->RawDataHexEdit,
                    rec ? BytesToHexStr(rec->iData.data(), int32_t(rec->iData.size()), QStringLiteral(" "))
                        : QString());
        SetTextKept(ui_->RawDataAsciiEdit, TTrDataSetupModel::RawAsciiText(rec));
    }
    // A zero byte makes the text field read-only: data of 41 00 42 can be changed in the hex field
    // but not as text. Without a record hasZero is false.
    const bool hasZero = rec && std::find(rec->iData.begin(), rec->iData.end(), 0) != rec->iData.end();
    ui_->RawDataAsciiEdit->setReadOnly(hasZero);
    ui_->RawDataAsciiEdit->setBackgroundRole(hasZero ? QPalette::ToolTipBase : QPalette::Base);
    // Bit 0x80 of iHeader marks a disabled record. setChecked emits no clicked signal, so showing
    // the state does not write it back.
    ui_->RawDisableBox->setChecked(rec && (rec->iHeader & 0x80));
}
