#include "devices/lightreg/ui/VZHXSetupForm.h"

#include "base/LanguageTexts.h"
#include "devices/lightreg/VZHXElement.h"
#include "devices/lightreg/ui/TrVz2ProfileGroup.h"
#include "devices/lightreg/ui/VZHXElementPanels.h"
#include "devices/lightreg/ui/VZHXMiddlePanel.h"
#include "model/AppSetup.h"
#include "model/Element.h"

#include "ui_TrVz2SetupForm.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace {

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
    body->addWidget(ArrangeMiddlePanel());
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
    auto shared = [&f](const char *name) { return Detach(f.BaseGroups->findChild<QWidget *>(QLatin1String(name))); };
    elementPanels_ = new TVZHXElementPanels(shared, f.ElementBox);
    f.ElementBoxLayout->addWidget(elementPanels_, 1);
    // What is left of the shared groups is empty.
    f.BaseGroups->hide();
}

QWidget *TVZHXSetupForm::ArrangeMiddlePanel()
{
    Ui::TTRVZ2SetupForm &f = Form();
    auto *stred = new TVZHXMiddlePanel(this);
    // Whichever of the pages' groups this device's pages make: the settings at the top; at the
    // bottom the device state, which ends with the identification, beside the pictures of the
    // device.
    const std::pair<QWidget *, const char *> groups[] = {
        {f.PIRSheet, "PirSetupGroup"}, {f.LightSheet, "LightSensGroup2"}, {f.StateSheet, "DeviceStateGroup"}};
    for (const auto &[sheet, name] : groups)
        if (QWidget *g = Detach(sheet->findChild<QWidget *>(QLatin1String(name)))) {
            if (sheet == f.StateSheet)
                stred->SetState(g);
            else
                stred->AddSettings(g);
        }
    return stred;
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
    QWidget *retr = elementPanels_->RetrPanel(), *search = elementPanels_->SearchPanel(),
            *manual = elementPanels_->ManualPanel();
    // The retransmitter: where the device keeps a repeater word (bits 23-22 = 01) or for
    // developers, whatever the element's repeater feature says.
    retr->setVisible(developer || ((m.Base.RetrWord >> 22) & 3) == 1);
    // The search mode unless it is the usual one, the manual options where the device has them;
    // manual control is never offered here.
    search->setVisible(developer || m.Base.SearchIndex != 2);
    manual->setVisible(developer || m.HasFeature(0x10000));
    findChild<QWidget *>(QStringLiteral("ManControlBox"))->hide();
    // The element settings only when one of them is shown.
    f.ElementBox->setVisible(!retr->isHidden() || !search->isHidden() || !manual->isHidden());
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
