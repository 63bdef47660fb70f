/*
 * Draws the window-free panel model as Qt widgets, one widget per control index, made hidden in
 * the constructor and filled by a single routine, Refresh. A widget signal hands the user's action
 * to the model and then calls Refresh, so the screen ends up with what the model decided, not with
 * what was clicked. The setters take the same path, model first and Refresh second. Show also
 * listens to the model's change event, and refreshing_ keeps such a report from starting a second
 * pass inside a running one.
 */
#include "model/ui/UniSensGrafika.h"

#include "base/EventChain.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPixmap>
#include <QRadioButton>
#include <QSignalBlocker>
#include <algorithm>
#include <functional>

namespace {

// The panel's frame; a double click toggles the links-debugging caption.
class TSensGroup final : public QGroupBox {
public:
    using QGroupBox::QGroupBox;
    std::function<void()> onDoubleClick;

protected:
    void mouseDoubleClickEvent(QMouseEvent *event) override
    {
        if (onDoubleClick)
            onDoubleClick();
        QGroupBox::mouseDoubleClickEvent(event);
    }
};

enum class TKind { Label, Image, Box, Radio, Combo, Edit };

// The constructor picks the widget class by this answer and Refresh casts by it, so both must get
// the same one. A control not listed here becomes a combo box.
TKind KindOf(TSensCtl c)
{
    switch (c) {
    case scSensLabel:
    case scUni1Label:
    case scUni2Label:
    case scCodeLabel:
    case scAVValUnit:
        return TKind::Label;
    case scSensImg:
        return TKind::Image;
    case scOn1:
    case scOff1:
    case scOn2:
    case scOff2:
    case scOff12:
    case scOn12:
        return TKind::Box;
    case scCodeRadio0:
    case scCodeRadio1:
    case scCodeRadio2:
    case scCodeRadio3:
    case scP0Ch1:
    case scP0Ch2:
    case scP0State:
        return TKind::Radio;
    case scCodeEdit:
    case scAVValEdit:
        return TKind::Edit;
    default:
        return TKind::Combo;
    }
}

} // namespace

TUniSensGrafika::TUniSensGrafika(QWidget *PPanel, TZRF8Object *ASensObj, TZRF8TxRec *ATxRec) : host_(PPanel)
{
    // Without a host the client area is taken as 370 by 150, which makes the frame 350 by 146 at
    // (10, 2).
    const QRect client = PPanel ? PPanel->contentsRect() : QRect(0, 0, 370, 150);
    model_ = std::make_unique<TSensPanelModel>(ASensObj, ATxRec, client.width(), client.height());
    auto *group = new TSensGroup(PPanel);
    group_ = group;
    group->setObjectName(QStringLiteral("SensGroup"));
    group->setGeometry(client.left() + 10, client.top() + 2, client.width() - 20, client.height() - 4);
    group->onDoubleClick = [this] { model_->ToggleDebugCaption(); };
    for (int i = 0; i < scCtlCount; ++i) {
        const auto ctl = TSensCtl(i);
        QWidget *w = nullptr;
        switch (KindOf(ctl)) {
        case TKind::Label:
        case TKind::Image:
            w = new QLabel(group);
            break;
        case TKind::Box: {
            auto *box = new QCheckBox(group);
            QObject::connect(box, &QCheckBox::clicked, box, [this, ctl](bool on) {
                model_->Tick(ctl, on);
                Refresh();
            });
            w = box;
            break;
        }
        case TKind::Radio: {
            auto *radio = new QRadioButton(group);
            // The model decides which choices are ticked; the buttons of one box are not one group.
            radio->setAutoExclusive(false);
            // The click's own state is dropped: with auto-exclusion off, clicking a ticked button
            // unticks it, yet the model must hear a choice. Refresh then sets the tick the model
            // holds.
            QObject::connect(radio, &QRadioButton::clicked, radio, [this, ctl](bool) {
                model_->Tick(ctl, true);
                Refresh();
            });
            w = radio;
            break;
        }
        case TKind::Combo: {
            auto *combo = new QComboBox(group);
            QObject::connect(combo, &QComboBox::activated, combo, [this, ctl](int index) {
                model_->Select(ctl, index);
                Refresh();
            });
            w = combo;
            break;
        }
        case TKind::Edit: {
            auto *edit = new QLineEdit(group);
            QObject::connect(edit, &QLineEdit::textEdited, edit, [this, ctl](const QString &text) {
                model_->Type(ctl, text);
                Refresh();
            });
            // Comes on Enter or loss of focus, after the keystrokes have gone through Type one by
            // one.
            QObject::connect(edit, &QLineEdit::editingFinished, edit, [this, ctl] {
                model_->EditDone(ctl);
                Refresh();
            });
            w = edit;
            break;
        }
        }
        w->setObjectName(QLatin1String(SensCtlName(ctl)));
        w->hide();
        ctls_[size_t(i)] = w;
    }
    auto *name = static_cast<QLabel *>(ctls_[scSensLabel]);
    QFont f = name->font();
    f.setPointSize(12);
    f.setBold(true);
    name->setFont(f);
    for (TSensCtl l : {scUni1Label, scUni2Label, scCodeLabel})
        static_cast<QLabel *>(ctls_[size_t(l)])->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    static_cast<QLabel *>(ctls_[scSensImg])->setScaledContents(true);
    group->hide();
    model_->GroupHandle = group;
    model_->PanelHandle = this;
}

TUniSensGrafika::~TUniSensGrafika()
{
    // The model goes first: the element no longer finds a panel whose controls are going.
    model_.reset();
    // The pointer is already null when the host was destroyed first and took the frame with it as
    // its child; the delete then does nothing.
    delete group_.data();
}

int32_t TUniSensGrafika::SetSensType(uint32_t aSensType, const QString &aLngPath)
{
    const int32_t r = model_->SetSensType(aSensType, aLngPath);
    Refresh();
    return r;
}

int32_t TUniSensGrafika::LoadPicture(const QString &aFileName, int32_t aAspect100)
{
    const QString path = TSensPanelModel::PicturePath(aFileName);
    QPixmap picture;
    // A file that is there but that Qt cannot decode counts as missing too.
    const bool exists = !path.isEmpty() && QFileInfo(path).isFile() && picture.load(path);
    const int32_t r = model_->LoadPicture(aFileName, aAspect100, exists);
    if (exists)
        static_cast<QLabel *>(ctls_[scSensImg])->setPixmap(picture);
    Refresh();
    return r;
}

int32_t TUniSensGrafika::Show()
{
    // From here on every change report refreshes the controls, as long as they stand.
    if (group_) {
        StopListening(model_->OnChanged, group_.data()); // shown again: one listener is enough
        ListenEvent(model_->OnChanged, group_.data(), [this] {
            if (!refreshing_)
                Refresh();
        });
    }
    // The frame is shown last, once the model and the controls are up to date.
    const int32_t r = model_->Show();
    Refresh();
    if (group_)
        group_->show();
    return r;
}

void TUniSensGrafika::Refresh()
{
    // The control pointers are plain ones and die with the frame, so nothing below may run once it
    // is gone.
    if (!group_ || refreshing_)
        return;
    refreshing_ = true;
    const TSensPanelModel &m = *model_;
    if (host_) {
        // The host is only ever enlarged: one of 300 by 200 with a model asking for 370 by 150
        // ends at 370 by 200.
        host_->setMinimumSize(std::max(host_->minimumWidth(), m.HostWidth()), m.HostHeight());
        if (host_->width() < m.HostWidth() || host_->height() < m.HostHeight())
            host_->resize(std::max(host_->width(), m.HostWidth()), std::max(host_->height(), m.HostHeight()));
    }
    group_->resize(m.GroupWidth(), m.GroupHeight());
    group_->setTitle(m.GroupCaption());
    for (int i = 0; i < scCtlCount; ++i) {
        const auto ctl = TSensCtl(i);
        const TSensCtlState &s = m.Ctl(ctl);
        QWidget *w = ctls_[size_t(i)];
        // Holds for this turn of the loop. Hiding or disabling a line edit that has the focus
        // could otherwise send editingFinished to the model in the middle of the pass.
        const QSignalBlocker block(w);
        switch (KindOf(ctl)) {
        case TKind::Label:
            static_cast<QLabel *>(w)->setText(s.Caption);
            break;
        // Setting a text here would drop the pixmap that LoadPicture put in the label.
        case TKind::Image:
            break;
        case TKind::Box:
            static_cast<QCheckBox *>(w)->setText(s.Caption);
            static_cast<QCheckBox *>(w)->setChecked(s.Checked);
            break;
        case TKind::Radio:
            static_cast<QRadioButton *>(w)->setText(s.Caption);
            static_cast<QRadioButton *>(w)->setChecked(s.Checked);
            break;
        case TKind::Combo: {
            auto *combo = static_cast<QComboBox *>(w);
            // The list is rebuilt only when it changed. The count is compared as well because the
            // stored revisions start at 0, which a first list could also carry.
            if (revisions_[size_t(i)] != s.ItemsRevision || combo->count() != int(s.Items.size())) {
                combo->clear();
                QStringList texts;
                texts.reserve(int(s.Items.size()));
                for (const auto &item : s.Items)
                    texts << item.first;
                combo->addItems(texts);
                revisions_[size_t(i)] = s.ItemsRevision;
            }
            combo->setCurrentIndex(s.Selected);
            break;
        }
        case TKind::Edit: {
            auto *edit = static_cast<QLineEdit *>(w);
            if (s.MaxLength > 0)
                edit->setMaxLength(s.MaxLength);
            // Runs after each keystroke: setting an equal text again would throw the cursor to the
            // end and clear the undo history.
            if (edit->text() != s.Caption)
                edit->setText(s.Caption);
            break;
        }
        }
        w->setToolTip(s.Hint);
        w->setEnabled(s.Enabled);
        const int h = ctl == scSensImg ? s.H : w->sizeHint().height();
        int width = s.W;
        // The hint is read after the caption is set, so it fits the new text. With a hint of 260,
        // a width of 0 becomes 260 and the name label grows from 200 to 260, while another control
        // set to 200 keeps 200.
        if (width <= 0 || ctl == scSensLabel)
            width = std::max(width, w->sizeHint().width());
        w->setGeometry(s.X, s.Y, width, h);
        w->setVisible(s.Visible);
    }
    refreshing_ = false;
}
