// The application settings window and the password windows.
#include "app/ui/AppSetupForm.h"
#include "ui_AppSetupForm.h"
#include "ui_PassForm.h"
#include "ui_PassSetupForm.h"

#include "base/LanguageTexts.h"
#include "base/ui/WidgetFunctions.h"

#include <QPalette>
#include <QShowEvent>
#include <QTimer>

namespace {

// The path names a language text, which is looked up here, so callers pass keys and not the hint
// itself.
void SetHint(QWidget *w, const char *path) { w->setToolTip(LngText(QLatin1String(path))); }

} // namespace

// ---------------------------------------------------------------------------------------------
// Application settings

TAppSetupForm::TAppSetupForm(TAppSetupModel &model, QWidget *parent)
    : QDialog(parent), ui_(std::make_unique<Ui::TAppSetupForm>()), model_(model)
{
    // Stays set through the UpdateLayout call below, until the controls and the pages agree with
    // the model.
    init_ = 1;
    ui_->setupUi(this);
    setWindowTitle(LngText("ApplicationSetup/Title"));
    SetHint(this, "Hints/ApplicationSetup/Title");
    ui_->OKButton->setText(LngText("Buttons/OK"));
    SetHint(ui_->OKButton, "Hints/Buttons/OK");
    ui_->CancelButton->setText(LngText("Buttons/Cancel"));
    SetHint(ui_->CancelButton, "Hints/Buttons/Cancel");
    QTabWidget *pages = ui_->SetupPageControl;
    pages->setTabText(pages->indexOf(ui_->tsBase), LngText("ControlTab/Level0"));

    ui_->LanguageLabel->setText(LngText("ApplicationSetup/Language"));
    SetHint(ui_->LanguageLabel, "Hints/ApplicationSetup/Language");
    SetHint(ui_->LanguageCombo, "Hints/ApplicationSetup/Language");
    // Names and languages are matched by position. Where the list of names is shorter, the entry
    // shows the language's own identifier, which is also kept as the item's data.
    for (qsizetype i = 0; i < model_.Languages.size(); ++i)
        ui_->LanguageCombo->addItem(model_.LanguageNames.value(i, model_.Languages[i]), model_.Languages[i]);
    // The model stores positions, not values, so each combo must be filled in the order of the
    // model's list before its index is set.
    ui_->LanguageCombo->setCurrentIndex(model_.LanguageIndex);

    ui_->InternetAccessLabel->setText(LngText("ApplicationSetup/WebContentAccess"));
    SetHint(ui_->InternetAccessLabel, "ApplicationSetup/WebContentAccessHint");
    SetHint(ui_->InternetAccessCombo, "ApplicationSetup/WebContentAccessHint");
    // This order gives AccessIndex its meaning: 0 is yes, 1 is ask and 2 is no. Reordering the
    // entries would change what a stored index stands for.
    for (const char *path : {"ApplicationSetup/WebContentAccessYES", "ApplicationSetup/WebContentAccessASK",
                             "ApplicationSetup/WebContentAccessNO"})
        ui_->InternetAccessCombo->addItem(LngText(QLatin1String(path)));
    ui_->InternetAccessCombo->setCurrentIndex(model_.AccessIndex);

    ui_->ProjectFileGroup->setTitle(LngText("ApplicationSetup/ProjectFile"));
    ui_->AutoSaveLabel->setText(LngText("ApplicationSetup/PFAutoSave"));
    for (const auto &m : model_.AutoSaveModes)
        ui_->AutoSaveCombo->addItem(m.first, int(m.second));
    ui_->AutoSaveCombo->setCurrentIndex(model_.AutoSaveModeIndex);
    ui_->AutoSaveTimeLabel->setText(LngText("ApplicationSetup/PFAutoSaveTime"));
    SetHint(ui_->AutoSaveTimeLabel, "ApplicationSetup/PFAutoSaveTimeHint");
    SetHint(ui_->AutoSaveTimeCombo, "ApplicationSetup/PFAutoSaveTimeHint");
    for (int minutes : model_.AutoSavePeriods)
        ui_->AutoSaveTimeCombo->addItem(LngMinutesStr(minutes, true), minutes);
    ui_->AutoSaveTimeCombo->setCurrentIndex(model_.AutoSavePeriodIndex);

    pages->setTabText(pages->indexOf(ui_->tsService), LngText("ControlTab/Level1"));
    ui_->FWBox->setText(LngText("ApplicationSetup/FWView"));
    SetHint(ui_->FWBox, "Hints/ApplicationSetup/FWView");
    ui_->FWBox->setChecked(model_.FWBox);
    ui_->DbgBox->setText(LngText("ApplicationSetup/DbgMode"));
    SetHint(ui_->DbgBox, "Hints/ApplicationSetup/DbgMode");
    ui_->DbgBox->setChecked(model_.DbgBox);
    pages->setTabText(pages->indexOf(ui_->tsDebug), QStringLiteral(" Debug"));

    // The order matters: UpdateLayout asks the model what is visible, so the model must have the
    // new values first.
    const auto changed = [this] {
        if (init_)
            return;
        StoreFields();
        UpdateLayout();
    };
    // Only these three combos report changes at once. The language and the two check boxes are
    // read along with them by the next StoreFields, at the latest when OK is clicked.
    connect(ui_->AutoSaveCombo, &QComboBox::currentIndexChanged, this, changed);
    connect(ui_->AutoSaveTimeCombo, &QComboBox::currentIndexChanged, this, changed);
    connect(ui_->InternetAccessCombo, &QComboBox::currentIndexChanged, this, changed);
    connect(ui_->ServisBtn, &QPushButton::clicked, this, &TAppSetupForm::ServiceClick);
    connect(ui_->OKButton, &QPushButton::clicked, this, [this] {
        StoreFields();
        accept();
    });
    // The model is the caller's object and takes changes while the window is open. The dialog's
    // result, not the model's content, therefore tells whether the user confirmed.
    connect(ui_->CancelButton, &QPushButton::clicked, this, &QDialog::reject);

    UpdateLayout();
    pages->setCurrentWidget(ui_->tsBase);
    init_ = 0;
}

TAppSetupForm::~TAppSetupForm() = default;

// Reads all the controls, also those on hidden pages. A control must therefore hold the model's
// value whenever this runs, or it overwrites the model with an old one.
void TAppSetupForm::StoreFields()
{
    model_.LanguageIndex = ui_->LanguageCombo->currentIndex();
    model_.AccessIndex = ui_->InternetAccessCombo->currentIndex();
    model_.AutoSaveModeIndex = ui_->AutoSaveCombo->currentIndex();
    model_.AutoSavePeriodIndex = ui_->AutoSaveTimeCombo->currentIndex();
    model_.FWBox = ui_->FWBox->isChecked();
    model_.DbgBox = ui_->DbgBox->isChecked();
}

void TAppSetupForm::UpdateLayout()
{
    const bool period = model_.PeriodVisible();
    ui_->AutoSaveTimeLabel->setVisible(period);
    ui_->AutoSaveTimeCombo->setVisible(period);
    QTabWidget *pages = ui_->SetupPageControl;
    pages->setTabVisible(pages->indexOf(ui_->tsService), model_.ServicePageVisible());
    pages->setTabVisible(pages->indexOf(ui_->tsDebug), model_.DebugPageVisible());
    // The page that was open may just have been hidden, so the window goes back to the first one.
    // The size is fitted last because it depends on what is visible.
    pages->setCurrentIndex(0);
    adjustSize();
}

// Runs the service button's rules on the model and shows their result. The fields are stored first
// so that the rules work on what the window shows now.
void TAppSetupForm::ServiceClick()
{
    if (init_)
        return;
    StoreFields();
    AppSetupServiceButton(model_);
    // The rules may have changed both switches in the model. Without copying them back, the next
    // StoreFields would write the old check marks over them.
    ui_->FWBox->setChecked(model_.FWBox);
    ui_->DbgBox->setChecked(model_.DbgBox);
    UpdateLayout();
    ui_->OKButton->setFocus();
}

// ---------------------------------------------------------------------------------------------
// Service password prompt

TPassForm::TPassForm(QWidget *parent) : QDialog(parent), ui_(std::make_unique<Ui::TPassForm>())
{
    ui_->setupUi(this);
    setWindowTitle(LngText("ApplicationSetup/ServicePassTitle"));
    ui_->OKButton->setText(LngText("Buttons/OK"));
    ui_->CancelButton->setText(LngText("Buttons/Cancel"));
    connect(ui_->OKButton, &QPushButton::clicked, this, [this] {
        // Kept before the test, so the caller can read the text after a rejected password too.
        PassString = ui_->PassEdit->text();
        done(TAppSetupModel::IsServicePassword(PassString) ? QDialog::Accepted : QDialog::Rejected);
    });
    // Cancel does not copy the edit field, so PassString stays empty in a window where OK was not
    // clicked.
    connect(ui_->CancelButton, &QPushButton::clicked, this, &QDialog::reject);
}

TPassForm::~TPassForm() = default;

// ---------------------------------------------------------------------------------------------
// Password setup

TPassSetupForm::TPassSetupForm(const TPassSetupRules &rules, QWidget *parent)
    : QDialog(parent), ui_(std::make_unique<Ui::TPassSetupForm>()), rules_(rules)
{
    // The rules are held by reference, not copied: the caller's object must live as long as this
    // window.
    ui_->setupUi(this);
    setWindowTitle(rules_.Caption);
    ui_->PromptLabel->setText(rules_.Prompt);
    ui_->PromptLabel->setVisible(!rules_.Prompt.isEmpty());
    // The rules can switch off all three labels together. The edit fields follow their own
    // conditions, so a field can be shown without a label.
    const bool labels = rules_.LabelsVisible();
    if (labels) {
        ui_->CurrentPassLabel->setText(LngText("PasswordSetup/CurrentPassword"));
        ui_->NewPassLabel->setText(LngText("PasswordSetup/NewPassword"));
        ui_->RepPassLabel->setText(LngText("PasswordSetup/RepeatNewPassword"));
    }
    ui_->CurrentPassLabel->setVisible(labels && rules_.CurrentVisible());
    ui_->CurrentPassEdit->setVisible(rules_.CurrentVisible());
    ui_->NewPassLabel->setVisible(labels && rules_.NewVisible());
    ui_->NewPassEdit->setVisible(rules_.NewVisible());
    ui_->RepPassLabel->setVisible(labels && rules_.RepeatVisible());
    ui_->RepPassEdit->setVisible(rules_.RepeatVisible());
    ui_->OKButton->setText(LngText("Buttons/OK"));
    ui_->CancelButton->setText(LngText("Buttons/Cancel"));

    // Without the repeat option the typing is not watched: the colour of the repeat field and the
    // state of OK are left alone, and the rules are asked only when OK is clicked.
    if (rules_.Options & poRepeatNewPass) {
        connect(ui_->NewPassEdit, &QLineEdit::textChanged, this, &TPassSetupForm::RepeatUpdate);
        connect(ui_->RepPassEdit, &QLineEdit::textChanged, this, &TPassSetupForm::RepeatUpdate);
    }
    connect(ui_->OKButton, &QPushButton::clicked, this, &TPassSetupForm::OkClick);
    connect(ui_->CancelButton, &QPushButton::clicked, this, &QDialog::reject);
    // Brings the colour and the OK button in line with the fields before the first key is pressed,
    // as textChanged has not fired yet.
    if (rules_.Options & poRepeatNewPass)
        RepeatUpdate();
}

TPassSetupForm::~TPassSetupForm() = default;

// Returns the texts of hidden fields as well; the rules' options decide which of them count.
TPassSetupFields TPassSetupForm::Fields() const
{
    return {ui_->CurrentPassEdit->text(), ui_->NewPassEdit->text(), ui_->RepPassEdit->text()};
}

void TPassSetupForm::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Fitted only now, when the constructor has settled which labels and fields are visible.
    adjustSize();
    KeepTitleWhole(*this);
    // The cursor starts in the first field to fill in: the current password when it is asked for,
    // otherwise the new one.
    if (rules_.CurrentVisible())
        ui_->CurrentPassEdit->setFocus();
    else
        ui_->NewPassEdit->setFocus();
}

// Base is the background role of a line edit. The field's own palette is copied, changed and set
// again, so its other colours stay as they are.
void TPassSetupForm::SetRepeatColour(const QColor &colour)
{
    QPalette p = ui_->RepPassEdit->palette();
    p.setColor(QPalette::Base, colour);
    ui_->RepPassEdit->setPalette(p);
}

// Runs on each change of the new or the repeated password. The rules turn the two texts into a
// face for the repeat field and decide whether OK can be clicked.
void TPassSetupForm::RepeatUpdate()
{
    const QString n = ui_->NewPassEdit->text(), r = ui_->RepPassEdit->text();
    switch (rules_.RepeatFaceWhileTyping(n, r)) {
    case TRepeatFace::Mismatch:
        SetRepeatColour(QColor(0xA6, 0xCA, 0xF0)); // sky blue
        break;
    case TRepeatFace::Empty:
        // Taken from the dialog's palette, not the field's, because SetRepeatColour has
        // overwritten the field's own colours.
        SetRepeatColour(palette().color(QPalette::Button));
        break;
    default:
        SetRepeatColour(palette().color(QPalette::Base));
        break;
    }
    // The face is also kept as a number on the widget, so the state can be read without comparing
    // colours.
    ui_->RepPassEdit->setProperty("face", int(rules_.RepeatFaceWhileTyping(n, r)));
    ui_->OKButton->setEnabled(rules_.OkEnabled(n, r));
}

// Asks the rules for a verdict on all three texts. The window closes only on Accept; otherwise it
// stays open with the offending text selected, so that typing replaces it.
void TPassSetupForm::OkClick()
{
    const TPassSetupFields f = Fields();
    switch (rules_.OkCheck(f.Current, f.New, f.Repeat)) {
    case TPassOkCheck::WrongCurrent:
        ui_->CurrentPassEdit->selectAll();
        ui_->CurrentPassEdit->setFocus();
        return;
    case TPassOkCheck::RepeatDiffers:
        // Red appears only after a click on OK. With the repeat option on, the next change in
        // either password field runs RepeatUpdate, which replaces the colour and the face.
        SetRepeatColour(Qt::red);
        ui_->RepPassEdit->setProperty("face", int(TRepeatFace::Wrong));
        ui_->RepPassEdit->selectAll();
        ui_->RepPassEdit->setFocus();
        return;
    case TPassOkCheck::Accept:
        accept();
        return;
    }
}
