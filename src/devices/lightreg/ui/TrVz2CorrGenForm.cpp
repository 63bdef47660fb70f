#include "devices/lightreg/ui/TrVz2CorrGenForm.h"

#include "base/LanguageTexts.h"
#include "base/ui/ControlHelpers.h"

#include <QApplication>
#include <QButtonGroup>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {
QString L(const char *path) { return LngText(QLatin1String(path)); }

void SetEditTextIfDiffers(QLineEdit *edit, const QString &text)
{
    if (edit->text() != text)
        edit->setText(text);
}

void MarkEdit(QLineEdit *edit, bool ok)
{
    QPalette pal = edit->palette();
    pal.setColor(QPalette::Base, ok ? QApplication::palette(edit).color(QPalette::Base) : EditErrorColor());
    edit->setPalette(pal);
}
} // namespace

TTrVz2CorrGenForm::TTrVz2CorrGenForm(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("TrVz2CorrGenForm"));
    // A small tool window that stays above its owner (Qt centres a dialog on its parent).
    setWindowFlags(Qt::Dialog | Qt::Tool | Qt::WindowStaysOnTopHint);
    setWindowTitle(L("Light/Config/LightCorr/Generater"));

    auto *outer = new QVBoxLayout(this);
    genTypeGroup_ = new QGroupBox(L("Light/Config/LightCorr/GenType"), this);
    genTypeGroup_->setObjectName(QStringLiteral("GenTypeGroup"));
    auto *typeLayout = new QVBoxLayout(genTypeGroup_);
    genTypes_ = new QButtonGroup(this);
    for (int32_t n = 1; n <= TrVz2Corr::MaxGenType; ++n) {
        auto *radio = new QRadioButton(LngText(QStringLiteral("Light/Config/LightCorr/Gen%1").arg(n)), genTypeGroup_);
        radio->setObjectName(QStringLiteral("GenType%1").arg(n));
        genTypes_->addButton(radio, n);
        typeLayout->addWidget(radio);
    }
    outer->addWidget(genTypeGroup_);

    genPanel_ = new QWidget(this);
    genPanel_->setObjectName(QStringLiteral("GenPanel"));
    auto *panelLayout = new QVBoxLayout(genPanel_);
    panelLayout->setContentsMargins(0, 0, 0, 0);
    genValueLabel_ = new QLabel(genPanel_);
    genValueLabel_->setObjectName(QStringLiteral("GenValueLabel"));
    panelLayout->addWidget(genValueLabel_);
    rows_ = new QVBoxLayout();
    panelLayout->addLayout(rows_);

    auto makeRow = [this](const char *name) {
        auto *row = new QWidget(genPanel_);
        row->setObjectName(QLatin1String(name));
        auto *h = new QHBoxLayout(row);
        h->setContentsMargins(0, 0, 0, 0);
        rows_->addWidget(row);
        return row;
    };
    auto addLabel = [](QWidget *row, const char *name, const char *path) {
        auto *label = new QLabel(L(path), row);
        label->setObjectName(QLatin1String(name));
        label->setMinimumWidth(150);
        row->layout()->addWidget(label);
    };
    auto addEdit = [](QWidget *row, const char *name) {
        auto *edit = new QLineEdit(row);
        edit->setObjectName(QLatin1String(name));
        row->layout()->addWidget(edit);
        return edit;
    };

    valueRow_ = makeRow("GenValueRow");
    addLabel(valueRow_, "GenValueLeftLabel", "Light/Config/LightCorr/GenDeltaValue");
    valueEdit_ = addEdit(valueRow_, "GenValueEdit");
    calcButton_ = new QPushButton(QStringLiteral("f()"), valueRow_);
    calcButton_->setObjectName(QStringLiteral("GenCalcButton"));
    calcButton_->setToolTip(L("Light/Config/LightCorr/GenCalcBtnHint"));
    valueRow_->layout()->addWidget(calcButton_);

    refRow_ = makeRow("GenRefValueRow");
    addLabel(refRow_, "GenRefValueLabel", "Light/Config/LightCorr/GenRefValue");
    refEdit_ = addEdit(refRow_, "GenRefValueEdit");
    // The reference edit lines up with the two edits that have a button after them.
    static_cast<QHBoxLayout *>(refRow_->layout())
        ->addSpacing(calcButton_->sizeHint().width() + refRow_->layout()->spacing());

    measRow_ = makeRow("GenMeasValueRow");
    addLabel(measRow_, "GenMeasValueLabel", "Light/Config/LightCorr/GenMeasValue");
    measEdit_ = addEdit(measRow_, "GenMeasValueEdit");
    measButton_ = new QPushButton(QStringLiteral("!"), measRow_);
    measButton_->setObjectName(QStringLiteral("GenMeasValueBtn"));
    measButton_->setToolTip(L("Light/Config/LightCorr/GenCalcWarningHint"));
    measButton_->setEnabled(false);
    measButton_->setVisible(false);
    measRow_->layout()->addWidget(measButton_);
    refRow_->setVisible(false);
    measRow_->setVisible(false);
    outer->addWidget(genPanel_);

    auto *buttons = new QHBoxLayout();
    buttons->addStretch();
    okButton_ = new QPushButton(L("Buttons/OK"), this);
    okButton_->setObjectName(QStringLiteral("OKButton"));
    okButton_->setDefault(true);
    auto *cancel = new QPushButton(L("Buttons/Cancel"), this);
    cancel->setObjectName(QStringLiteral("CancelButton"));
    buttons->addWidget(okButton_);
    buttons->addWidget(cancel);
    outer->addLayout(buttons);
    outer->setSizeConstraint(QLayout::SetFixedSize);

    connect(genTypes_, &QButtonGroup::idClicked, this, [this] { GenTypeGroupClick(); });
    connect(valueEdit_, &QLineEdit::textChanged, this, [this](const QString &t) {
        if (updating_)
            return;
        model_.SetValueText(t);
        Update();
    });
    connect(refEdit_, &QLineEdit::textChanged, this, [this](const QString &t) {
        if (updating_)
            return;
        model_.SetRefText(t);
        Update();
    });
    connect(measEdit_, &QLineEdit::textChanged, this, [this](const QString &t) {
        if (updating_)
            return;
        model_.SetMeasText(t);
        Update();
    });
    connect(calcButton_, &QPushButton::clicked, this, [this] { GenCalcButtonClick(); });
    connect(measButton_, &QPushButton::clicked, this, [this] { GenCalcButtonClick(); });
    connect(okButton_, &QPushButton::clicked, this, [this] { done(1); });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

int32_t TTrVz2CorrGenForm::ShowModal() { return exec() == 1 ? 1 : 2; }

void TTrVz2CorrGenForm::showEvent(QShowEvent *event)
{
    FormShow();
    QDialog::showEvent(event);
}

void TTrVz2CorrGenForm::FormShow()
{
    model_.Show();
    if (QAbstractButton *b = genTypes_->button(model_.GenType))
        b->setChecked(true);
    GenTypeGroupClick();
}

void TTrVz2CorrGenForm::GenTypeGroupClick()
{
    model_.SelectType(genTypes_->checkedId());
    genValueLabel_->setText(L("Light/Config/LightCorr/GenValue"));
    Update();
}

void TTrVz2CorrGenForm::GenCalcButtonClick()
{
    model_.SwitchToMeasured();
    calcButton_->setEnabled(false);
    calcButton_->setVisible(false);
    // The value row moves below the two input rows and only shows the result from now on.
    rows_->removeWidget(valueRow_);
    rows_->addWidget(valueRow_);
    valueEdit_->setReadOnly(true);
    QPalette pal = valueEdit_->palette();
    pal.setColor(QPalette::Base, genPanel_->palette().color(QPalette::Window));
    valueEdit_->setPalette(pal);
    valueEdit_->setFocusPolicy(Qt::NoFocus);
    refRow_->setVisible(true);
    measRow_->setVisible(true);
    measButton_->setVisible(true);
    Update();
    refEdit_->setFocus();
    refEdit_->selectAll();
}

void TTrVz2CorrGenForm::Update()
{
    updating_ = true;
    SetEditTextIfDiffers(valueEdit_, model_.ValueText);
    SetEditTextIfDiffers(refEdit_, model_.RefText);
    SetEditTextIfDiffers(measEdit_, model_.MeasText);
    updating_ = false;
    if (model_.Measured) {
        MarkEdit(refEdit_, model_.RefValid);
        MarkEdit(measEdit_, model_.MeasValid);
    }
    genPanel_->setVisible(model_.ValueRowsShown());
    okButton_->setEnabled(model_.OkEnabled());
}
