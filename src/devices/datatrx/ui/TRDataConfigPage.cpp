/*
 * Shows the model's line configuration in lists and edits and writes the user's choices back.
 * Lists with fixed entries are filled once on construction; Show then selects the model's values
 * in them and rebuilds the lists that depend on the configuration. A choice runs through the
 * wrapper made in Connect to the model and then to the host's PageEdited. Typed check-sum values
 * take a longer way: edit_ marks the edit that waits, and TakePending commits it or DropPending
 * forgets it.
 */
#include "devices/datatrx/ui/TRDataConfigPage.h"

#include "base/Codings.h"
#include "base/LanguageTexts.h"
#include "model/Element.h"
#include "ui_TRDataConfigPage.h"

#include <QEvent>
#include <QPushButton>
#include <QTimer>
#include <algorithm>
#include <utility>

using namespace TrDataPage;
using M = TTrDataSetupModel;

namespace {

constexpr int kEditMs = 3000; // typed check-sum values

// The lists the user picks a field's value from, with the field each writes.
struct TFieldBox {
    QComboBox *box;
    M::TField field;
};

} // namespace

TTRDataConfigPage::TTRDataConfigPage(TTrDataSetupModel &model, TTRDataPageHost &host, QWidget *parent)
    : QWidget(parent), ui_(std::make_unique<Ui::TTRDataConfigPage>()), m_(model), host_(host),
      doc_(model.Prvek() ? model.Prvek()->lngSoubor : nullptr)
{
    // setupUi creates the widgets the later steps use, and Connect needs timer_ to exist, so the
    // order matters. The timer is a child of the page, which deletes it.
    ui_->setupUi(this);
    timer_ = new QTimer(this);
    timer_->setObjectName(QStringLiteral("DataCfgTimer"));
    timer_->setSingleShot(true);
    timer_->setInterval(kEditMs);
    SetTexts();
    FillFixedLists();
    Connect();
}

// Defined here because unique_ptr must see the complete Ui class to delete it, and the header only
// declares that class.
TTRDataConfigPage::~TTRDataConfigPage() = default;

QString TTRDataConfigPage::L(const char *path) const { return LngText(doc_, QLatin1String(path)); }

void TTRDataConfigPage::SetTexts()
{
    ui_->WordGroup->setTitle(L("TRDATA/ObjData/Config/LineGroup"));
    ui_->FrameGroup->setTitle(L("TRDATA/ObjData/Config/FrameGroup"));
    ui_->CrcGroup->setTitle(L("TRDATA/ObjData/Config/CrcGroup"));
    // The handshake label is absent: its text depends on the driver enable, so ShowLine sets it.
    const struct {
        QLabel *label;
        const char *path;
    } labels[] = {
        {ui_->ProtocolLabel, "ObjData/Config/Protocol"}, {ui_->BaudLabel, "ObjData/Config/BaudRate"},
        {ui_->WordLabel, "ObjData/Config/WordFormat"},   {ui_->ParityLabel, "ObjData/Config/Parity"},
        {ui_->StopBitLabel, "ObjData/Config/StopBits"},  {ui_->BitOrderLabel, "ObjData/Config/BitOrder"},
        {ui_->EndianLabel, "ObjData/Config/Endian"},     {ui_->StartDelimLabel, "ObjData/Config/StartDelim"},
        {ui_->EndDelimLabel, "ObjData/Config/EndDelim"}, {ui_->StartCharLabel, "ObjData/Config/StartChar"},
        {ui_->EndCharLabel, "ObjData/Config/EndChar"},   {ui_->IdleTimeLabel, "ObjData/Config/IdleTime"},
        {ui_->TxBreakLabel, "ObjData/Config/TxBreak"},   {ui_->CrcTypeLabel, "ObjData/Config/CRCType"},
        {ui_->CrcBitsLabel, "ObjData/Config/CRCBits"},   {ui_->CrcFormLabel, "ObjData/Config/CRCForm"},
        {ui_->PolyLabel, "ObjData/Config/CRCPoly"},      {ui_->InitLabel, "ObjData/Config/CRCInit"},
    };
    for (const auto &l : labels)
        l.label->setText(L(l.path));
    ui_->UnlockButton->setText(L("ObjData/Config/ProtocolUnlock"));
}

// The lists whose entries do not depend on the configuration.
void TTRDataConfigPage::FillFixedLists()
{
    const QString parity = L("ObjData/Config/Parity");
    // Each entry is a stored code with its text, and the codes do not follow list positions (0, 6,
    // 2 here; 1, 0, 3, 2 for the stop bits), so selection goes by item data and not by index. The
    // final -1 is none of the codes; Show makes the real selection.
    FillCombo(ui_->WordCombo, {{0, QStringLiteral("8")}, {6, "8 + " + parity}, {2, "7 + " + parity}}, -1);
    FillCombo(ui_->StopBitCombo,
              {{1, L("ObjData/Config/StopBit05")},
               {0, L("ObjData/Config/StopBit10")},
               {3, L("ObjData/Config/StopBit15")},
               {2, L("ObjData/Config/StopBit20")}},
              -1);
    FillCombo(ui_->BitOrderCombo, {{0, L("ObjData/Config/BitReverseNone")}, {1, L("ObjData/Config/BitReverseUse")}},
              -1);
    M::TEntries endian{{0, L("ObjData/Config/EndianBig")}};
    // Without this firmware level the list lacks code 1; if the field held it, findData in Show
    // would give -1 and leave the box blank.
    if (m_.IsFw0112())
        endian.emplace_back(1, L("ObjData/Config/EndianLittle"));
    FillCombo(ui_->EndianCombo, endian, -1);
    M::TEntries start, end, chars;
    for (int i = 0; i < 4; ++i) {
        start.emplace_back(i, LngText(doc_, QStringLiteral("ObjData/Config/StartDelim%1").arg(i)));
        end.emplace_back(i, LngText(doc_, QStringLiteral("ObjData/Config/EndDelim%1").arg(i)));
    }
    // Every byte value is offered with its number first; the character goes through EscapeCStr
    // because codes such as 0 or 10 have no printable form.
    for (int c = 0; c < 256; ++c)
        chars.emplace_back(c, QString::number(c) + QStringLiteral(" - ") +
                                  QString::fromLatin1(EscapeCStr(QByteArray(1, char(c)), 254)));
    FillCombo(ui_->StartDelimCombo, start, -1);
    FillCombo(ui_->EndDelimCombo, end, -1);
    FillCombo(ui_->StartCharCombo, chars, -1);
    FillCombo(ui_->EndCharCombo, chars, -1);
    FillCombo(ui_->CrcTypeCombo,
              {{0, L("ObjData/Config/CRCTypeNone")},
               {1, L("ObjData/Config/CRCTypeSum")},
               {2, L("ObjData/Config/CRCTypeSumXor")},
               {3, L("ObjData/Config/CRCTypeCRC")},
               {4, L("ObjData/Config/CRCTypeCRCXor")},
               {5, L("ObjData/Config/CRCTypeCRCSwap")}},
              -1);
    FillCombo(ui_->CrcBitsCombo, {{0, L("ObjData/Config/CRCBits8")}, {1, L("ObjData/Config/CRCBits16")}}, -1);
    FillCombo(ui_->CrcFormCombo, {{0, L("ObjData/Config/CRCFormBin")}, {1, L("ObjData/Config/CRCFormHex")}}, -1);
}

void TTRDataConfigPage::Connect()
{
    // Wraps a handler so that it does nothing while the host is loading the page, and otherwise
    // changes the model before the host hears of the edit. CallWith bridges differing arguments:
    // clicked sends a bool that the unlock handler does not take.
    auto edited = [this](auto apply) {
        return [this, apply](auto... v) {
            if (host_.PageLoading())
                return;
            CallWith(apply, v...);
            host_.PageEdited();
        };
    };
    // The configuration lists write their bits.
    const TFieldBox fields[] = {
        {ui_->BaudCombo, M::FBaud},           {ui_->WordCombo, M::FWordFormat},
        {ui_->ParityCombo, M::FParity},       {ui_->StopBitCombo, M::FStopBits},
        {ui_->HandShakeCombo, M::FHandshake}, {ui_->BitOrderCombo, M::FBitOrder},
        {ui_->EndianCombo, M::FEndian},       {ui_->StartDelimCombo, M::FStartDelim},
        {ui_->EndDelimCombo, M::FEndDelim},   {ui_->StartCharCombo, M::FStartChar},
        {ui_->EndCharCombo, M::FEndChar},     {ui_->IdleTimeCombo, M::FIdleTime},
        {ui_->TxBreakCombo, M::FTxBreak},     {ui_->CrcTypeCombo, M::FCrcType},
        {ui_->CrcBitsCombo, M::FCrcWidth},    {ui_->CrcFormCombo, M::FCrcForm},
    };
    for (const auto &f : fields) {
        // Copied out of the local table because the handler runs after Connect has returned and
        // the table is gone.
        QComboBox *box = f.box;
        const M::TField field = f.field;
        // activated comes from the user's choice and not from setCurrentIndex, so selecting
        // entries in Show writes nothing back. A box with no current entry is ignored.
        connect(box, &QComboBox::activated, this, edited([this, box, field](int) {
                    if (box->currentData().isValid())
                        m_.SetField(field, box->currentData().toInt());
                }));
    }
    connect(ui_->ProtocolCombo, &QComboBox::activated, this,
            edited([this](int) { m_.ChooseProtocol(ui_->ProtocolCombo->currentData().toInt()); }));
    connect(ui_->UnlockButton, &QPushButton::clicked, this, edited([this] { m_.Unlock(); }));
    // The check-sum values wait for a pause in typing.
    TrDataPage::ConnectPausedEdits(this, host_, timer_, edit_, {ui_->PolyEdit, ui_->InitEdit});
    // Developers copy the configuration from a box, where a label's text cannot be selected whole.
    ui_->DataCfgDebugLabel->installEventFilter(this);
}

bool TTRDataConfigPage::eventFilter(QObject *watched, QEvent *event)
{
    // Returning true ends the handling of the double click here; other events pass on to the base
    // class.
    if (watched == ui_->DataCfgDebugLabel && event->type() == QEvent::MouseButtonDblClick) {
        emit CopyRequested(ui_->DataCfgDebugLabel->text());
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void TTRDataConfigPage::TakePending()
{
    // The pending edit, not the timer, says what waits: the timer is no longer active when its
    // pause ends, and the value typed must still be taken then.
    QLineEdit *edit = std::exchange(edit_, nullptr);
    // A call may come ahead of the pause, so the timer is stopped lest it fire for a value already
    // taken. With nothing pending, edit is null and matches neither field.
    timer_->stop();
    if (edit == ui_->PolyEdit)
        m_.CommitPoly(ui_->PolyEdit->text());
    else if (edit == ui_->InitEdit)
        m_.CommitInit(ui_->InitEdit->text());
}

// The typed text stays in its edit until the next Show, which puts the model's text back since
// edit_ no longer holds it off.
void TTRDataConfigPage::DropPending()
{
    timer_->stop();
    edit_ = nullptr;
}

void TTRDataConfigPage::Show(bool advanced)
{
    ShowLine();
    const TFieldBox plain[] = {{ui_->StopBitCombo, M::FStopBits},  {ui_->BitOrderCombo, M::FBitOrder},
                               {ui_->EndianCombo, M::FEndian},     {ui_->StartDelimCombo, M::FStartDelim},
                               {ui_->EndDelimCombo, M::FEndDelim}, {ui_->StartCharCombo, M::FStartChar},
                               {ui_->EndCharCombo, M::FEndChar},   {ui_->CrcTypeCombo, M::FCrcType},
                               {ui_->CrcBitsCombo, M::FCrcWidth},  {ui_->CrcFormCombo, M::FCrcForm}};
    for (const auto &p : plain) {
        // A code without an entry gives -1, which clears the selection. The blocker keeps the
        // change from being signalled while the box is loaded.
        const int i = p.box->findData(m_.Field(p.field));
        if (p.box->currentIndex() != i) {
            const QSignalBlocker block(p.box);
            p.box->setCurrentIndex(i);
        }
    }
    FillCombo(ui_->IdleTimeCombo, m_.IdleTimeEntries(), m_.Field(M::FIdleTime));
    FillCombo(ui_->TxBreakCombo, m_.TxBreakEntries(), m_.Field(M::FTxBreak));
    ShowFieldsEnabled();
    // The edit the user is typing in keeps its text; overwriting it would lose the value before
    // its pause ends.
    if (edit_ != ui_->PolyEdit)
        SetTextKept(ui_->PolyEdit, m_.PolyText());
    if (edit_ != ui_->InitEdit)
        SetTextKept(ui_->InitEdit, m_.InitText());
    SetVisibleKept(ui_->DataCfgDebugLabel, advanced);
    SetLabelKept(ui_->DataCfgDebugLabel, m_.DataCfgHex());
}

// The protocol, the speed, the word and the handshake (or the driver enable), whose lists depend
// on the configuration.
void TTRDataConfigPage::ShowLine()
{
    // A code the list lacks stands in it as its own entry (with bit 7 set).
    const M::TEntries protocols = m_.ProtocolEntries(doc_);
    // For example, code 5 without an entry of its own is looked up as 5 | 0x80 = 0x85.
    const bool listed =
        std::any_of(protocols.begin(), protocols.end(), [&](const auto &e) { return e.first == m_.Protocol(); });
    FillCombo(ui_->ProtocolCombo, protocols, listed ? m_.Protocol() : (m_.Protocol() | 0x80));
    SetVisibleKept(ui_->UnlockButton, m_.ProtocolLocked());
    FillCombo(ui_->BaudCombo, m_.BaudEntries(doc_), m_.Field(M::FBaud));
    ui_->WordCombo->setCurrentIndex(ui_->WordCombo->findData(m_.Field(M::FWordFormat)));
    M::TEntries parity;
    // With parity enabled only even and odd can be chosen; otherwise the box shows the single
    // entry for none with code 0, whatever the field holds, and the model is not changed.
    if (m_.FieldEnabled(M::FParity)) {
        parity = {{2, L("ObjData/Config/ParityEven")}, {3, L("ObjData/Config/ParityOdd")}};
    } else {
        parity = {{0, L("ObjData/Config/ParityNone")}};
    }
    FillCombo(ui_->ParityCombo, parity, m_.FieldEnabled(M::FParity) ? m_.Field(M::FParity) : 0);
    M::TEntries hs;
    // The same field codes 0 to 3 carry two sets of texts: with driver enable code 2 reads
    // LongDE2, without it HandShakeCTS.
    const QString hsBase = m_.HasDriverEnable() ? QStringLiteral("ObjData/Config/LongDE%1") : QString();
    static const char *const handshake[4] = {"ObjData/Config/HandShakeNone", "ObjData/Config/HandShakeRTS",
                                             "ObjData/Config/HandShakeCTS", "ObjData/Config/HandShakeCTSRTS"};
    for (int i = 0; i < 4; ++i)
        hs.emplace_back(i, LngText(doc_, m_.HasDriverEnable() ? hsBase.arg(i) : QLatin1String(handshake[i])));
    FillCombo(ui_->HandShakeCombo, hs, m_.Field(M::FHandshake));
    SetLabelKept(ui_->HandShakeLabel, L(m_.HasDriverEnable() ? "ObjData/Config/LongDE" : "ObjData/Config/HandShake"));
    ui_->HandShakeLabel->setToolTip(m_.HasDriverEnable() ? L("ObjData/Config/LongDEHint") : QString());
}

// PolyEdit and InitEdit have no field of their own in the table and follow the state of the
// check-sum type. The protocol list is not in it, so this method leaves that box as it is.
void TTRDataConfigPage::ShowFieldsEnabled()
{
    const struct {
        QWidget *w;
        M::TField field;
    } enabled[] = {{ui_->BaudCombo, M::FBaud},           {ui_->WordCombo, M::FWordFormat},
                   {ui_->ParityCombo, M::FParity},       {ui_->StopBitCombo, M::FStopBits},
                   {ui_->HandShakeCombo, M::FHandshake}, {ui_->BitOrderCombo, M::FBitOrder},
                   {ui_->EndianCombo, M::FEndian},       {ui_->StartDelimCombo, M::FStartDelim},
                   {ui_->EndDelimCombo, M::FEndDelim},   {ui_->StartCharCombo, M::FStartChar},
                   {ui_->EndCharCombo, M::FEndChar},     {ui_->IdleTimeCombo, M::FIdleTime},
                   {ui_->TxBreakCombo, M::FTxBreak},     {ui_->CrcTypeCombo, M::FCrcType},
                   {ui_->CrcBitsCombo, M::FCrcWidth},    {ui_->CrcFormCombo, M::FCrcForm},
                   {ui_->PolyEdit, M::FCrcType},         {ui_->InitEdit, M::FCrcType}};
    for (const auto &e : enabled)
        if (e.w->isEnabled() != m_.FieldEnabled(e.field))
            e.w->setEnabled(m_.FieldEnabled(e.field));
}
