/*
 * Lets a developer compose a DALI command from an address row, a command row and some values, and
 * send it through TDaliConsole. Every path goes through RcmDaliSend: action 0 only recomputes the
 * hints, a positive action also sends. The widgets hold the input, which is copied into console_
 * on each call.
 */
#include "devices/dali/ui/DaliConsoleTab.h"

#include "base/LanguageTexts.h"
#include "ui_DaliConsoleTab.h"

#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSlider>
#include <QSpinBox>

namespace {

QString T(const char *path) { return LngText(QLatin1String(path)); }

// Keeps the low eight bits as two digits: 254 gives "FE", 5 gives "05".
QString hex2(int32_t v) { return QStringLiteral("%1").arg(v & 0xFF, 2, 16, QLatin1Char('0')).toUpper(); }

} // namespace

TDaliConsoleTab::TDaliConsoleTab(TZRF8Object *controller, QWidget *parent)
    : QWidget(parent), ui_(std::make_unique<Ui::TDaliConsoleTab>()), controller_(controller)
{
    ui_->setupUi(this);
    ui_->RcmDaliAddressListBox->addItems(TDaliConsole::AddressRows());
    ui_->RcmDaliCmdListBox->addItems(TDaliConsole::CommandRows());
    ui_->RcmDaliARCButton->setText(T("DALIConfig/RcmSet"));
    ui_->RcmDaliDTRButton->setText(T("DALIConfig/RcmSet"));
    ui_->RcmDaliSendButton->setText(T("DALIConfig/RcmSend"));
    for (QListWidget *l : {ui_->RcmDaliAddressListBox, ui_->RcmDaliCmdListBox})
        ConnectList(l);
    for (QPushButton *b : {ui_->RcmDaliARCButton, ui_->RcmDaliDTRButton, ui_->RcmDaliSendButton})
        ConnectButton(b);
    pairValue(ui_->RcmDaliARCSpinEdit, ui_->RcmDaliARCTrackBar, QStringLiteral("ARC"));
    pairValue(ui_->RcmDaliDTRSpinEdit, ui_->RcmDaliDTRTrackBar, QStringLiteral("DTR"));
    connect(ui_->RcmDaliSearchAddrSpinEdit, &QSpinBox::valueChanged, this, [this] { RcmDaliSend(0); });
    RcmDaliSend(0);
}

TDaliConsoleTab::~TDaliConsoleTab() = default;

// A list refreshes the hints when its row changes; a double click sends what its tag says.
void TDaliConsoleTab::ConnectList(QListWidget *list)
{
    connect(list, &QListWidget::currentRowChanged, this, [this] { RcmDaliSend(0); });
    // The tag is a dynamic property of the widget; where it is missing it reads as 0, which only
    // refreshes the hints.
    connect(list, &QListWidget::itemDoubleClicked, this, [this, list] { RcmDaliSend(list->property("tag").toInt()); });
}

void TDaliConsoleTab::ConnectButton(QPushButton *button)
{
    connect(button, &QPushButton::clicked, this, [this, button] { RcmDaliSend(button->property("tag").toInt()); });
}

void TDaliConsoleTab::pairValue(QSpinBox *spin, QSlider *slider, const QString &name)
{
    connect(slider, &QSlider::valueChanged, this, [spin](int v) {
        // While the spin box has the focus, the slider does not overwrite what is being typed.
        if (!spin->hasFocus())
            spin->setValue(v);
    });
    connect(spin, &QSpinBox::valueChanged, this, [this, spin, slider, name](int v) {
        // The slider follows silently; otherwise its signal would come back to the spin box.
        const QSignalBlocker quiet(slider);
        slider->setValue(v);
        const QString hint = QStringLiteral("|") + name + QStringLiteral(" = ") + hex2(v) + QStringLiteral("h");
        spin->setToolTip(hint);
        slider->setToolTip(hint);
        RcmDaliSend(0);
    });
}

void TDaliConsoleTab::RcmDaliSend(int32_t action)
{
    QListWidget *addresses = ui_->RcmDaliAddressListBox, *commands = ui_->RcmDaliCmdListBox;
    QSpinBox *search = ui_->RcmDaliSearchAddrSpinEdit, *sequence = ui_->RcmDaliSendSpinEdit;
    // Selecting a row fires currentRowChanged and so calls this method again with action 0. That
    // ends by itself, as the row is then set. An empty list stays without a row, hence the null
    // checks on the items below.
    if (addresses->currentRow() < 0)
        addresses->setCurrentRow(0);
    if (commands->currentRow() < 0)
        commands->setCurrentRow(0);
    console_.ArcValue = ui_->RcmDaliARCSpinEdit->value();
    console_.DtrValue = ui_->RcmDaliDTRSpinEdit->value();
    console_.SearchAddr = search->value();
    console_.Sequence = sequence->value();
    const QString addr = addresses->currentItem() ? addresses->currentItem()->text() : QString();
    const QString cmd = commands->currentItem() ? commands->currentItem()->text() : QString();
    // Six hex digits, padded with zeros: 0x1234 shows as 001234h.
    search->setToolTip(QStringLiteral("|SearchAddr = ") +
                       QStringLiteral("%1").arg(search->value(), 6, 16, QLatin1Char('0')).toUpper() +
                       QStringLiteral("h"));
    const uint16_t word = console_.Word(addr, cmd, action);
    search->setEnabled(TDaliConsole::UsesSearchAddr(word));
    const QString hint = console_.Hint(word);
    for (QWidget *w : {static_cast<QWidget *>(addresses), static_cast<QWidget *>(commands), ui_->RcmDaliRightPanel})
        w->setToolTip(hint);
    if (action > 0 && console_.Send(controller_, addr, cmd, action)) {
        // Send may have moved the sequence on, so the value is copied back, without a change
        // signal.
        const QSignalBlocker quiet(sequence);
        sequence->setValue(console_.Sequence);
        // last() needs a non-empty log, so this relies on a successful Send having added its line.
        ui_->RcmDaliLogMemo->appendPlainText(console_.Log.last());
    }
}
