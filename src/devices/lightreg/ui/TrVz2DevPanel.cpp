/*
 * Shows and edits the DALI controller's configuration in debug mode, serves the template combo and
 * opens the configuration-memory viewer. The connected DALI boxes and lists all end in DaliClick,
 * which writes one field through dali_ or, where that is null, into the model through TrVz2DaliAc;
 * DaliACPanelUpdate then reloads the controls from the same source. The viewer takes two steps: a
 * button click requests the read and sets m_.ShowCfgMem, and a later ShowCfgMemViewer call opens
 * it once the element's state says the memory has been read.
 */
#include "devices/lightreg/ui/TrVz2DevPanel.h"

#include "base/LanguageTexts.h"
#include "devconfig/DeviceWindows.h"
#include "devices/dali/DaliAC.h"
#include "devices/lightreg/TrVz2DaliAc.h"
#include "devices/lightreg/TrVz2SetupModel.h"
#include "devices/lightreg/TrVz2Templates.h"
#include "devices/lightreg/ui/LightRegWidgets.h"
#include "base/Services.h"
#include "model/AppSetup.h"
#include "model/DeviceTemplates.h"
#include "model/DeviceWork.h"
#include "model/Element.h"
#include "ui_TrVz2DevPanel.h"

#include <QCheckBox>
#include <QComboBox>
#include <QInputDialog>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>

namespace {
// Selects by item data, not by text. A value without a row makes findData return -1, which leaves
// the combo without a selection instead of showing a wrong row.
void select(QComboBox *c, int32_t value)
{
    const QSignalBlocker block(c);
    c->setCurrentIndex(c->findData(value));
}
} // namespace

// The model is held by reference, so it must outlive the panel.
TTrVz2DevPanel::TTrVz2DevPanel(TTrVz2SetupModel &model, QWidget *parent)
    : QWidget(parent), ui_(std::make_unique<Ui::TTrVz2DevPanel>()), m_(model)
{
    // Decided once for the panel's life: a null dali_ is what sends later reads and writes to the
    // model's shadow.
    if (!m_.DaliSensor)
        dali_ = std::make_unique<TDaliACSetup>(model.Prvek(), model.Online());
    ui_->setupUi(this);
    // The index is the bit number in DaliACPanelUpdate, so the boxes must stay in bit order. The
    // array only borrows the pointers; the widgets belong to the panel.
    devGroup_ = {ui_->DaliACcfgDevGroupBox1, ui_->DaliACcfgDevGroupBox2, ui_->DaliACcfgDevGroupBox3,
                 ui_->DaliACcfgDevGroupBox4, ui_->DaliACcfgDevGroupBox5, ui_->DaliACcfgDevGroupBox6,
                 ui_->DaliACcfgDevGroupBox7, ui_->DaliACcfgDevGroupBox8};
    ddActive_ = {ui_->DaliACcfgDDActiveBox1, ui_->DaliACcfgDDActiveBox2, ui_->DaliACcfgDDActiveBox3,
                 ui_->DaliACcfgDDActiveBox4, ui_->DaliACcfgDDActiveBox5, ui_->DaliACcfgDDActiveBox6,
                 ui_->DaliACcfgDDActiveBox7, ui_->DaliACcfgDDActiveBox8};
    // The value travels as item data: select() finds the row by it and DaliClick reads it back.
    // The map and repeat lists get no rows here and work by index instead.
    for (const auto &[text, value] : TDaliACSetup::OpModeRows())
        ui_->DaliACcfgDevOpModeCombo->addItem(text, value);
    for (const auto &[text, value] : TDaliACSetup::ShortAddrRows())
        ui_->DaliACcfgDevShortAddrCombo->addItem(text, value);
    ui_->ShowCfgMemButton->setText(LngText(QStringLiteral("WindowTexts/ShowCfgMem")));
    // The caller's text is overwritten only after OK, so a cancelled box leaves the default that
    // was passed in.
    InputQuery = [this](const QString &caption, const QString &prompt, QString &text) {
        bool ok = false;
        const QString t = QInputDialog::getText(this, caption, prompt, QLineEdit::Normal, text, &ok);
        if (ok)
            text = t;
        return ok;
    };
    Connect();
}

TTrVz2DevPanel::~TTrVz2DevPanel() = default;

void TTrVz2DevPanel::Connect()
{
    // The signal is clicked, not toggled, because setChecked does not emit it; a reload therefore
    // cannot come back as a user's click.
    for (QCheckBox *b : devGroup_)
        connect(b, &QCheckBox::clicked, this, [this, b] { DaliClick(b); });
    for (QCheckBox *b : ddActive_)
        connect(b, &QCheckBox::clicked, this, [this, b] { DaliClick(b); });
    for (QCheckBox *b : {ui_->DaliACcfgACPresentBox, ui_->DaliACcfgACActiveBox, ui_->DaliACcfgPwrCclNtfBox})
        connect(b, &QCheckBox::clicked, this, [this, b] { DaliClick(b); });
    for (QComboBox *c : {ui_->DaliACcfgDevOpModeCombo, ui_->DaliACcfgDevShortAddrCombo, ui_->DaliACcfgDDMapCombo,
                         ui_->DaliACcfgDDRepArcCombo})
        connect(c, &QComboBox::activated, this, [this, c] { DaliClick(c); });
    connect(ui_->ShowCfgMemButton, &QPushButton::clicked, this, [this] { ShowCfgMemButtonClick(); });
}

void TTrVz2DevPanel::DaliACPanelUpdate()
{
    if (filling_)
        return;
    // While this is set, both this method and DaliClick return at once. A new early return before
    // the reset at the end would leave the panel ignoring input for good.
    filling_ = true;
    // Outside debug mode only the visibility is set; the controls keep their old values.
    const bool dbg = IsDbgModeEnabled();
    ui_->DaliACcfgGroup->setVisible(dbg);
    ui_->DaliACcfgDDGroup->setVisible(dbg);
    ui_->DbgDaliACCfg->setVisible(dbg);
    if (dbg) {
        // All 0 without a controller object.
        const TDaliACSetup::TAdvanced a = dali_ ? dali_->Advanced() : TrVz2DaliAc::Advanced(m_);
        ui_->DbgDaliACCfg->setText(a.raw);
        for (size_t i = 0; i < 8; ++i) {
            const QSignalBlocker b1(devGroup_[i]), b2(ddActive_[i]);
            // Bit i belongs to box i: for devGroups = 5 (binary 101) the boxes at index 0 and 2
            // are checked.
            devGroup_[i]->setChecked((a.devGroups >> i) & 1);
            ddActive_[i]->setChecked((a.ddActive >> i) & 1);
        }
        for (QCheckBox *b : {ui_->DaliACcfgACPresentBox, ui_->DaliACcfgACActiveBox, ui_->DaliACcfgPwrCclNtfBox}) {
            const QSignalBlocker block(b);
            // The box's tag property is its mask in the flags. A box with tag 2 would be checked
            // for flags 6, since 6 & 2 is 2.
            b->setChecked((a.flags & b->property("tag").toInt()) != 0);
        }
        ui_->DaliACcfgNoInstLabel->setText(QString::number(a.instances));
        ui_->DaliACcfgDDnoDimmLabel->setText(QString::number(a.dimms));
        select(ui_->DaliACcfgDevOpModeCombo, a.opMode);
        select(ui_->DaliACcfgDevShortAddrCombo, a.shortAddr);
        const QSignalBlocker b3(ui_->DaliACcfgDDMapCombo), b4(ui_->DaliACcfgDDRepArcCombo);
        ui_->DaliACcfgDDMapCombo->setCurrentIndex(a.map);
        ui_->DaliACcfgDDRepArcCombo->setCurrentIndex(a.repeatArc);
    }
    filling_ = false;
}

void TTrVz2DevPanel::DaliClick(QWidget *sender)
{
    // With a dali_ that has no controller the click is dropped before anything is written, without
    // a reload or a signal.
    if (filling_ || (dali_ && !dali_->HasController()))
        return;
    using F = TDaliACSetup::Field;
    auto click = [this](F field, int32_t tag, int32_t value) {
        return dali_ ? dali_->Click(field, tag, value) : TrVz2DaliAc::Click(m_, field, tag, value);
    };
    const int32_t tag = sender->property("tag").toInt();
    auto *box = qobject_cast<QCheckBox *>(sender);
    const int32_t checked = box && box->isChecked() ? 1 : 0;
    bool wrote = false;
    // The name prefixes must be tested before the plain box case, or a group or active-device box
    // would be written as a flag.
    if (sender->objectName().startsWith(QLatin1String("DaliACcfgDevGroupBox")))
        wrote = click(F::DevGroup, tag, checked);
    else if (sender->objectName().startsWith(QLatin1String("DaliACcfgDDActiveBox")))
        wrote = click(F::DDActive, tag, checked);
    else if (box)
        wrote = click(F::Flag, tag, checked);
    else if (sender == ui_->DaliACcfgDevShortAddrCombo)
        wrote = click(F::ShortAddr, 0, ui_->DaliACcfgDevShortAddrCombo->currentData().toInt());
    else if (sender == ui_->DaliACcfgDevOpModeCombo)
        wrote = click(F::OpMode, 0, ui_->DaliACcfgDevOpModeCombo->currentData().toInt());
    else if (sender == ui_->DaliACcfgDDMapCombo)
        wrote = click(F::Map, 0, ui_->DaliACcfgDDMapCombo->currentIndex());
    else if (sender == ui_->DaliACcfgDDRepArcCombo)
        wrote = click(F::RepeatArc, 0, ui_->DaliACcfgDDRepArcCombo->currentIndex());
    if (wrote)
        m_.ChangeObjDaliAC = true;
    // Runs even when nothing was written, so a control whose change was not taken shows the stored
    // value again.
    DaliACPanelUpdate();
    emit Edited();
}

// ---------------------------------------------------------------------------------------------
// Templates

void TTrVz2DevPanel::AttachTemplates(QComboBox *templateCombo)
{
    // Each call adds a connection, so a combo is to be attached once; a second time would run
    // TemplateChosen twice per choice. Null is accepted and leaves FillTemplates without effect.
    templates_ = templateCombo;
    if (templates_)
        connect(templates_, &QComboBox::activated, this, [this](int index) { TemplateChosen(index); });
    FillTemplates();
}

void TTrVz2DevPanel::FillTemplates()
{
    if (!templates_)
        return;
    const QSignalBlocker block(templates_);
    FillTemplateCombo(templates_, TrVz2Template::FamilyTexts(DeviceTemplateList(), TrVz2Template::FamilyByte(m_)));
}

void TTrVz2DevPanel::TemplateChosen(int index)
{
    if (index == 0) {
        // Asked first; a cancelled description makes no template.
        QString description = LngText(QStringLiteral("LightTemplates/CreateDefault"));
        if (InputQuery(LngText(QStringLiteral("LightTemplates/CreateTitle")),
                       LngText(QStringLiteral("LightTemplates/CreatePrompt")), description)) {
            TrVz2Template::Create(DeviceTemplateList(), TrVz2Template::FamilyByte(m_),
                                  TrVz2Template::EntryText(m_, description));
            // The list is read again so that the new template appears in it.
            FillTemplates();
            Prompt().Ask(TPromptKind::Information, window()->windowTitle(),
                         LngText(QStringLiteral("LightTemplates/Created")), TPromptAnswer::Ok);
        }
    } else if (index > 0) {
        const TrVz2Template::TApplied applied = TrVz2Template::Apply(m_, TemplateComboText(templates_, index));
        emit ShadowsChanged();
        Prompt().Ask(TPromptKind::Information, window()->windowTitle(), TemplateUsedText(applied), TPromptAnswer::Ok);
    }
    // The combo serves as a menu: it returns to no selection after every choice, also after a
    // cancelled one.
    const QSignalBlocker block(templates_);
    templates_->setCurrentIndex(-1);
}

// ---------------------------------------------------------------------------------------------
// Configuration memory

void TTrVz2DevPanel::ShowCfgMemButtonClick()
{
    TZRF8Element *e = m_.Prvek();
    if (!e)
        return;
    if (m_.Online()) {
        // Overwriting the state discards an earlier finished read, so the viewer waits for fresh
        // memory instead of opening on the old contents.
        e->MemConfig.State = MemState::ReadRequested;
        DeviceWork::Left();
    }
    m_.ShowCfgMem = true;
}

void TTrVz2DevPanel::ShowCfgMemViewer()
{
    TZRF8Element *e = m_.Prvek();
    if (!m_.Online() || !e || !m_.ShowCfgMem || e->MemConfig.State != MemState::Read)
        return;
    // Cleared before the viewer opens, so that a further timer tick does not open it a second time
    // for the same request.
    m_.ShowCfgMem = false;
    ShowMemoryViewer(e->MemConfig.Mem, 0);
}
