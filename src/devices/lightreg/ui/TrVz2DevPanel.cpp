#include "devices/lightreg/ui/TrVz2DevPanel.h"

#include "base/LanguageTexts.h"
#include "devconfig/DeviceWindows.h"
#include "devices/dali/DaliAC.h"
#include "devices/lightreg/TrVz2DaliAc.h"
#include "devices/lightreg/TrVz2SetupModel.h"
#include "devices/lightreg/TrVz2Templates.h"
#include "base/Services.h"
#include "model/AppSetup.h"
#include "model/DeviceTemplates.h"
#include "model/DeviceWork.h"
#include "model/Element.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QInputDialog>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace {
template <class T>
T *named(T *w, const QString &name)
{
    w->setObjectName(name);
    return w;
}

void select(QComboBox *c, int32_t value)
{
    const QSignalBlocker block(c);
    c->setCurrentIndex(c->findData(value));
}
} // namespace

TTrVz2DevPanel::TTrVz2DevPanel(TTrVz2SetupModel &model, QWidget *parent) : QWidget(parent), m_(model)
{
    if (!m_.DaliSensor)
        dali_ = std::make_unique<TDaliACSetup>(model.Prvek(), model.Online());
    setObjectName(QStringLiteral("TrVz2DevPanel"));
    InputQuery = [this](const QString &caption, const QString &prompt, QString &text) {
        bool ok = false;
        const QString t = QInputDialog::getText(this, caption, prompt, QLineEdit::Normal, text, &ok);
        if (ok)
            text = t;
        return ok;
    };
    Build();
}

TTrVz2DevPanel::~TTrVz2DevPanel() = default;

void TTrVz2DevPanel::Build()
{
    auto *root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    raw_ = named(new QLabel, QStringLiteral("DbgDaliACCfg"));
    raw_->setWordWrap(true);
    root->addWidget(raw_);

    acGroup_ = named(new QGroupBox(QStringLiteral("DALI AC")), QStringLiteral("DaliACcfgGroup"));
    auto *ag = new QGridLayout(acGroup_);
    auto *groups = new QHBoxLayout;
    for (size_t i = 0; i < 8; ++i) {
        devGroup_[i] =
            named(new QCheckBox(QString::number(i + 1)), QStringLiteral("DaliACcfgDevGroupBox%1").arg(i + 1));
        devGroup_[i]->setProperty("tag", 1 << i);
        groups->addWidget(devGroup_[i]);
    }
    ag->addWidget(new QLabel(QStringLiteral("Groups")), 0, 0);
    ag->addLayout(groups, 0, 1);
    opMode_ = named(new QComboBox, QStringLiteral("DaliACcfgDevOpModeCombo"));
    shortAddr_ = named(new QComboBox, QStringLiteral("DaliACcfgDevShortAddrCombo"));
    for (const auto &[text, value] : TDaliACSetup::OpModeRows())
        opMode_->addItem(text, value);
    for (const auto &[text, value] : TDaliACSetup::ShortAddrRows())
        shortAddr_->addItem(text, value);
    ag->addWidget(new QLabel(QStringLiteral("Mode")), 1, 0);
    ag->addWidget(opMode_, 1, 1);
    ag->addWidget(new QLabel(QStringLiteral("Address")), 2, 0);
    ag->addWidget(shortAddr_, 2, 1);
    present_ = named(new QCheckBox(QStringLiteral("AC Present")), QStringLiteral("DaliACcfgACPresentBox"));
    active_ = named(new QCheckBox(QStringLiteral("AC Active")), QStringLiteral("DaliACcfgACActiveBox"));
    pwrCycle_ = named(new QCheckBox(QStringLiteral("Power Cycle Notify")), QStringLiteral("DaliACcfgPwrCclNtfBox"));
    present_->setProperty("tag", 128);
    active_->setProperty("tag", 64);
    pwrCycle_->setProperty("tag", 32);
    auto *flags = new QHBoxLayout;
    flags->addWidget(present_);
    flags->addWidget(active_);
    flags->addWidget(pwrCycle_);
    instances_ = named(new QLabel, QStringLiteral("DaliACcfgNoInstLabel"));
    flags->addWidget(instances_);
    ag->addLayout(flags, 3, 0, 1, 2);
    root->addWidget(acGroup_);

    ddGroup_ = named(new QGroupBox(QStringLiteral("DALI DD")), QStringLiteral("DaliACcfgDDGroup"));
    auto *dg = new QGridLayout(ddGroup_);
    auto *dd = new QHBoxLayout;
    for (size_t i = 0; i < 8; ++i) {
        ddActive_[i] =
            named(new QCheckBox(QString::number(i + 1)), QStringLiteral("DaliACcfgDDActiveBox%1").arg(i + 1));
        ddActive_[i]->setProperty("tag", 1 << i);
        dd->addWidget(ddActive_[i]);
    }
    dg->addLayout(dd, 0, 0, 1, 2);
    map_ = named(new QComboBox, QStringLiteral("DaliACcfgDDMapCombo"));
    map_->addItems({QStringLiteral("Reg0-1;Reg1-1;Reg2-1;Reg3-1;"), QStringLiteral("Reg0-1;Reg1-1;Reg0-2;Reg1-2;"),
                    QStringLiteral("Reg0-1;Reg0-2;Reg1-1;Reg1-2;"), QStringLiteral("Reg0-1;Reg0-1;Reg0-1;Reg0-1;")});
    repArc_ = named(new QComboBox, QStringLiteral("DaliACcfgDDRepArcCombo"));
    repArc_->addItems({QStringLiteral("0 = None"), QStringLiteral("1 = Only once"), QStringLiteral("2 = Periodic"),
                       QStringLiteral("3 = Turbo mode")});
    dg->addWidget(map_, 1, 0);
    dg->addWidget(repArc_, 1, 1);
    dimms_ = named(new QLabel, QStringLiteral("DaliACcfgDDnoDimmLabel"));
    dg->addWidget(dimms_, 2, 0, 1, 2);
    root->addWidget(ddGroup_);

    showCfgMem_ =
        named(new QPushButton(LngText(QStringLiteral("WindowTexts/ShowCfgMem"))), QStringLiteral("ShowCfgMemButton"));
    root->addWidget(showCfgMem_);
    root->addStretch(1);

    for (QCheckBox *b : devGroup_)
        connect(b, &QCheckBox::clicked, this, [this, b] { DaliClick(b); });
    for (QCheckBox *b : ddActive_)
        connect(b, &QCheckBox::clicked, this, [this, b] { DaliClick(b); });
    for (QCheckBox *b : {present_, active_, pwrCycle_})
        connect(b, &QCheckBox::clicked, this, [this, b] { DaliClick(b); });
    for (QComboBox *c : {opMode_, shortAddr_, map_, repArc_})
        connect(c, &QComboBox::activated, this, [this, c] { DaliClick(c); });
    connect(showCfgMem_, &QPushButton::clicked, this, [this] { ShowCfgMemButtonClick(); });
}

void TTrVz2DevPanel::DaliACPanelUpdate()
{
    if (filling_)
        return;
    filling_ = true;
    const bool dbg = IsDbgModeEnabled();
    acGroup_->setVisible(dbg);
    ddGroup_->setVisible(dbg);
    raw_->setVisible(dbg);
    if (dbg) {
        // All 0 without a controller object.
        const TDaliACSetup::TAdvanced a = dali_ ? dali_->Advanced() : TrVz2DaliAc::Advanced(m_);
        raw_->setText(a.raw);
        for (size_t i = 0; i < 8; ++i) {
            const QSignalBlocker b1(devGroup_[i]), b2(ddActive_[i]);
            devGroup_[i]->setChecked((a.devGroups >> i) & 1);
            ddActive_[i]->setChecked((a.ddActive >> i) & 1);
        }
        for (QCheckBox *b : {present_, active_, pwrCycle_}) {
            const QSignalBlocker block(b);
            b->setChecked((a.flags & b->property("tag").toInt()) != 0);
        }
        instances_->setText(QString::number(a.instances));
        dimms_->setText(QString::number(a.dimms));
        select(opMode_, a.opMode);
        select(shortAddr_, a.shortAddr);
        const QSignalBlocker b3(map_), b4(repArc_);
        map_->setCurrentIndex(a.map);
        repArc_->setCurrentIndex(a.repeatArc);
    }
    filling_ = false;
}

void TTrVz2DevPanel::DaliClick(QWidget *sender)
{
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
    if (sender->objectName().startsWith(QLatin1String("DaliACcfgDevGroupBox")))
        wrote = click(F::DevGroup, tag, checked);
    else if (sender->objectName().startsWith(QLatin1String("DaliACcfgDDActiveBox")))
        wrote = click(F::DDActive, tag, checked);
    else if (box)
        wrote = click(F::Flag, tag, checked);
    else if (sender == shortAddr_)
        wrote = click(F::ShortAddr, 0, shortAddr_->currentData().toInt());
    else if (sender == opMode_)
        wrote = click(F::OpMode, 0, opMode_->currentData().toInt());
    else if (sender == map_)
        wrote = click(F::Map, 0, map_->currentIndex());
    else if (sender == repArc_)
        wrote = click(F::RepeatArc, 0, repArc_->currentIndex());
    if (wrote)
        m_.ChangeObjDaliAC = true;
    DaliACPanelUpdate();
    emit Edited();
}

// ---------------------------------------------------------------------------------------------
// Templates

void TTrVz2DevPanel::AttachTemplates(QComboBox *templateCombo)
{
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
    templates_->clear();
    templates_->addItem(QStringLiteral("New templates"));
    templates_->addItems(TrVz2Template::FamilyTexts(DeviceTemplateList(), TrVz2Template::FamilyByte(m_)));
    templates_->setCurrentIndex(-1);
}

void TTrVz2DevPanel::TemplateChosen(int index)
{
    if (index == 0) {
        // Asked first; a cancelled description makes no template.
        QString description = QStringLiteral("My setting");
        if (InputQuery(QStringLiteral("Creating new template"), QStringLiteral("Put description of teplate"),
                       description)) {
            TrVz2Template::Create(DeviceTemplateList(), TrVz2Template::FamilyByte(m_),
                                  TrVz2Template::EntryText(m_, description));
            FillTemplates();
            Prompt().Ask(TPromptKind::Information, window()->windowTitle(), QStringLiteral("New template created."),
                         TPromptAnswer::Ok);
        }
    } else if (index > 0) {
        TrVz2Template::Apply(m_, templates_->itemText(index));
        emit ShadowsChanged();
        Prompt().Ask(TPromptKind::Information, window()->windowTitle(), QStringLiteral("Template used."),
                     TPromptAnswer::Ok);
    }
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
    m_.ShowCfgMem = false;
    ShowMemoryViewer(e->MemConfig.Mem, 0);
}
