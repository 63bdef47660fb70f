/*
 * Ties the widgets to one setup object that holds the edits: a click goes into it as a field, a
 * tag and a value, and DaliACCfgUpdate fills the widgets back from it. The flag filling_ keeps the
 * two directions apart, so that a fill is not taken for an edit. WriteSettings confirms the edits,
 * while done cancels them for any result but Accepted. A write started here is followed by
 * PollStates; if the window closes first, done hands it on through link_.writeLeft.
 */
#include "devices/dali/ui/DaliACConfigForm.h"

#include "devconfig/DeviceWindows.h"
#include "ui_DaliACConfigForm.h"

#include "base/LanguageTexts.h"
#include "devices/dali/DaliACSetup.h"
#include "devices/dali/ui/DaliACWidgets.h"
#include "model/AppSetup.h"
#include "model/Element.h"
#include "model/Memory.h"
#include "model/Object.h"

#include <QCheckBox>
#include <QComboBox>
#include <QPushButton>

#include <optional>

namespace {

QString T(const char *path) { return LngText(QLatin1String(path)); }

// Compares only the number of rows, so it suits lists of fixed content: later calls leave the
// combo and its selection alone. The value is stored as item data, where findData and currentData
// look for it.
void fillOnce(QComboBox *c, const std::vector<std::pair<QString, int32_t>> &rows)
{
    if (c->count() == int(rows.size()))
        return;
    c->clear();
    for (const auto &[text, value] : rows)
        c->addItem(text, value);
}

} // namespace

TDALIACConfigForm::TDALIACConfigForm(TZRF8Element *element, bool online, TDaliCfgLink link, QWidget *parent)
    : TDeviceDialog(parent), ui_(std::make_unique<Ui::TDALIACConfigForm>()),
      setup_(std::make_unique<TDaliACSetup>(element, online)), element_(element), link_(std::move(link))
{
    RunDialog = [](QDialog &d) { return d.exec(); };
    ui_->setupUi(this);
    // Box i carries the mask of its bit as tag, so the box labelled 4 has tag 8. The object name
    // starts with the prefix by which advancedClick tells the two rows of boxes apart.
    for (int i = 0; i < 8; ++i) {
        auto make = [&](const char *prefix, QLayout *into) {
            auto *b = new QCheckBox(QString::number(i + 1), this);
            b->setObjectName(QLatin1String(prefix) + QString::number(i + 1));
            b->setProperty("tag", 1 << i);
            into->addWidget(b);
            // The clicked signal comes from the user only; setChecked during a fill does not raise
            // it. The same holds for activated on the combos below.
            connect(b, &QCheckBox::clicked, this, [this, b] { advancedClick(b); });
            return b;
        };
        devGroupBox_[i] = make("DaliACcfgDevGroupBox", ui_->DaliACcfgDevGroupLayout);
        ddActiveBox_[i] = make("DaliACcfgDDActiveBox", ui_->DaliACcfgDDActiveLayout);
    }
    for (QCheckBox *b : {ui_->DaliACcfgACPresentBox, ui_->DaliACcfgACActiveBox, ui_->DaliACcfgPwrCclNtfBox})
        connect(b, &QCheckBox::clicked, this, [this, b] { advancedClick(b); });
    for (QComboBox *c : {ui_->DaliACcfgDevShortAddrCombo, ui_->DaliACcfgDevOpModeCombo, ui_->DaliACcfgDDRepArcCombo,
                         ui_->DaliACcfgDDMapCombo})
        connect(c, &QComboBox::activated, this, [this, c] { advancedClick(c); });
    // The power-on controls write through the controller's power-on word.
    auto pOnChange = [this](QWidget *sender) {
        if (filling_)
            return;
        // POnChanged runs only when the power-on word was really set, but Changed follows in
        // either case.
        if (GrDaliAcCfgChange(setup_->AC(), sender, ui_->DALICfgGroup))
            setup_->POnChanged();
        Changed();
    };
    // The handler is captured by copy, because the local pOnChange is gone once the constructor
    // returns.
    connect(ui_->DALICfgPOnModeCombo, &QComboBox::activated, this,
            [this, pOnChange] { pOnChange(ui_->DALICfgPOnModeCombo); });
    connect(ui_->DALICfgPOnTimerCombo, &QComboBox::activated, this,
            [this, pOnChange] { pOnChange(ui_->DALICfgPOnTimerCombo); });
    connect(ui_->DALICfgSMARTBox, &QCheckBox::clicked, this, [this, pOnChange] { pOnChange(ui_->DALICfgSMARTBox); });
    connect(ui_->DALICfgBtn, &QPushButton::clicked, this, &TDALIACConfigForm::dalICfgBtnClick);
    connect(ui_->AdvanceBitBtn, &QPushButton::clicked, this, &TDALIACConfigForm::advanceBitBtnClick);
    connect(ui_->WriteButton, &QPushButton::clicked, this, [this] {
        setup_->Write();
        // Takes away the reason that PollStates may have left from an earlier refused write.
        SetNote(QString());
        // Followed until the device took it or refused it.
        StartStatePoll();
        Changed();
    });

    if (element_)
        setWindowTitle(SetupWindowTitle(*element_));
    ui_->AdvanceBitBtn->setText(T("Buttons/Advance"));
    ui_->DALICfgBtn->setText(T("Dimm/Config/D2SearchBtn"));
    ui_->DALICfgBtn->setToolTip(T("Dimm/Config/D2SearchBtnHint"));
    ui_->WriteButton->setText(T("PopupMenu/Write"));
    ui_->WriteButton->hide();
    const bool controller = setup_->HasController();
    ui_->DALICfgGroup->setVisible(controller);
    // These groups stay hidden until advanceBitBtnClick shows them, and its button appears only in
    // debug mode with a controller present.
    for (QWidget *g : {static_cast<QWidget *>(ui_->DaliACcfgGroup), static_cast<QWidget *>(ui_->DaliACcfgDDGroup),
                       static_cast<QWidget *>(ui_->DaliACStateGroup)})
        g->hide();
    ui_->AdvanceBitBtn->setVisible(AppSetup.DbgMode && controller);
    InitDialog();
    fitHeight();
}

// Defined here because the header only declares the classes held by the two unique_ptr members;
// deleting them needs the full types.
TDALIACConfigForm::~TDALIACConfigForm() = default;

// Has to run after groups were shown or hidden: the height is cut to the new minimum, so hidden
// groups leave no gap.
void TDALIACConfigForm::fitHeight()
{
    adjustSize();
    resize(width(), minimumSizeHint().height());
}

void TDALIACConfigForm::DaliACCfgUpdate()
{
    if (filling_)
        return;
    filling_ = true;
    TDALIAC &ac = setup_->AC();
    GrDaliAcCfgUpdate(ac, ui_->DALICfgGroup);
    // isVisible is also false while the window itself is not on screen, so the advanced part is
    // filled only when it can be seen.
    if (setup_->HasController() && ui_->DaliACcfgDDGroup->isVisible()) {
        const TDaliACSetup::TAdvanced a = setup_->Advanced();
        ui_->DbgDaliACCfg->setText(a.raw);
        for (int i = 0; i < 8; ++i) {
            // The shift binds tighter than the mask: devGroups 0x05 ticks the boxes 1 and 3.
            devGroupBox_[i]->setChecked(a.devGroups >> i & 1);
            ddActiveBox_[i]->setChecked(a.ddActive >> i & 1);
        }
        fillOnce(ui_->DaliACcfgDevShortAddrCombo, TDaliACSetup::ShortAddrRows());
        // A value that is not in the list gives index -1, which leaves the combo without a
        // selection.
        ui_->DaliACcfgDevShortAddrCombo->setCurrentIndex(ui_->DaliACcfgDevShortAddrCombo->findData(a.shortAddr));
        fillOnce(ui_->DaliACcfgDevOpModeCombo, TDaliACSetup::OpModeRows());
        ui_->DaliACcfgDevOpModeCombo->setCurrentIndex(ui_->DaliACcfgDevOpModeCombo->findData(a.opMode));
        ui_->DaliACcfgACPresentBox->setChecked(a.flags & 0x80);
        ui_->DaliACcfgACActiveBox->setChecked(a.flags & 0x40);
        ui_->DaliACcfgPwrCclNtfBox->setChecked(a.flags & 0x20);
        ui_->DaliACcfgNoInstLabel->setText(QString::number(a.instances));
        ui_->DaliACcfgDDnoDimmLabel->setText(QString::number(a.dimms));
        // For these two combos the position itself is the value, and advancedClick sends
        // currentIndex back; reordering their items would change what is set.
        ui_->DaliACcfgDDRepArcCombo->setCurrentIndex(a.repeatArc);
        ui_->DaliACcfgDDMapCombo->setCurrentIndex(a.map);
    }
    ui_->WriteButton->setVisible(setup_->WriteOffered());
    filling_ = false;
}

void TDALIACConfigForm::advancedClick(QWidget *sender)
{
    if (filling_ || !setup_->HasController())
        return;
    using F = TDaliACSetup::Field;
    const int32_t tag = sender->property("tag").toInt();
    auto *box = qobject_cast<QCheckBox *>(sender);
    const int32_t checked = box && box->isChecked() ? 1 : 0;
    auto *combo = qobject_cast<QComboBox *>(sender);
    // The generated boxes must be recognised by name before the plain test for a check box, which
    // would otherwise take them all as flags.
    const QString name = sender->objectName();
    if (name.startsWith(QLatin1String("DaliACcfgDevGroupBox")))
        setup_->Click(F::DevGroup, tag, checked);
    else if (name.startsWith(QLatin1String("DaliACcfgDDActiveBox")))
        setup_->Click(F::DDActive, tag, checked);
    else if (box)
        setup_->Click(F::Flag, tag, checked);
    else if (combo == ui_->DaliACcfgDevShortAddrCombo)
        setup_->Click(F::ShortAddr, 0, combo->currentData().toInt());
    else if (combo == ui_->DaliACcfgDevOpModeCombo)
        setup_->Click(F::OpMode, 0, combo->currentData().toInt());
    else if (combo == ui_->DaliACcfgDDMapCombo)
        setup_->Click(F::Map, 0, combo->currentIndex());
    else if (combo == ui_->DaliACcfgDDRepArcCombo)
        setup_->Click(F::RepeatArc, 0, combo->currentIndex());
    Changed();
}

void TDALIACConfigForm::advanceBitBtnClick()
{
    Unfold();
    const bool show = !ui_->DaliACcfgDDGroup->isVisible();
    for (QWidget *g : {static_cast<QWidget *>(ui_->DaliACStateGroup), static_cast<QWidget *>(ui_->DaliACcfgGroup),
                       static_cast<QWidget *>(ui_->DaliACcfgDDGroup)})
        g->setVisible(show);
    // The button goes away with its first use, so the advanced view stays open as long as the
    // window does.
    ui_->AdvanceBitBtn->hide();
    fitHeight();
    // Comes after the groups are shown, since DaliACCfgUpdate skips the advanced fields while
    // their group is hidden.
    Changed();
}

void TDALIACConfigForm::dalICfgBtnClick()
{
    // The window's own unconfirmed edits are undone before the lamp window works on the bus.
    setup_->LampWindowOpening();
    TDaliCfgForm lamps(element_, setup_->Online(), link_, this);
    RunDialog(lamps);
    setup_->LampWindowClosed();
    Changed();
}

// Returns false as long as FollowWrite reports the write as running, and true once there is
// nothing more to follow.
bool TDALIACConfigForm::PollStates()
{
    if (setup_->FollowWrite())
        return false;
    // A write the device refused is told with its reason; the window shows what it holds.
    SetNote(setup_->WriteRefusal());
    return true;
}

QString TDALIACConfigForm::WriteSettings(const TWriteProgress &)
{
    setup_->Confirm();
    return QString();
}

// OK, Cancel, Escape and the close button all end here, so the edits are settled in one place.
void TDALIACConfigForm::done(int r)
{
    if (r != QDialog::Accepted)
        setup_->Cancel();
    // A write whose end the window has not seen goes on without it: the program tells its end.
    if (const std::optional<uint64_t> from = setup_->LeaveWrite(); from && link_.writeLeft)
        link_.writeLeft(element_, *from);
    TDeviceDialog::done(r);
}

// Without an element no window opens and the result is -1. A rejected dialog is mapped to 2, as
// Qt's own code for it is 0.
int32_t ShowDaliACConfigForm(TZRF8Element *element, bool online, const TDaliCfgLink &link, QWidget *owner)
{
    if (!element)
        return -1;
    TDALIACConfigForm form(element, online, link, owner);
    return form.exec() == QDialog::Accepted ? 1 : 2;
}
