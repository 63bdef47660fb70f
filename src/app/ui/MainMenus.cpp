// The main window's menu items beyond the form's: the partner import in the File menu, the
// listening window in the Project menu and, for developers, "Read service data" in the
// Communication menu.
#include "app/AppController.h"
#include "app/AppKernels.h"
#include "app/ui/MainForm.h"
#include "base/LanguageTexts.h"
#include "link/CommunicationKernel.h"
#include "model/AppSetup.h"
#include "model/PartnerModes.h"
#include "ui_MainForm.h"

#include <QAction>
#include <QMenu>

namespace {
void SetText(QAction *a, const QString &text)
{
    if (a->text() != text)
        a->setText(text);
}
} // namespace

void TMainForm::BuildMoreMenus()
{
    // File > Import > the partner's device list: only in the partner mode of the developer menu.
    // It starts a new project; reading the partner's list into it is not offered.
    MenuFileImport = new QMenu(this);
    MenuFileImport->setObjectName(QStringLiteral("MenuFileImport"));
    ui_->MenuFile->insertMenu(ui_->MenuFileSave, MenuFileImport);
    MenuFileImportJVCsv = MenuFileImport->addAction(QString());
    MenuFileImportJVCsv->setObjectName(QStringLiteral("MenuFileImportJVCsv"));
    connect(MenuFileImportJVCsv, &QAction::triggered, this, [this] { c_.New(); });
    connect(ui_->MenuFile, &QMenu::aboutToShow, this,
            [this] { MenuFileImport->menuAction()->setVisible(JuvessaMode); });
    MenuFileImport->menuAction()->setVisible(JuvessaMode);

    // Project > Listening: the whole listening window (0x08) taking the project's devices (0x20;
    // a window already taking new ones takes all).
    MenuIdentifikace = MenuProject->addAction(QString());
    MenuIdentifikace->setObjectName(QStringLiteral("MenuIdentifikace"));
    MenuIdentifikace->setProperty("lngPath", QStringLiteral("Listening/MenuListening"));
    connect(MenuIdentifikace, &QAction::triggered, this, [this] { ShowIdentForm(nullptr, 0x28); });

    // Communication > Read service data (developer functions): asks, then the base and service
    // memories of every device are read again.
    MenuKomReadServis = new QAction(this);
    MenuKomReadServis->setObjectName(QStringLiteral("MenuKomReadServis"));
    ui_->MenuKomunikace->insertAction(ui_->MenuKomUpload, MenuKomReadServis);
    connect(MenuKomReadServis, &QAction::triggered, this, [this] { c_.ReadServiceData(); });
    connect(ui_->MenuKomunikace, &QMenu::aboutToShow, this, [this] {
        MenuKomReadServis->setVisible(IsDbgFcnEnabled());
        MenuKomReadServis->setEnabled(c_.LinkOpen() && !k_.Kom().Busy());
    });
    MenuKomReadServis->setVisible(IsDbgFcnEnabled());
    MoreMenusApplyTexts();
}

void TMainForm::MoreMenusApplyTexts()
{
    if (!MenuFileImport)
        return;
    MenuFileImport->setTitle(LngText(QStringLiteral("MainMenu/File/Import")));
    SetText(MenuFileImportJVCsv, LngText(QStringLiteral("MainMenu/File/ImportJVCSV")));
    SetText(MenuKomReadServis, LngText(QStringLiteral("MainMenu/Communication/ReadService")));
}
