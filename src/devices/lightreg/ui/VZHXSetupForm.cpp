#include "devices/lightreg/ui/VZHXSetupForm.h"

#include "devices/lightreg/VZHXElement.h"
#include "model/AppSetup.h"

#include "ui_TrVz2SetupForm.h"

#include <QGroupBox>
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
    // The retransmitter: where the device keeps a repeater word (bits 23-22 = 01) or for
    // developers, whatever the element's repeater feature says.
    if (auto *retr = Form().BaseGroups->findChild<QGroupBox *>(QStringLiteral("RetrGroup")))
        retr->setVisible(IsDbgFcnEnabled() || ((m.RetrCfgData >> 22) & 3) == 1);
}

int32_t TVZHXSetupForm::ShowModal(TZRF8Element &Prvek, bool Online, int32_t StartObjIndex, QWidget *parent)
{
    TVZHXSetupForm form(&Prvek, Online, StartObjIndex, parent);
    const int r = form.exec();
    if (r == TZRF8ElementVZHX::HandOverResult)
        return r;
    return r == QDialog::Accepted ? 1 : 2;
}
