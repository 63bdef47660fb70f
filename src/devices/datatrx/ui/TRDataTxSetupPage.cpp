/*
 * Shows one group of controls per transmit channel and passes the user's edits to the setup model.
 * The constructor builds the form, sets texts and command tags and connects the signals; filling
 * in the channel data is left to Show. Controls are found by name and channel number through
 * Channel instead of being kept in fields. An edit runs the model call first and then informs the
 * host through PageEdited, and it is dropped while the host says the page is loading.
 */
#include "devices/datatrx/ui/TRDataTxSetupPage.h"

#include "base/LanguageTexts.h"
#include "model/Element.h"
#include "ui_TRDataTxSetupPage.h"

#include <QGroupBox>
#include <QPushButton>

using namespace TrDataPage;

TTRDataTxSetupPage::TTRDataTxSetupPage(TTrDataSetupModel &model, TTRDataPageHost &host, QWidget *parent)
    : QWidget(parent), ui_(std::make_unique<Ui::TTRDataTxSetupPage>()), m_(model), host_(host),
      doc_(model.Prvek() ? model.Prvek()->lngSoubor : nullptr)
{
    ui_->setupUi(this);
    SetTexts();
    Connect();
}

TTRDataTxSetupPage::~TTRDataTxSetupPage() = default;

namespace {
// A channel's control: the form names them with the channel's number.
template <typename W>
W *Find(const QWidget *page, const char *name, int ch)
{
    // For "TxGroup" and channel 0 the name looked up is "TxGroup0". Callers dereference the
    // result, so the form needs a full set of controls for each channel slot, numbered from 0.
    return page->findChild<W *>(QLatin1String(name) + QString::number(ch));
}
} // namespace

TTRDataTxSetupPage::TChannel TTRDataTxSetupPage::Channel(int ch) const
{
    // The initialisers must follow the field order of TChannel. Swapping two of the same type
    // would still compile and mix up the controls.
    return {Find<QGroupBox>(this, "TxGroup", ch),          Find<QLabel>(this, "TxNameLabel", ch),
            Find<QLabel>(this, "TxConfigLabel", ch),       Find<QLabel>(this, "TxConfigText", ch),
            Find<QLineEdit>(this, "TxNameEdit", ch),       Find<QPushButton>(this, "TxOnOffButton", ch),
            Find<QPushButton>(this, "TxSourceButton", ch), Find<QPushButton>(this, "TxCopyNameButton", ch)};
}

void TTRDataTxSetupPage::SetTexts()
{
    for (int ch = 0; ch < TTrDataSetupModel::ChannelSlots; ++ch) {
        const TChannel c = Channel(ch);
        // Channels count from 0 in the code and from 1 on screen, so ch 0 is titled as channel 1.
        c.group->setTitle(LngText(doc_, QStringLiteral("Config/Channel")) + QLatin1Char(' ') + QString::number(ch + 1) +
                          QStringLiteral(" - ") + LngText(doc_, QStringLiteral("ObjData/Config/TxSetup")));
        c.nameLabel->setText(LngText(doc_, QStringLiteral("Config/Label")));
        c.configText->setWordWrap(true);
        c.onOff->setCheckable(true);
        c.onOff->setProperty("tag", 21);
        c.source->setProperty("tag", 32);
        c.copyName->setProperty("tag", 12);
    }
}

void TTRDataTxSetupPage::Connect()
{
    // Wraps a model call as a slot. The argument pack lets one wrapper serve textEdited, which
    // brings a string, and clicked, whose handlers here take nothing.
    auto edited = [this](auto apply) {
        return [this, apply](auto... v) {
            if (host_.PageLoading())
                return;
            CallWith(apply, v...);
            host_.PageEdited();
        };
    };
    for (int ch = 0; ch < TTrDataSetupModel::ChannelSlots; ++ch) {
        const TChannel c = Channel(ch);
        connect(c.name, &QLineEdit::textEdited, this,
                edited([this, ch](const QString &s) { m_.SetChannelName(ch, s); }));
        // The dialog is modal: opened from the click, never from the state timer.
        connect(c.onOff, &QPushButton::clicked, this, edited([this, ch] { m_.TxOnOff(ch); }));
        connect(c.source, &QPushButton::clicked, this, edited([this, ch] { m_.TxSource(ch); }));
        connect(c.copyName, &QPushButton::clicked, this, edited([this, ch] { m_.TxCopySourceName(ch); }));
    }
}

void TTRDataTxSetupPage::Show()
{
    for (int ch = 0; ch < TTrDataSetupModel::ChannelSlots; ++ch) {
        const TChannel c = Channel(ch);
        // A null configuration marks a slot without a channel: its group is hidden and its
        // controls are not refreshed.
        const bool exists = m_.TxCfg(ch) != nullptr;
        SetVisibleKept(c.group, exists);
        if (exists)
            ShowChannel(c, ch);
    }
}

void TTRDataTxSetupPage::ShowChannel(const TChannel &c, int ch)
{
    SetTextKept(c.name, m_.ChannelName(ch));
    const TTrDataTxGroupView v = m_.TxGroupView(ch);
    // A click has already toggled the button, so this sets it to the state the model reports;
    // setChecked does not raise clicked and cannot trigger TxOnOff.
    c.onOff->setChecked(v.On);
    const QString onText = LngText(doc_, v.On ? QStringLiteral("TRDATA/ObjData/Config/TxOn")
                                              : QStringLiteral("TRDATA/ObjData/Config/TxOff"));
    if (c.onOff->text() != onText)
        c.onOff->setText(onText);
    SetVisibleKept(c.source, v.SourceVisible);
    if (c.source->text() != v.VarName)
        c.source->setText(v.VarName);
    SetLabelKept(c.configLabel, v.VarLabel);
    SetLabelKept(c.configText, v.ConfigText);
    SetVisibleKept(c.copyName, v.PresetVisible);
    c.copyName->setToolTip(v.VarName);
}
