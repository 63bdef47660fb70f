/*
 * Shows one window class for several kinds of transmitter and registers the openers of the sensor
 * windows. The constructor fills in texts and connections from TTxSetupModel, the handlers write
 * edits to the model and call Changed(), and updateWidgets shows or hides controls by what the
 * model lists. Settings leave the window through WriteSettings, which applies the model.
 * InstallSensorWindows and RemoveSensorWindows work on the same set of form names and have to be
 * kept in step.
 */
#include "devices/sensors/ui/TxSetupForm.h"

#include "base/LanguageTexts.h"
#include "devices/sensors/ui/TAnalogSetupForm.h"
#include "devices/sensors/ui/TCntSetupForm.h"
#include "devconfig/DeviceWindows.h"
#include "model/Element.h"
#include "ui_TxSetupForm.h"

#include <QButtonGroup>
#include <QPixmap>
#include <QPointer>

namespace {
// Both installing and removing walk this list, so a kind left out of it gets no opener from here.
constexpr TTxSetupKind kKinds[] = {TTxSetupKind::Single, TTxSetupKind::Tk4x8, TTxSetupKind::UDavenRF,
                                   TTxSetupKind::TKBD,   TTxSetupKind::TqM,   TTxSetupKind::UniSens,
                                   TTxSetupKind::TR2Acc};
// The channel name edits the form has, with their labels.
constexpr const char *kEdits[] = {"LabelAEdit", "LabelBEdit", "LabelCEdit", "LabelDEdit"};

// The label's name follows from the edit's: "LabelAEdit" gives "LabelALabel". The form must keep
// this naming, since the widgets found by it are used without a null check.
QString LabelOf(const QString &editName)
{
    return QString(editName).replace(QStringLiteral("Edit"), QStringLiteral("Label"));
}
} // namespace

// Connects only the edits the model lists for this kind. The model must exist before this body
// runs, as the form name, caption, picture and edits all come from it.
TTxSetupForm::TTxSetupForm(TTxSetupKind kind, TZRF8Element *Prvek, QWidget *parent)
    : TDeviceDialog(parent), ui_(std::make_unique<Ui::TTxSetupForm>()),
      model_(std::make_unique<TTxSetupModel>(kind, Prvek))
{
    ui_->setupUi(this);
    GuardElement(Prvek);
    TTxSetupModel &m = *model_;
    // The kind's own form name: its place and size are kept apart from the other kinds'.
    setObjectName(m.FormName());
    setWindowTitle(m.Caption());
    const pugi::xml_document *doc = Prvek ? Prvek->lngSoubor : nullptr;
    ui_->ElementLabel->setText(LngText(doc, QStringLiteral("Config/Label")));
    // The picture is scaled to 100 pixels high with its proportions kept; a kind without a picture
    // has the image label hidden.
    if (!m.Picture().isEmpty())
        ui_->Image1->setPixmap(QPixmap(m.Picture()).scaledToHeight(100, Qt::SmoothTransformation));
    ui_->Image1->setVisible(!m.Picture().isEmpty());
    connect(ui_->LabelEdit0, &QLineEdit::textEdited, this, [this](const QString &s) {
        model_->SetDeviceName(s);
        Changed();
    });
    for (const TTxSetupModel::TNameEdit &ed : m.Edits) {
        findChild<QLabel *>(LabelOf(ed.EditName))->setText(ed.Caption);
        // The object index is copied into the handler because ed refers to the loop's current
        // element, while the handler runs much later.
        connect(findChild<QLineEdit *>(ed.EditName), &QLineEdit::textEdited, this,
                [this, index = ed.ObjIndex](const QString &s) {
                    model_->SetEditText(index, s);
                    Changed();
                });
    }
    ui_->ModeGroup->setTitle(LngText(doc, QStringLiteral("TKEYBOARD/Config/Mode")));
    // The button ids 0 and 1 are the mode numbers handed to SetMode. idClicked comes from clicks
    // only, so setChecked in updateWidgets does not call back into the model.
    auto *modes = new QButtonGroup(ui_->ModeGroup);
    for (int32_t i = 0; i < 2; ++i) {
        QRadioButton *rb = i == 0 ? ui_->ModeGroupItem0 : ui_->ModeGroupItem1;
        rb->setText(LngText(doc, QStringLiteral("TKEYBOARD/Config/Mode%1").arg(i)));
        modes->addButton(rb, i);
    }
    connect(modes, &QButtonGroup::idClicked, this, [this](int id) {
        model_->SetMode(id);
        Changed();
    });
    InitDialog();
}

// Defined here because the header only forward-declares the generated form class that unique_ptr
// has to delete.
TTxSetupForm::~TTxSetupForm() = default;

// Goes through the form's edits and not the model's, so that those this kind lacks are hidden
// together with their labels.
void TTxSetupForm::updateWidgets()
{
    const TTxSetupModel &m = *model_;
    if (ui_->LabelEdit0->text() != m.DeviceName)
        ui_->LabelEdit0->setText(m.DeviceName);
    for (const char *name : kEdits) {
        const QString editName = QLatin1String(name);
        const auto it = std::find_if(m.Edits.begin(), m.Edits.end(),
                                     [&](const TTxSetupModel::TNameEdit &ed) { return ed.EditName == editName; });
        auto *edit = findChild<QLineEdit *>(editName);
        edit->setVisible(it != m.Edits.end());
        findChild<QLabel *>(LabelOf(editName))->setVisible(it != m.Edits.end());
        if (it == m.Edits.end())
            continue;
        // A channel the device does not have: its edit stays empty and disabled.
        edit->setEnabled(it->Present);
        // An equal text is not set again, which keeps the cursor where the user is typing.
        if (edit->text() != it->Text)
            edit->setText(it->Text);
    }
    ui_->ModeGroup->setVisible(m.Kind() == TTxSetupKind::TKBD);
    ui_->ModeGroup->setProperty("tag", m.ModeTag());
    ui_->ModeGroupItem0->setChecked(m.Mode() == 0);
    ui_->ModeGroupItem1->setChecked(m.Mode() == 1);
}

QString TTxSetupForm::WriteSettings(const TWriteProgress &)
{
    model_->Apply();
    return QString();
}

// Returns 1 when accepted and 2 otherwise; blocks while the window is open, so the element must
// stay alive until it returns.
int32_t TTxSetupForm::ShowModal(TTxSetupKind kind, TZRF8Element &Prvek, QWidget *parent)
{
    TTxSetupForm form(kind, &Prvek, parent);
    return form.exec() == QDialog::Accepted ? 1 : 2;
}

// Each opener is registered under its form name. Those of the transmitter kinds ignore the online
// flag, while the counter and analog windows receive it.
void InstallSensorWindows(QWidget *owner)
{
    // The openers can outlive the owner. QPointer becomes null when the widget is destroyed, so a
    // window then opens without a parent instead of with a dangling one.
    QPointer<QWidget> o(owner);
    for (TTxSetupKind kind : kKinds)
        SetSetupWindowOpener(TTxSetupModel::FormName(kind), [kind, o](TZRF8Element &p, bool, int32_t) {
            return TTxSetupForm::ShowModal(kind, p, o.data());
        });
    SetSetupWindowOpener(QStringLiteral("TTCntSetupForm"), [o](TZRF8Element &p, bool online, int32_t) {
        return TTCntSetupForm::ShowModal(p, online, o.data());
    });
    SetSetupWindowOpener(QStringLiteral("TTAnalogSetupForm"), [o](TZRF8Element &p, bool online, int32_t) {
        return TTAnalogSetupForm::ShowModal(p, online, o.data());
    });
}

// Replaces each opener set by InstallSensorWindows with an empty one, under the same names.
void RemoveSensorWindows()
{
    for (TTxSetupKind kind : kKinds)
        SetSetupWindowOpener(TTxSetupModel::FormName(kind), nullptr);
    SetSetupWindowOpener(QStringLiteral("TTCntSetupForm"), nullptr);
    SetSetupWindowOpener(QStringLiteral("TTAnalogSetupForm"), nullptr);
}
