/*
 * Puts a TTrVz2CorrGen model behind a dialog: the widgets hold no state of their own beyond the
 * checked formula. Each showing calls the model's Show and applies its formula again; typing goes
 * to one of the model's setters, and Update then copies the model's texts and flags back to the
 * widgets. GenCalcButtonClick turns the window from a typed value to one worked out from two
 * inputs, and nothing here turns it back, so typed entry needs a new form.
 */
#include "devices/lightreg/ui/TrVz2CorrGenForm.h"

#include "base/LanguageTexts.h"
#include "base/ui/ControlHelpers.h"
#include "ui_TrVz2CorrGenForm.h"

#include <QApplication>
#include <QButtonGroup>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <array>
#include <utility>

namespace {
QString L(const char *path) { return LngText(QLatin1String(path)); }

// QLineEdit::setText moves the cursor to the end and clears the undo history even when the text is
// the same. Skipping it lets the user type in the middle of a number while Update runs after each
// keystroke.
void SetEditTextIfDiffers(QLineEdit *edit, const QString &text)
{
    if (edit->text() != text)
        edit->setText(text);
}

// The normal colour is taken from the application's palette, because the edit's own Base may still
// be the error colour set by an earlier call.
void MarkEdit(QLineEdit *edit, bool ok)
{
    QPalette pal = edit->palette();
    pal.setColor(QPalette::Base, ok ? QApplication::palette(edit).color(QPalette::Base) : EditErrorColor());
    edit->setPalette(pal);
}
} // namespace

TTrVz2CorrGenForm::TTrVz2CorrGenForm(QWidget *parent) : QDialog(parent), ui_(std::make_unique<Ui::TTrVz2CorrGenForm>())
{
    ui_->setupUi(this);
    // A small tool window that stays above its owner (Qt centres a dialog on its parent).
    setWindowFlags(Qt::Dialog | Qt::Tool | Qt::WindowStaysOnTopHint);
    genTypes_ = new QButtonGroup(this);
    const std::array<QRadioButton *, TrVz2Corr::MaxGenType> radios = {ui_->GenType1, ui_->GenType2, ui_->GenType3,
                                                                      ui_->GenType4, ui_->GenType5};
    // The button ids equal the formula numbers from 1 to MaxGenType, so checkedId can go to the
    // model unchanged; the radio at index 0 gets id 1.
    for (int32_t n = 1; n <= TrVz2Corr::MaxGenType; ++n)
        genTypes_->addButton(radios[size_t(n - 1)], n);
    // Must follow the loop above, since SetTexts finds the radios by their ids and does not check
    // for null.
    SetTexts();
    // The reference edit lines up with the two edits that have a button after them.
    ui_->GenRefValueRowLayout->addSpacing(ui_->GenCalcButton->sizeHint().width() +
                                          ui_->GenRefValueRowLayout->spacing());
    ui_->GenMeasValueBtn->setEnabled(false);
    ui_->GenMeasValueBtn->setVisible(false);
    ui_->GenRefValueRow->setVisible(false);
    ui_->GenMeasValueRow->setVisible(false);
    Connect();
}

TTrVz2CorrGenForm::~TTrVz2CorrGenForm() = default;

void TTrVz2CorrGenForm::SetTexts()
{
    setWindowTitle(L("Light/Config/LightCorr/Generater"));
    ui_->GenTypeGroup->setTitle(L("Light/Config/LightCorr/GenType"));
    for (int32_t n = 1; n <= TrVz2Corr::MaxGenType; ++n)
        genTypes_->button(n)->setText(LngText(QStringLiteral("Light/Config/LightCorr/Gen%1").arg(n)));
    ui_->GenValueLeftLabel->setText(L("Light/Config/LightCorr/GenDeltaValue"));
    ui_->GenCalcButton->setToolTip(L("Light/Config/LightCorr/GenCalcBtnHint"));
    ui_->GenRefValueLabel->setText(L("Light/Config/LightCorr/GenRefValue"));
    ui_->GenMeasValueLabel->setText(L("Light/Config/LightCorr/GenMeasValue"));
    ui_->GenMeasValueBtn->setToolTip(L("Light/Config/LightCorr/GenCalcWarningHint"));
    ui_->OKButton->setText(L("Buttons/OK"));
    ui_->CancelButton->setText(L("Buttons/Cancel"));
}

void TTrVz2CorrGenForm::Connect()
{
    // idClicked comes from clicks only, not from setChecked, which is why FormShow calls
    // GenTypeGroupClick itself.
    connect(genTypes_, &QButtonGroup::idClicked, this, [this] { GenTypeGroupClick(); });
    const std::pair<QLineEdit *, void (TTrVz2CorrGen::*)(const QString &)> edits[] = {
        {ui_->GenValueEdit, &TTrVz2CorrGen::SetValueText},
        {ui_->GenRefValueEdit, &TTrVz2CorrGen::SetRefText},
        {ui_->GenMeasValueEdit, &TTrVz2CorrGen::SetMeasText}};
    for (const auto &[edit, set] : edits)
        connect(edit, &QLineEdit::textChanged, this, [this, set = set](const QString &t) {
            // Update writes the edits with setText, which emits textChanged again; without this
            // guard the model's own text would be fed back to it as typing and Update would call
            // itself.
            if (updating_)
                return;
            (model_.*set)(t);
            Update();
        });
    connect(ui_->GenCalcButton, &QPushButton::clicked, this, [this] { GenCalcButtonClick(); });
    connect(ui_->GenMeasValueBtn, &QPushButton::clicked, this, [this] { GenCalcButtonClick(); });
    connect(ui_->OKButton, &QPushButton::clicked, this, [this] { done(1); });
    connect(ui_->CancelButton, &QPushButton::clicked, this, &QDialog::reject);
}

// Cancel, Escape and closing the window end exec with 0, which becomes 2 here.
int32_t TTrVz2CorrGenForm::ShowModal() { return exec() == 1 ? 1 : 2; }

void TTrVz2CorrGenForm::showEvent(QShowEvent *event)
{
    FormShow();
    QDialog::showEvent(event);
}

void TTrVz2CorrGenForm::FormShow()
{
    model_.Show();
    // A GenType outside 1 to MaxGenType has no button, and the radios then stay as they are; if
    // none is checked, checkedId passes -1 to SelectType.
    if (QAbstractButton *b = genTypes_->button(model_.GenType))
        b->setChecked(true);
    GenTypeGroupClick();
}

void TTrVz2CorrGenForm::GenTypeGroupClick()
{
    model_.SelectType(genTypes_->checkedId());
    ui_->GenValueLabel->setText(L("Light/Config/LightCorr/GenValue"));
    Update();
}

void TTrVz2CorrGenForm::GenCalcButtonClick()
{
    // Has to come before Update, which colours the two input edits only once the model's Measured
    // flag is set.
    model_.SwitchToMeasured();
    ui_->GenCalcButton->setEnabled(false);
    ui_->GenCalcButton->setVisible(false);
    // The value row moves below the two input rows and only shows the result from now on.
    ui_->GenRowsLayout->removeWidget(ui_->GenValueRow);
    // addWidget appends at the end of the layout, so taking the row out and adding it again moves
    // it to the bottom.
    ui_->GenRowsLayout->addWidget(ui_->GenValueRow);
    ui_->GenValueEdit->setReadOnly(true);
    QPalette pal = ui_->GenValueEdit->palette();
    pal.setColor(QPalette::Base, ui_->GenPanel->palette().color(QPalette::Window));
    ui_->GenValueEdit->setPalette(pal);
    ui_->GenValueEdit->setFocusPolicy(Qt::NoFocus);
    ui_->GenRefValueRow->setVisible(true);
    ui_->GenMeasValueRow->setVisible(true);
    ui_->GenMeasValueBtn->setVisible(true);
    Update();
    ui_->GenRefValueEdit->setFocus();
    ui_->GenRefValueEdit->selectAll();
}

void TTrVz2CorrGenForm::Update()
{
    updating_ = true;
    SetEditTextIfDiffers(ui_->GenValueEdit, model_.ValueText);
    SetEditTextIfDiffers(ui_->GenRefValueEdit, model_.RefText);
    SetEditTextIfDiffers(ui_->GenMeasValueEdit, model_.MeasText);
    updating_ = false;
    if (model_.Measured) {
        MarkEdit(ui_->GenRefValueEdit, model_.RefValid);
        MarkEdit(ui_->GenMeasValueEdit, model_.MeasValid);
    }
    ui_->GenPanel->setVisible(model_.ValueRowsShown());
    ui_->OKButton->setEnabled(model_.OkEnabled());
}
