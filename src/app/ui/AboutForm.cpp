/*
 * Fills and runs the About dialog. Its texts come from AboutInfoItem and the language texts, the
 * web and mail labels react to the mouse through an event filter, and the update button works with
 * the server address in the edit field. UpdateButtonClick takes check_ from the test for the local
 * version file through Check to DownloadInstaller and tells the user the result by prompts. It
 * holds the window busy with SetBusy meanwhile; the enabled state of the Close button is the busy
 * flag that closeEvent and reject read.
 */
#include "app/ui/AboutForm.h"

#include "base/AppPaths.h"
#include "base/LanguageTexts.h"
#include "base/Services.h"
#include "devtools/ui/ModalRunner.h"
#include "model/AppSetup.h"
#include "ui_AboutForm.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QFile>
#include <QMouseEvent>
#include <QPixmap>

namespace {

// A label shows at most 32 characters: longer texts show 29 and "...", the whole text as hint.
void setShortened(QLabel *label, const QString &text)
{
    // A text of 33 characters becomes 29 plus three dots, again 32; one of exactly 32 stays whole.
    if (text.size() > 32) {
        label->setText(text.left(29) + QStringLiteral("..."));
        label->setToolTip(text);
    } else {
        label->setText(text);
        label->setToolTip(QString());
    }
}

// Undoes setShortened for a click: a shortened text contains dots, so the whole address is taken
// from the tool tip, otherwise from the label itself.
QString labelTarget(const QLabel *label)
{
    return label->text().contains(QLatin1String("..")) ? label->toolTip() : label->text();
}

} // namespace

TAboutForm::TAboutForm(QWidget *parent)
    : QDialog(parent), ui_(std::make_unique<Ui::TAboutForm>()),
      check_(AppPaths::ProgramFolder(), AppPaths::DataFolder())
{
    ui_->setupUi(this);
    setWindowTitle(LngText(QStringLiteral("About/Title")));
    ui_->CommLabel->setText(AboutInfoItem(0, true));
    const QString version = AboutInfoItem(2, false);
    ui_->NumberLabel->setText(LngText(QStringLiteral("About/Version")) + QStringLiteral(": ") + version);
    setShortened(ui_->WebLabel, AboutInfoItem(3, false));
    setShortened(ui_->MailLabel, AboutInfoItem(4, false));
    ui_->CloseButton->setText(LngText(QStringLiteral("Buttons/Close")));
    ui_->SwUpdateURLButton->setText(LngText(QStringLiteral("About/SWUpdate")));
    ui_->SwUpdateURLButton->setVisible(!AboutInfoItem(5, false).isEmpty());
    // The dialog is not shown yet, so isVisible() would be false here; isVisibleTo(this) tells
    // whether the button will appear with it.
    if (ui_->SwUpdateURLButton->isVisibleTo(this))
        ui_->NumberLabel->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    ui_->UpdateURLLabel->setText(LngText(QStringLiteral("About/UpdateURL")));
    ui_->UpdateURLEdit->setText(AboutInfoItem(9, false));
    ui_->UpdateButton->setText(LngText(QStringLiteral("About/Update")));
    ui_->DownloadLabel->setVisible(false);
    // A missing or unreadable picture gives a null pixmap, not an error.
    const QPixmap logo(QCoreApplication::applicationDirPath() + QStringLiteral("/Img/About.png"));
    if (!logo.isNull()) {
        ui_->LogoImage->setPixmap(logo);
    } else {
        // Without a picture the program's name stands in the logo's place.
        QFont big = ui_->LogoImage->font();
        big.setPointSize(big.pointSize() * 3);
        big.setBold(true);
        ui_->LogoImage->setFont(big);
        ui_->LogoImage->setText(QStringLiteral("Fendral"));
    }
    // A QLabel has no clicked signal, so eventFilter watches the mouse on both labels.
    ui_->WebLabel->installEventFilter(this);
    ui_->MailLabel->installEventFilter(this);
    connect(ui_->CloseButton, &QPushButton::clicked, this, &QDialog::accept);
    connect(ui_->UpdateButton, &QPushButton::clicked, this, &TAboutForm::UpdateButtonClick);
    connect(ui_->SwUpdateURLButton, &QPushButton::clicked, this, [] {
        const QString page = AboutInfoItem(5, false);
        if (!page.isEmpty())
            AppSetup.OpenURL(page);
    });
    ui_->CloseButton->setFocus();
}

TAboutForm::~TAboutForm() = default;

bool TAboutForm::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::MouseButtonRelease) {
        if (watched == ui_->WebLabel)
            AppSetup.OpenURL(labelTarget(ui_->WebLabel));
        else if (watched == ui_->MailLabel)
            AppSetup.OpenURL(QStringLiteral("mailto:") + labelTarget(ui_->MailLabel));
    }
    // The click is not swallowed: the label still gets its event after the address was opened.
    return QDialog::eventFilter(watched, event);
}

void TAboutForm::SetBusy(bool busy)
{
    ui_->DownloadLabel->setVisible(busy);
    ui_->UpdateButton->setEnabled(!busy);
    ui_->CloseButton->setEnabled(!busy);
    // Check returns its result directly, so the changed controls are painted now instead of
    // waiting for the event loop.
    if (busy)
        repaint();
}

void TAboutForm::UpdateButtonClick()
{
    auto tell = [this](TPromptKind kind, const QString &path) {
        Prompt().Ask(kind, windowTitle(), LngText(path), TPromptAnswer::Ok);
    };
    // Tested before SetBusy, so this early return has no busy state to undo.
    if (!QFile::exists(check_.LocalVersionFile())) {
        tell(TPromptKind::Error, QStringLiteral("About/VerFileError"));
        return;
    }
    SetBusy(true);
    const TUpdateCheckResult r = check_.Check(ui_->UpdateURLEdit->text());
    switch (r.Kind) {
    case TUpdateCheckResult::NoLocalFile:
    case TUpdateCheckResult::VerFileError:
        tell(TPromptKind::Error, QStringLiteral("About/VerFileError"));
        break;
    case TUpdateCheckResult::ConnectionError:
        tell(TPromptKind::Error, QStringLiteral("About/ConnectionError"));
        break;
    case TUpdateCheckResult::NoUpdate:
        tell(TPromptKind::Information, QStringLiteral("About/NoUpdate"));
        break;
    case TUpdateCheckResult::UpdateAvailable:
        // No is the default answer, so a prompt that cannot ask, such as the one writing to
        // stderr, downloads nothing.
        if (Prompt().Ask(TPromptKind::Question, windowTitle(), LngText(QStringLiteral("About/UpdateProceed")),
                         TPromptAnswer::No) == TPromptAnswer::Yes) {
            // An empty path means that the download failed; otherwise it replaces %f in the
            // message.
            const QString saved = check_.DownloadInstaller(r.Base);
            if (saved.isEmpty())
                tell(TPromptKind::Error, QStringLiteral("About/UpdateError"));
            else
                Prompt().Ask(TPromptKind::Information, windowTitle(),
                             LngText(QStringLiteral("About/UpdateSaved")).replace(QStringLiteral("%f"), saved),
                             TPromptAnswer::Ok);
        }
        break;
    }
    // Reached from each case after its prompt, so the window stays locked until the user has
    // answered.
    SetBusy(false);
}

void TAboutForm::closeEvent(QCloseEvent *event)
{
    if (!ui_->CloseButton->isEnabled())
        event->ignore();
    else
        QDialog::closeEvent(event);
}

// Escape comes here without a close event, so the busy test in closeEvent alone would not hold the
// window open.
void TAboutForm::reject()
{
    if (ui_->CloseButton->isEnabled())
        QDialog::reject();
}

void ShowAboutForm(QWidget *parent)
{
    TAboutForm form(parent);
    RunModal(form);
}
