/*
 * Sends the debug read, the debug write and the RF reset to the window model and shows the text of
 * the last read. Enter in an input field and the repeat timer click the matching button instead of
 * starting anything themselves, so every request passes through DebugClick to StartDebug. Refresh
 * sets from the model's state which buttons can be used, and that also holds back Enter and the
 * timer.
 */
#include "devices/gateways/ip/ui/GwLogPage.h"

#include "base/LanguageTexts.h"
#include "model/AppSetup.h"
#include "devices/gateways/ip/PCBSetupModel.h"
#include "ui_GwLogPage.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>

namespace {

QString MS(const char *key) { return LngText(QStringLiteral("TRIP/Config/ModbusSheet/") + QString::fromLatin1(key)); }

} // namespace

TGwLogPage::TGwLogPage(TPCBSetupModel &model, QWidget *parent)
    : QWidget(parent), model_(model), ui_(std::make_unique<Ui::TGwLogPage>())
{
    ui_->setupUi(this);
    ui_->ModbusDebugReadBtn->setText(MS("DebugRead"));
    ui_->ModbusDebugWriteBtn->setText(MS("DebugWrite"));
    ui_->ModbusResetRFBtn->setText(MS("ModbusResetRF"));
    ui_->ModbusResetRFBtn->setToolTip(MS("ModbusResetRFHint"));
    repeat_ = new QTimer(this);
    repeat_->setObjectName(QStringLiteral("ModbusDebugRepeatReadTimer"));
    // The timer starts stopped, and the first repeated read comes five seconds after the box is
    // ticked, not at once.
    repeat_->setInterval(5000);
    Connect();
}

TGwLogPage::~TGwLogPage() = default;

QPlainTextEdit *TGwLogPage::Memo() const { return ui_->Memo1; }

void TGwLogPage::Connect()
{
    QPushButton *rd = ui_->ModbusDebugReadBtn;
    QPushButton *wr = ui_->ModbusDebugWriteBtn;
    QComboBox *addr = ui_->ModbusDebugAddrCombo;
    QComboBox *wrData = ui_->ModbusDebugWrDataCombo;
    connect(ui_->ModbusDebugRepeatReadBox, &QCheckBox::toggled, repeat_,
            [this](bool on) { on ? repeat_->start() : repeat_->stop(); });
    // A tick that finds the button disabled is dropped, not queued; the next try is five seconds
    // later.
    connect(repeat_, &QTimer::timeout, rd, [rd] {
        if (rd->isEnabled())
            rd->click();
    });
    // Both combo boxes must be editable in the form, since lineEdit() is null otherwise. The text
    // is selected afterwards so that the next typing replaces it.
    connect(addr->lineEdit(), &QLineEdit::returnPressed, rd, [rd, addr] {
        if (rd->isEnabled())
            rd->click();
        addr->lineEdit()->selectAll();
    });
    connect(wrData->lineEdit(), &QLineEdit::returnPressed, wr, [wr, wrData] {
        if (wr->isEnabled())
            wr->click();
        wrData->lineEdit()->selectAll();
    });
    // Mouse events of a scrolling text field arrive at its viewport, so a filter on Memo1 itself
    // would miss the double click.
    ui_->Memo1->viewport()->installEventFilter(this);
    connect(rd, &QPushButton::clicked, this, [this] { DebugClick(1); });
    connect(wr, &QPushButton::clicked, this, [this] { DebugClick(0); });
    connect(ui_->ModbusResetRFBtn, &QPushButton::clicked, this, [this] { DebugClick(2); });
}

// op is 0 for a write, 1 for a read and 2 for the RF reset. Both lists are updated whichever
// button was pressed.
void TGwLogPage::DebugClick(int op)
{
    QComboBox *addr = ui_->ModbusDebugAddrCombo;
    QComboBox *wrData = ui_->ModbusDebugWrDataCombo;
    // An entered text goes to the top of its list, once.
    for (QComboBox *c : {addr, wrData}) {
        // The text is copied first because removing the current item changes it. The loop runs
        // backwards so that a removal does not shift the items still to be checked. With A, B, C
        // and the text B the list becomes B, A, C.
        const QString t = c->currentText();
        for (int i = c->count() - 1; i >= 0; --i)
            if (c->itemText(i) == t)
                c->removeItem(i);
        c->insertItem(0, t);
        c->setCurrentIndex(0);
    }
    const auto o = op == 0 ? TPCBSetupModel::TDebugOp::Write
                           : (op == 1 ? TPCBSetupModel::TDebugOp::Read : TPCBSetupModel::TDebugOp::ResetRF);
    model_.StartDebug(o, addr->currentText(), wrData->currentText(), ui_->ModbusDebugTypeLongRadio->isChecked());
}

void TGwLogPage::Refresh()
{
    const TPCBSetupModel &m = model_;
    const bool en = m.ButtonsEnabled && !m.Busy();
    // A read needs only the link; a write and the restart also a good status read.
    ui_->ModbusDebugReadBtn->setEnabled(en);
    ui_->ModbusDebugWriteBtn->setEnabled(en && m.TransferEnabled());
    ui_->ModbusResetRFBtn->setEnabled(en && m.TransferEnabled());
    // The reset button appears only when the register map has a RestartRF register and the debug
    // functions or debug mode are on.
    ui_->ModbusResetRFBtn->setVisible(GwRegMapFindReg(m.Map, GwKey::RestartRF) != 0 &&
                                      (IsDbgFcnEnabled() || IsDbgModeEnabled()));
    ui_->ModbusDebugRdDataLabel->setText(m.DebugReadText());
}

bool TGwLogPage::eventFilter(QObject *watched, QEvent *event)
{
    // A double click on the log empties it.
    if (watched == ui_->Memo1->viewport() && event->type() == QEvent::MouseButtonDblClick) {
        // The field and the model's Memo are emptied together so that they stay in step; returning
        // true keeps the field from also selecting a word.
        ui_->Memo1->clear();
        model_.Memo.clear();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}
