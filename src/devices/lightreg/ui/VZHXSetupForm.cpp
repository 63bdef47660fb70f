#include "devices/lightreg/ui/VZHXSetupForm.h"

#include "devices/lightreg/VZHXElement.h"
#include "model/AppSetup.h"

#include "ui_TrVz2SetupForm.h"

#include <QHBoxLayout>
#include <QPushButton>

TVZHXSetupForm::TVZHXSetupForm(TZRF8Element *Prvek, bool Online, int32_t StartObjIndex, QWidget *parent)
    : TTRVZ2SetupForm(Prvek, Online, StartObjIndex, parent, true)
{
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
    // The developer view shows the button with the developer panel.
    connect(f.AdvanceBitBtn, &QPushButton::clicked, this,
            [this] { redirect_->setVisible(Form().DebugPravyPanel->isVisible()); });
    ShowDifferences();
}

void TVZHXSetupForm::ShowDifferences()
{
    TTrVz2SetupModel &m = Model();
    Ui::TTRVZ2SetupForm &f = Form();
    const bool developer = IsDbgFcnEnabled();
    auto group = [&f](const char *name) { return f.BaseGroups->findChild<QWidget *>(QLatin1String(name)); };
    QWidget *retr = group("RetrGroup");
    QWidget *search = group("SearchBox");
    QWidget *manual = group("ManualBox");
    // The retransmitter: where the device keeps a repeater word (bits 23-22 = 01) or for
    // developers, whatever the element's repeater feature says.
    retr->setVisible(developer || ((m.RetrCfgData >> 22) & 3) == 1);
    // The search mode unless it is the usual one, the manual options where the device has them;
    // manual control is never offered here.
    search->setVisible(developer || m.Base.SearchIndex != 2);
    manual->setVisible(developer || m.HasFeature(0x10000));
    if (QWidget *control = group("ManControlBox"))
        control->hide();
    // The element settings only when one of them is shown.
    f.BaseGroups->setVisible(!retr->isHidden() || !search->isHidden() || !manual->isHidden());
}

int32_t TVZHXSetupForm::ShowModal(TZRF8Element &Prvek, bool Online, int32_t StartObjIndex, QWidget *parent)
{
    TVZHXSetupForm form(&Prvek, Online, StartObjIndex, parent);
    const int r = form.exec();
    if (r == TZRF8ElementVZHX::HandOverResult)
        return r;
    return r == QDialog::Accepted ? 1 : 2;
}
