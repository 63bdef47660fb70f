#include "devices/lightreg/ui/VZHXSetupForm.h"

#include "base/LanguageTexts.h"
#include "base/ui/PictureList.h"
#include "devices/lightreg/VZHXElement.h"
#include "devices/lightreg/ui/TrVz2ProfileGroup.h"
#include "model/AppSetup.h"
#include "model/Element.h"

#include "ui_TrVz2SetupForm.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include <algorithm>

// The device's pictures are compiled into the program; registering them once is enough.
static void InitVzhxPictures()
{
    static const bool done = [] {
        Q_INIT_RESOURCE(VZHXPictures);
        return true;
    }();
    (void)done;
}

namespace {

constexpr QSize kPictureSize(96, 96);

// The layout below layout that holds w as one of its own items.
QLayout *Holding(QLayout *layout, QWidget *w)
{
    if (!layout)
        return nullptr;
    if (layout->indexOf(w) >= 0)
        return layout;
    for (int i = 0; i < layout->count(); ++i)
        if (QLayout *found = Holding(layout->itemAt(i)->layout(), w))
            return found;
    return nullptr;
}

// Takes w out of the layout that places it, so another layout can take it without a stale item
// left behind.
QWidget *Detach(QWidget *w)
{
    if (!w)
        return nullptr;
    if (QWidget *p = w->parentWidget())
        if (QLayout *l = Holding(p->layout(), w))
            l->removeWidget(w);
    return w;
}

template <typename T>
T *Named(T *w, const char *name)
{
    w->setObjectName(QLatin1String(name));
    return w;
}

QWidget *Panel(QWidget *parent, const char *name, QLayout *layout)
{
    auto *w = Named(new QWidget(parent), name);
    layout->setContentsMargins(0, 0, 0, 0);
    w->setLayout(layout);
    return w;
}

} // namespace

TVZHXSetupForm::TVZHXSetupForm(TZRF8Element *Prvek, bool Online, int32_t StartObjIndex, QWidget *parent)
    : TTRVZ2SetupForm(Prvek, Online, StartObjIndex, parent, true)
{
    // Its kept size and place are its own, not the second-generation window's.
    setObjectName(QStringLiteral("TVZHXSetupForm"));
    Ui::TTRVZ2SetupForm &f = Form();
    // A cancel button: the window closes without writing anything, and the element opens the
    // same device in the second-generation window.
    redirect_ = new QPushButton(QStringLiteral("QWxxSetup"), f.BtnsPanel);
    redirect_->setObjectName(QStringLiteral("RedirectTRVZ2Button"));
    redirect_->setAutoDefault(false);
    redirect_->hide();
    f.BtnsPanelLayout->insertWidget(f.BtnsPanelLayout->indexOf(f.AdvanceBitBtn) + 1, redirect_);
    connect(redirect_, &QPushButton::clicked, this, [this] { done(TZRF8ElementVZHX::HandOverResult); });
    // After the frame's own handler has shown or hidden the developer panel.
    connect(f.AdvanceBitBtn, &QPushButton::clicked, this, [this] { AdvanceBitBtnClick(); });
    ArrangeFrame();
    ShowDifferences();
    InitDialog();
}

void TVZHXSetupForm::ArrangeFrame()
{
    Ui::TTRVZ2SetupForm &f = Form();
    // The device name alone above the pages (the element box holds the element settings here),
    // and the middle panel beside both, from the window's top: the panel is what sets the
    // window's height.
    f.ElementBoxLayout->removeWidget(f.ElementLabel);
    f.ElementBoxLayout->removeWidget(f.LabelEdit0);
    f.MainLayout->removeWidget(f.ElementBox);
    const int pages = f.MainLayout->indexOf(f.PageControl);
    f.MainLayout->removeWidget(f.PageControl);
    auto *nameRow = new QHBoxLayout;
    nameRow->addWidget(f.ElementLabel);
    nameRow->addWidget(f.LabelEdit0, 1);
    auto *left = new QVBoxLayout;
    left->addLayout(nameRow);
    left->addWidget(f.PageControl, 1);
    auto *body = new QHBoxLayout;
    body->addLayout(left, 1);
    f.MainLayout->insertLayout(pages, body, 1);
    ArrangeMiddlePanel();
    body->addWidget(findChild<QWidget *>(QStringLiteral("StredPanel")));
    // A little less room around the frame keeps the window within a small screen's height.
    QMargins margins = f.FormLayout->contentsMargins();
    margins.setTop(std::min(margins.top(), 6));
    margins.setBottom(std::min(margins.bottom(), 6));
    f.FormLayout->setContentsMargins(margins);
    f.MainLayout->setSpacing(std::min(f.MainLayout->spacing(), 3));

    // The state page's warning bar under pages and middle panel, above the buttons.
    if (QWidget *bar = Detach(f.StateSheet->findChild<QWidget *>(QStringLiteral("StateBottonPanel"))))
        f.MainLayout->insertWidget(f.MainLayout->indexOf(f.BtnsPanel), bar);

    ArrangeElementBox();

    // The DALI configuration in the regulator part of the device profiles; no power-on controls
    // (the controller's configuration is a shadow here) and no configuration-record manager.
    // The regulator part stays shown here, also on a device without regulators, as it holds
    // that button.
    if (auto *reg = f.DevProfileGroup->findChild<QGroupBox *>(QStringLiteral("DevProfileRegGroup"))) {
        reg->layout()->addWidget(Detach(f.DALICfgBtn));
        reg->show();
    }
    f.DALICfgGroup->hide();
    f.CfgRecPanel->hide();
}

void TVZHXSetupForm::ArrangeElementBox()
{
    Ui::TTRVZ2SetupForm &f = Form();
    f.ElementLeftLayout->insertWidget(0, f.ElementBox);
    auto *inner = new QVBoxLayout;
    f.ElementBoxLayout->addLayout(inner, 1);
    auto shared = [&f](const char *name) { return Detach(f.BaseGroups->findChild<QWidget *>(QLatin1String(name))); };

    auto *search = new QHBoxLayout;
    searchPanel_ = Panel(f.ElementBox, "SearchModePanel", search);
    search->addWidget(shared("SearchModeLabel"));
    search->addWidget(shared("SearchCombo"), 1);
    inner->addWidget(searchPanel_);

    // The shared retransmitter controls (the active box and the list of the word's group and
    // retransmitter) under one caption.
    auto *retr = new QGridLayout;
    retrPanel_ = Panel(f.ElementBox, "RetrPanel", retr);
    retr->addWidget(Named(new QLabel(retrPanel_), "RetrLabel"), 0, 0);
    retr->addWidget(shared("RetrActiveBox"), 1, 0);
    retr->addWidget(shared("RetrGroupCombo"), 2, 0);
    inner->addWidget(retrPanel_);

    auto *manual = new QHBoxLayout;
    manualPanel_ = Panel(f.ElementBox, "ManualPanel", manual);
    manual->addWidget(shared("ManProgBox"));
    manual->addWidget(shared("ManControlBox"));
    manual->addStretch(1);
    inner->addWidget(manualPanel_);

    // What is left of the shared groups is empty.
    f.BaseGroups->hide();
}

void TVZHXSetupForm::ArrangeMiddlePanel()
{
    Ui::TTRVZ2SetupForm &f = Form();
    InitVzhxPictures();
    auto *v = new QVBoxLayout;
    QWidget *stred = Panel(this, "StredPanel", v);
    v->setSpacing(4);
    stred->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Preferred);
    // Whichever of the pages' groups this device's pages make.
    const std::pair<QWidget *, const char *> groups[] = {
        {f.PIRSheet, "PirSetupGroup"}, {f.LightSheet, "LightSensGroup2"}, {f.StateSheet, "DeviceStateGroup"}};
    // The settings at the top; at the bottom the device state, which ends with the
    // identification, beside the pictures of the device, the front one at the panel's bottom
    // level with the identification.
    auto *bottom = new QHBoxLayout;
    for (const auto &[sheet, name] : groups)
        if (QWidget *g = Detach(sheet->findChild<QWidget *>(QLatin1String(name)))) {
            if (sheet == f.StateSheet)
                bottom->addWidget(g, 1, Qt::AlignBottom);
            else
                v->addWidget(g);
        }
    v->addStretch(1);
    v->addLayout(bottom);

    static const TPictureList pictures(QStringLiteral(":/lightreg"),
                                       {QStringLiteral("vzhx-back"), QStringLiteral("vzhx-front")}, kPictureSize);
    auto *images = new QVBoxLayout;
    images->addStretch(1);
    const char *names[] = {"DeviceImageBack", "DeviceImageFront"};
    for (int i = 0; i < 2; ++i) {
        auto *l = Named(new QLabel(stred), names[i]);
        l->setPixmap(pictures.Icon(i).pixmap(kPictureSize, devicePixelRatioF()));
        l->setFixedSize(kPictureSize);
        images->addWidget(l);
    }
    bottom->addLayout(images);
}

void TVZHXSetupForm::ShowDifferences()
{
    TTrVz2SetupModel &m = Model();
    Ui::TTRVZ2SetupForm &f = Form();
    const pugi::xml_document *doc = m.Prvek() ? m.Prvek()->lngSoubor : nullptr;
    auto l = [doc](const char *path) { return LngText(doc, QLatin1String(path)); };
    findChild<QLabel *>(QStringLiteral("SearchModeLabel"))->setText(l("Config/SearchBox"));
    // The name is above the pages: the box holds the device's other settings.
    f.ElementBox->setTitle(LngText(QStringLiteral("WindowTexts/DeviceBox")));
    findChild<QLabel *>(QStringLiteral("RetrLabel"))->setText(l("RetrSens/RetrDeviceSetup"));

    const bool developer = IsDbgFcnEnabled();
    // The retransmitter: where the device keeps a repeater word (bits 23-22 = 01) or for
    // developers, whatever the element's repeater feature says.
    retrPanel_->setVisible(developer || ((m.Base.RetrWord >> 22) & 3) == 1);
    // The search mode unless it is the usual one, the manual options where the device has them;
    // manual control is never offered here.
    searchPanel_->setVisible(developer || m.Base.SearchIndex != 2);
    manualPanel_->setVisible(developer || m.HasFeature(0x10000));
    findChild<QWidget *>(QStringLiteral("ManControlBox"))->hide();
    // The element settings only when one of them is shown.
    f.ElementBox->setVisible(!retrPanel_->isHidden() || !searchPanel_->isHidden() || !manualPanel_->isHidden());
}

void TVZHXSetupForm::AdvanceBitBtnClick()
{
    // The frame has shown or hidden the developer panel and fitted the window's width; the
    // hand-over to the second-generation window is a developer's choice with it.
    redirect_->setVisible(!Form().DebugPravyPanel->isHidden());
}

int32_t TVZHXSetupForm::ShowModal(TZRF8Element &Prvek, bool Online, int32_t StartObjIndex, QWidget *parent)
{
    TVZHXSetupForm form(&Prvek, Online, StartObjIndex, parent);
    const int r = form.exec();
    if (r == TZRF8ElementVZHX::HandOverResult)
        return r;
    return r == QDialog::Accepted ? 1 : 2;
}
