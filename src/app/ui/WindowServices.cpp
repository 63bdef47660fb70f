// The window-backed services the program installs at start.
#include "app/ui/WindowServices.h"

#include "app/ui/AppSetupForm.h"
#include "app/ui/PlaceSetupForm.h"
#include "app/ui/ProjectSetupForm.h"
#include "app/ui/CommSetupForm.h"
#include "commlog/ui/LogFilterForm.h"
#include "trees/ui/TreeFilterForm.h"
#include "trees/ui/TreeLayoutForm.h"
#include "virtualdev/ui/DevicePresetForm.h"
#include "virtualdev/ui/VirtualDeviceForm.h"
#include "base/LogCategories.h"

#include <QApplication>
#include <QFileDialog>
#include <QInputDialog>
#include <QLineEdit>
#include <QFileInfo>
#include <QInputDialog>
#include <QMessageBox>

namespace {

// Asked anew for each dialog, so one opened from another dialog is parented to it and stays above
// it. Null when the program has no active window; the dialog then has no parent.
QWidget *Owner() { return QApplication::activeWindow(); }

} // namespace

// The kind fixes the icon, the buttons and the default button; defaultAnswer counts only for the
// two question kinds, since a notice offers just OK.
TPromptAnswer TMessageBoxPrompt::Ask(TPromptKind kind, const QString &caption, const QString &text,
                                     TPromptAnswer defaultAnswer)
{
    QString shown = text;
    // The CR LF pairs must go first: with lone CRs replaced before them, "a\r\nb" would show two
    // line breaks instead of one.
    shown.replace(QLatin1String("\r\n"), QLatin1String("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
    QMessageBox box(Owner());
    box.setWindowTitle(caption);
    box.setText(shown);
    QMessageBox::StandardButton defaultButton = QMessageBox::Ok;
    switch (kind) {
    case TPromptKind::Information:
        box.setIcon(QMessageBox::Information);
        box.setStandardButtons(QMessageBox::Ok);
        break;
    case TPromptKind::Warning:
        box.setIcon(QMessageBox::Warning);
        box.setStandardButtons(QMessageBox::Ok);
        break;
    case TPromptKind::Error:
        box.setIcon(QMessageBox::Critical);
        box.setStandardButtons(QMessageBox::Ok);
        break;
    case TPromptKind::Question:
        box.setIcon(QMessageBox::Question);
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
        // Anything but Yes falls to No, a default of Cancel or Ok included, because the default
        // has to be one of the two buttons shown.
        defaultButton = defaultAnswer == TPromptAnswer::Yes ? QMessageBox::Yes : QMessageBox::No;
        break;
    case TPromptKind::QuestionCancel:
        box.setIcon(QMessageBox::Question);
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
        defaultButton = defaultAnswer == TPromptAnswer::Yes  ? QMessageBox::Yes
                        : defaultAnswer == TPromptAnswer::No ? QMessageBox::No
                                                             : QMessageBox::Cancel;
        break;
    }
    box.setDefaultButton(defaultButton);
    // What the user was told belongs in a field report: the box's text, then the answer.
    qCInfo(lcUi).noquote() << QStringLiteral("message box %1: %2")
                                  .arg(caption, QString(shown).replace(QLatin1Char('\n'), QLatin1Char(' ')));
    TPromptAnswer answer;
    switch (box.exec()) {
    case QMessageBox::Yes:
        answer = TPromptAnswer::Yes;
        break;
    case QMessageBox::No:
        answer = TPromptAnswer::No;
        break;
    case QMessageBox::Cancel:
        answer = TPromptAnswer::Cancel;
        break;
    default:
        // The OK button and any other result end here. A question gives Cancel, so its caller
        // never sees Ok.
        answer = kind == TPromptKind::Question || kind == TPromptKind::QuestionCancel ? TPromptAnswer::Cancel
                                                                                      : TPromptAnswer::Ok;
        break;
    }
    // Indexed by the number of the answer: the order has to follow the TPromptAnswer enumerators,
    // and a new one needs its text here.
    static const char *const answers[] = {"OK", "Cancel", "Yes", "No"};
    qCDebug(lcUi) << "message box answered" << answers[int(answer)];
    return answer;
}

bool TWindowDialogs::CommSetup(TComSetupChoice &choice)
{
    TComDrvSerialSetupForm form(Owner());
    form.LoadChoice(choice);
    if (form.exec() != QDialog::Accepted)
        return false;
    // Reached only after OK; a cancel stores nothing back into choice.
    form.StoreChoice(choice);
    return true;
}

// An empty result means the dialog was cancelled, so the caller has to test for it before using
// the path.
QString TWindowDialogs::ProjectFile(const TFileDialogRequest &request)
{
    QFileDialog dialog(Owner());
    dialog.setNameFilter(FileDialogFilter(request.filter));
    dialog.setNameFilters(FileDialogFilter(request.filter).split(QStringLiteral(";;")));
    dialog.setDefaultSuffix(request.defaultExt);
    dialog.setAcceptMode(request.save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog.setFileMode(request.save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    if (!request.initialFile.isEmpty()) {
        const QFileInfo info(request.initialFile);
        // Folder and name are handed over apart: the dialog starts in the file's folder with the
        // name filled in. absolutePath resolves a bare name against the current directory.
        dialog.setDirectory(info.absolutePath());
        dialog.selectFile(info.fileName());
    }
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return QString();
    return dialog.selectedFiles().first();
}

bool TWindowDialogs::TreeLayout(TZRF8TreeSetup &setup)
{
    TTreeViewsetupForm form(setup, Owner());
    return form.exec() == QDialog::Accepted;
}

bool TWindowDialogs::TreeFilter(TZRF8TreeFilter &filter, TZRF8Element *first, const QString &caption)
{
    TTreeViewFilterSetupForm form(filter, first, nullptr, Owner());
    form.setWindowTitle(caption);
    return form.exec() == QDialog::Accepted;
}

bool TWindowDialogs::AppSetup(TAppSetupModel &model)
{
    TAppSetupForm form(model, Owner());
    return form.exec() == QDialog::Accepted;
}

bool TWindowDialogs::ServicePassword(QString &typed)
{
    TPassForm form(Owner());
    const bool ok = form.exec() == QDialog::Accepted;
    // Copied on a cancel too, so the caller must go by the return value and not by typed being
    // filled.
    typed = form.PassString;
    return ok;
}

bool TWindowDialogs::PassSetup(const TPassSetupRules &rules, TPassSetupFields &fields)
{
    TPassSetupForm form(rules, Owner());
    if (form.exec() != QDialog::Accepted)
        return false;
    fields = form.Fields();
    return true;
}

bool TWindowDialogs::InputQuery(const QString &caption, const QString &prompt, QString &text)
{
    bool ok = false;
    const QString typed = QInputDialog::getText(Owner(), caption, prompt, QLineEdit::Normal, text, &ok);
    // The flag, not the text, tells a cancel from an entry left empty: OK with nothing typed does
    // clear the caller's text.
    if (ok)
        text = typed;
    return ok;
}

bool TWindowDialogs::ProjectSetup(TProjectSetupModel &model)
{
    TProjectSetupForm form(model, Owner());
    return form.exec() == QDialog::Accepted;
}

bool TWindowDialogs::PlaceSetup(TPlaceSetupModel &model)
{
    TPlaceSetupForm form(model, Owner());
    return form.exec() == QDialog::Accepted;
}

bool TWindowDialogs::LogFilter(TZRF8Filter &filter)
{
    TFilterForm form(filter, Owner());
    return form.exec() == QDialog::Accepted;
}

QString FileDialogFilter(const QString &filter)
{
    const QStringList parts = filter.split(QLatin1Char('|'));
    QStringList out;
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        QString name = parts[i];
        const QString pattern = QString(parts[i + 1]).replace(QLatin1Char(';'), QLatin1Char(' '));
        // A description that already has a parenthesis stays as it is, since Qt reads the patterns
        // from there.
        if (!name.contains(QLatin1Char('(')))
            name += QStringLiteral(" (") + pattern + QLatin1Char(')');
        out << name;
    }
    return out.join(QStringLiteral(";;"));
}

bool TWindowDialogs::VirtualDevices(TVirtualDeviceModel &model)
{
    TVirtualDeviceForm form(model, Owner());
    // The outcome of exec is not used: the caller gets true however the window was closed.
    form.exec();
    return true;
}

bool TWindowDialogs::DevicePreset(TDevicePresetModel &model)
{
    TZrf8DevicePresetForm form(model, Owner());
    return form.exec() == QDialog::Accepted;
}
