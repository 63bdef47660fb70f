#include "devices/sensors/ui/TxSetupForm.h"

#include "base/LanguageTexts.h"
#include "devconfig/DeviceWindows.h"
#include "model/Element.h"

#include <QButtonGroup>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {
constexpr TTxSetupKind kKinds[] = {TTxSetupKind::Single, TTxSetupKind::Tk4x8, TTxSetupKind::UDavenRF,
                                   TTxSetupKind::TKBD,   TTxSetupKind::TqM,   TTxSetupKind::UniSens,
                                   TTxSetupKind::TR2Acc};
} // namespace

TTxSetupForm::TTxSetupForm(TTxSetupKind kind, TZRF8Element *Prvek, QWidget *parent)
    : QDialog(parent), model_(std::make_unique<TTxSetupModel>(kind, Prvek))
{
    TTxSetupModel &m = *model_;
    setObjectName(m.FormName());
    setWindowTitle(m.Caption());
    const pugi::xml_document *doc = Prvek ? Prvek->lngSoubor : nullptr;
    auto *top = new QHBoxLayout;
    auto *image = new QLabel(this);
    image->setObjectName(QStringLiteral("Image1"));
    if (!m.Picture().isEmpty())
        image->setPixmap(QPixmap(m.Picture()).scaledToHeight(100, Qt::SmoothTransformation));
    image->setVisible(!m.Picture().isEmpty());
    top->addWidget(image, 0, Qt::AlignTop);

    auto *form = new QFormLayout;
    auto *elementLabel = new QLabel(LngText(doc, QStringLiteral("Config/Label")), this);
    elementLabel->setObjectName(QStringLiteral("ElementLabel"));
    auto *name = new QLineEdit(m.DeviceName, this);
    name->setObjectName(QStringLiteral("LabelEdit0"));
    name->setMaxLength(32);
    name->setMinimumWidth(220);
    form->addRow(elementLabel, name);
    connect(name, &QLineEdit::textEdited, this, [this](const QString &s) { model_->SetDeviceName(s); });
    for (const TTxSetupModel::TNameEdit &ed : m.Edits) {
        auto *edit = new QLineEdit(ed.Text, this);
        edit->setObjectName(ed.EditName);
        edit->setMaxLength(32);
        edit->setEnabled(ed.Present);
        form->addRow(ed.Caption, edit);
        connect(edit, &QLineEdit::textEdited, this,
                [this, index = ed.ObjIndex](const QString &s) { model_->SetEditText(index, s); });
    }
    top->addLayout(form, 1);

    auto *lay = new QVBoxLayout(this);
    lay->addLayout(top);
    if (kind == TTxSetupKind::TKBD) {
        auto *group = new QGroupBox(LngText(doc, QStringLiteral("TKEYBOARD/Config/Mode")), this);
        group->setObjectName(QStringLiteral("ModeGroup"));
        auto *gl = new QVBoxLayout(group);
        auto *buttons = new QButtonGroup(group);
        for (int32_t i = 0; i < 2; ++i) {
            auto *rb = new QRadioButton(LngText(doc, QStringLiteral("TKEYBOARD/Config/Mode%1").arg(i)), group);
            rb->setObjectName(QStringLiteral("ModeGroupItem%1").arg(i));
            rb->setChecked(m.Mode() == i);
            buttons->addButton(rb, i);
            gl->addWidget(rb);
        }
        group->setProperty("tag", 0);
        connect(buttons, &QButtonGroup::idClicked, this, [this, group](int id) {
            model_->SetMode(id);
            group->setProperty("tag", 1);
        });
        lay->addWidget(group);
    }
    auto *btns = new QHBoxLayout;
    btns->addStretch(1);
    auto *ok = new QPushButton(LngText(doc, QStringLiteral("Buttons/OK")), this);
    ok->setObjectName(QStringLiteral("OKButton"));
    ok->setDefault(true);
    auto *cancel = new QPushButton(LngText(doc, QStringLiteral("Buttons/Cancel")), this);
    cancel->setObjectName(QStringLiteral("CancelButton"));
    btns->addWidget(ok);
    btns->addWidget(cancel);
    lay->addLayout(btns);
    connect(ok, &QPushButton::clicked, this, [this] {
        model_->Apply();
        accept();
    });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    // The names typed while the window was being filled are not the user's.
    m.ChangeLabels = false;
}

int32_t TTxSetupForm::ShowModal(TTxSetupKind kind, TZRF8Element &Prvek, QWidget *parent)
{
    TTxSetupForm form(kind, &Prvek, parent);
    return form.exec() == QDialog::Accepted ? 1 : 2;
}

void InstallSensorWindows(QWidget *owner)
{
    QPointer<QWidget> o(owner);
    for (TTxSetupKind kind : kKinds)
        SetSetupWindowOpener(TTxSetupModel::FormName(kind), [kind, o](TZRF8Element &p, bool, int32_t) {
            return TTxSetupForm::ShowModal(kind, p, o.data());
        });
}

void RemoveSensorWindows()
{
    for (TTxSetupKind kind : kKinds)
        SetSetupWindowOpener(TTxSetupModel::FormName(kind), nullptr);
}
