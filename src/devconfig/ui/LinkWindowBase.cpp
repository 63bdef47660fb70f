/*
 * Builds and refreshes the controls the link windows have in common and carries out their OK. A
 * window's choices, pictures and flags are drawn from its model: clicks and typed values go out
 * through callbacks and signals, and the window then shows the result again. Action pictures are
 * moved by a repeating timer rather than by a layout, so the redraw is written to be repeated and
 * changes pixmaps and hints only on a difference. A sender's panel reports through a handler
 * stored in the sender element, which has to be cleared before the panel goes.
 */
#include "devconfig/ui/LinkWindowBase.h"

#include "base/TypedNote.h"

#include "base/LanguageTexts.h"
#include "base/ui/PictureList.h"
#include "model/LinkRecord.h"
#include "model/Object.h"
#include "model/ui/SensPanel.h"
#include "model/ui/SenderPanels.h"

#include <QAbstractButton>
#include <QBoxLayout>
#include <QCheckBox>
#include <QGridLayout>
#include <QPushButton>
#include <QCursor>
#include <QDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QButtonGroup>
#include <QRadioButton>
#include <QTimer>
#include <QToolTip>

const TPictureList &ActionPictureList()
{
    // The place in this list is the picture's number, and a kind's grey form stands 8 further on:
    // percent is 3 and percent-grey is 11. Inserting a name would shift every number after it.
    static const QStringList names = {
        QStringLiteral("one"),         QStringLiteral("two"),        QStringLiteral("three"),
        QStringLiteral("percent"),     QStringLiteral("analog"),     QStringLiteral("kind5"),
        QStringLiteral("kind6"),       QStringLiteral("kind7"),      QStringLiteral("one-grey"),
        QStringLiteral("two-grey"),    QStringLiteral("three-grey"), QStringLiteral("percent-grey"),
        QStringLiteral("analog-grey"), QStringLiteral("kind5-grey"), QStringLiteral("kind6-grey"),
        QStringLiteral("kind7-grey")};
    static const TPictureList list(PictureListFolder(QStringLiteral("Action")), names, QSize(13, 13));
    return list;
}

TActionImages::TActionImages(QGroupBox *ActGroup, int32_t legendMask)
    : group_(ActGroup), model_(legendMask), images_(TActionImagesModel::MaxItems),
      legend_(TActionImagesModel::LegendCount), legendTags_(TActionImagesModel::LegendCount, -1)
{
    // Kinds 5 to 7 get an empty hint, so that SetAction can index hints_ with each kind from 0 to
    // 7.
    for (int32_t k = 0; k < 8; ++k)
        hints_.push_back(k < 5 ? LngText(TActionImagesModel::HintPath(k)) : QString());
}

TActionImages::~TActionImages()
{
    // The labels are children of the group. If the group went first, Qt has already deleted them
    // and the QPointers read null, which delete accepts; otherwise they are removed from the
    // living group here.
    for (auto &p : images_)
        delete p.data();
    for (auto &p : legend_)
        delete p.data();
}

QLabel *TActionImages::Picture(int32_t item) const
{
    return item >= 0 && item < int32_t(images_.size()) ? images_[size_t(item)].data() : nullptr;
}

QLabel *TActionImages::Legend(int32_t i) const
{
    return i >= 0 && i < int32_t(legend_.size()) ? legend_[size_t(i)].data() : nullptr;
}

int32_t TActionImages::SetAction(int32_t item, int32_t kind)
{
    if (item < 0 || item >= TActionImagesModel::MaxItems)
        return -1;
    // The label is made at the item's first use and kept for later calls. It is made before the
    // model has accepted the kind and starts hidden; Update shows it once the model has a tag of 0
    // or more for the item.
    if (!images_[size_t(item)] && group_) {
        auto *pic = new QLabel(group_);
        pic->setObjectName(QStringLiteral("ActionImage%1").arg(item));
        pic->setFixedSize(ActionPictureList().Size());
        pic->setAttribute(Qt::WA_TransparentForMouseEvents, false);
        pic->hide();
        images_[size_t(item)] = pic;
    }
    const int32_t r = model_.SetAction(item, kind);
    if (r >= 0 && images_[size_t(item)] && kind < 8)
        images_[size_t(item)]->setToolTip(hints_[size_t(kind)]);
    return r;
}

int32_t TActionImages::Update(uint32_t inputType, const std::vector<QAbstractButton *> &choices)
{
    if (!group_)
        return 1;
    const QPoint mouse = group_->mapFromGlobal(QCursor::pos());
    // Leading spaces in the choice's text make room for the picture, which lies over the button
    // and not in a layout.
    const QString prefix = group_->font().pointSize() == 8 ? QStringLiteral("      ") : QStringLiteral("    ");
    QString hint;
    for (int32_t i = 0; i < TActionImagesModel::MaxItems; ++i) {
        QLabel *pic = images_[size_t(i)];
        if (!pic)
            continue;
        // Picture i belongs to the i-th button in choices, whatever action position that button
        // has. A picture with no button at its index is hidden.
        if (i >= int32_t(choices.size())) {
            pic->hide();
            continue;
        }
        QAbstractButton *choice = choices[size_t(i)];
        // Update runs again and again, so the prefix is added only where it is missing; without
        // the check the text would grow at every redraw.
        if (!choice->text().startsWith(prefix))
            choice->setText(prefix + choice->text());
        const QPoint at = choice->mapTo(group_.data(), QPoint(0, 0));
        // Centres the picture on the button's height. With a button at y 40 that is 20 high and a
        // picture 13 high, integer division gives 40 + 10 - 6 = 44.
        pic->move(at.x() + 15, at.y() + choice->height() / 2 - pic->height() / 2);
        if (model_.UpdateItem(i, choice->isEnabled())) {
            pic->setPixmap(ActionPictureList().Pixmap(model_.Tag(i)));
            pic->raise();
        }
        // Both the geometry and the mouse point are in the group's coordinates. A disabled choice
        // gives no hint, even with the mouse on its picture.
        if (choice->isEnabled() && pic->geometry().contains(mouse))
            hint = pic->toolTip();
        pic->setVisible(model_.Tag(i) >= 0);
    }
    // Changed only when the mouse has come to another hint. Hiding the tooltip at every redraw
    // would close it before it could be read.
    if (hint != group_->toolTip()) {
        group_->setToolTip(hint);
        if (!hint.isEmpty())
            QToolTip::hideText();
    }
    // The legend is filled from the right edge leftwards, the highest enabled entry first. In a
    // group 300 wide the 13 wide pictures stand at x 280, 265 and 250; an entry that is not
    // enabled leaves no gap.
    int32_t x = group_->width() - 20;
    for (int32_t i = TActionImagesModel::LegendCount - 1; i >= 0; --i) {
        if (model_.LegendEnabled() & (1 << i)) {
            QLabel *leg = legend_[size_t(i)];
            if (!leg) {
                leg = new QLabel(group_);
                leg->setObjectName(QStringLiteral("ActionLegend%1").arg(i));
                leg->setFixedSize(ActionPictureList().Size());
                leg->setToolTip(hints_[size_t(i)]);
                legend_[size_t(i)] = leg;
                // A new label has no pixmap yet. Forgetting the old tag makes the comparison below
                // set one, even when the entry wants the same picture as the label deleted before.
                legendTags_[size_t(i)] = -1;
            }
            leg->move(x, 5);
            x -= leg->width() + 2;
            const int32_t wanted = TActionImagesModel::LegendEntry(i, inputType);
            if (wanted != legendTags_[size_t(i)]) {
                legendTags_[size_t(i)] = wanted;
                leg->setPixmap(ActionPictureList().Pixmap(wanted));
            }
            leg->show();
        } else if (legend_[size_t(i)]) {
            delete legend_[size_t(i)].data();
            legend_[size_t(i)] = nullptr;
        }
    }
    return 1;
}

int32_t TSenderPanelHost::Build(TZRF8Object *SensObj, TZRF8TxRec *TxRec, QWidget *host, TSensOnChange onChange)
{
    // A panel left from an earlier Build goes first, together with its handler. sender_ is then
    // set before the new panel is built, so Free also cleans up after a build that fails.
    Free();
    if (!SensObj || !SensObj->Parent)
        return -1;
    sender_ = SensObj->Parent;
    // What the panel did with a threshold typed into it goes to the window's hint line.
    const QPointer<QWidget> place(host);
    sender_->SensOnChange = [inner = std::move(onChange), place](void *s, int32_t type, int32_t btns,
                                                                 TSensPanelBase *panel) {
        if (inner)
            inner(s, type, btns, panel);
        // The host is looked at only after inner has run, since inner may have closed the window;
        // place is null once the host is deleted. A report without a panel passes an empty note.
        if (auto *window = place ? qobject_cast<TDeviceDialog *>(place->window()) : nullptr)
            window->SetSenderNote(panel ? panel->TypedNote() : QString());
    };
    return GenerujSnimacPanel(*sender_, host, SensObj, TxRec, 0);
}

void TSenderPanelHost::Free()
{
    if (!sender_)
        return;
    TZRF8Element *s = sender_;
    // Cleared before the panel is freed, so that a second Free, from the window's finished signal
    // or the destructor, returns at once. The handler goes next, so that the panel cannot report
    // to the window while it is taken down.
    sender_ = nullptr;
    s->SensOnChange = nullptr;
    UvolniSnimacPanel(*s);
}

TLinkTimeEdits::TLinkTimeEdits(QObject *parent) : QObject(parent), timer_(new QTimer(this))
{
    timer_->setObjectName(QStringLiteral("Timer1"));
    timer_->setSingleShot(true);
    timer_->setInterval(3000);
    connect(timer_, &QTimer::timeout, this, [this] { ValidateTimes(); });
}

// The edit, the time and the caption are kept as plain pointers and must stay alive as long as
// this object validates or shows times. Either spin button may be null.
void TLinkTimeEdits::Add(QLineEdit *edit, TLinkTime *time, QAbstractButton *up, QAbstractButton *down, QLabel *caption)
{
    entries_.push_back({edit, time, caption});
    // textEdited comes from the user's typing and not from setText, so ShowTimes does not start
    // the timer.
    connect(edit, &QLineEdit::textEdited, timer_, qOverload<>(&QTimer::start));
    connect(edit, &QLineEdit::editingFinished, this, [this] {
        timer_->stop();
        ValidateTimes();
    });
    auto step = [this, time](bool upwards) {
        // A running timer means typed text that is not stored yet. It is taken first, so the step
        // starts from it: with 5 stored and 12 typed, a step up goes from 12. Text that does not
        // parse cancels the step.
        if (timer_->isActive()) {
            timer_->stop();
            if (!ValidateTimes())
                return;
        }
        if (upwards)
            time->StepUp();
        else
            time->StepDown();
        ShowTimes();
        emit changed();
    };
    if (up)
        connect(up, &QAbstractButton::clicked, this, [step] { step(true); });
    if (down)
        connect(down, &QAbstractButton::clicked, this, [step] { step(false); });
}

void TLinkTimeEdits::ShowTimes()
{
    // An edit that already shows its value is left alone (no relayout, the cursor stays).
    for (const TEntry &e : entries_)
        if (const QString t = e.time->Text(); e.edit->text() != t)
            e.edit->setText(t);
}

bool TLinkTimeEdits::ValidateTimes()
{
    QLineEdit *bad = nullptr;
    QStringList notes;
    // A bad edit does not end the loop: the others are still parsed, and the first bad one gets
    // the focus.
    for (const TEntry &e : entries_) {
        double units = 0;
        const QString typed = e.edit->text();
        if (!e.time->Parse(typed, &units)) {
            if (!bad)
                bad = e.edit;
            continue;
        }
        const QString field = e.caption ? e.caption->text() : QString();
        // Text() is read after Parse and so gives the value that was set, while typed and units
        // hold what was entered. An edit without a caption is passed on with an empty field name.
        if (const QString note = TypedRangeNote(field, typed, units, 0, e.time->Max(), e.time->Text()); !note.isEmpty())
            notes << note;
    }
    if (bad) {
        bad->selectAll();
        bad->setFocus();
        return false;
    }
    ShowTimes();
    // Sent with an empty text too, so that a note from an earlier validation is replaced once the
    // times are taken as typed.
    emit noted(notes.join(QLatin1Char('\n')));
    emit changed();
    return true;
}

// The group is returned without a parent, so the caller has to place it. Build must run before
// Show, which uses the box pointers unchecked.
QGroupBox *TLinkFlagBoxes::Build(const pugi::xml_document *doc, QObject *context, TClicked clicked)
{
    auto *group = new QGroupBox(LngText(doc, QStringLiteral("Control/SensSettings/Title")));
    group->setObjectName(QStringLiteral("SensSetupBox"));
    auto *grid = new QGridLayout(group);
    const struct {
        QCheckBox **box;
        const char *name, *path;
        bool TLinkRecordEdit::*flag;
        int row, col;
    } boxes[] = {{&enable_, "EnableBox", "Control/SensSettings/Enabled", &TLinkRecordEdit::Enabled, 0, 0},
                 {&lock_, "LockBox", "Control/SensSettings/Locked", &TLinkRecordEdit::Locked, 0, 1},
                 {&security_, "SecurityBox", "Control/SensSettings/Security", &TLinkRecordEdit::Security, 1, 0},
                 {&ack_, "ACKBox", "Control/SensSettings/ACK", &TLinkRecordEdit::Ack, 1, 1}};
    for (const auto &b : boxes) {
        *b.box = new QCheckBox(LngText(doc, QLatin1String(b.path)), group);
        (*b.box)->setObjectName(QLatin1String(b.name));
        grid->addWidget(*b.box, b.row, b.col);
        // clicked comes only from the user and not from setChecked, so Show does not come back as
        // a change of the record. The flag travels as a pointer to member, which lets one handler
        // serve all four boxes.
        QObject::connect(*b.box, &QCheckBox::clicked, context,
                         [clicked, flag = b.flag](bool on) { clicked(flag, on); });
    }
    return group;
}

void TLinkFlagBoxes::Show(const TLinkRecordEdit &flags, const TFlagBoxState &security, const TFlagBoxState &ack)
{
    enable_->setChecked(flags.Enabled);
    lock_->setChecked(flags.Locked);
    security_->setChecked(flags.Security);
    ack_->setChecked(flags.Ack);
    // A stored flag the sender cannot set anew stays, shown checked and disabled.
    security_->setVisible(security.Visible);
    security_->setEnabled(security.Enabled);
    ack_->setVisible(ack.Visible);
    ack_->setEnabled(ack.Enabled);
}

void AddLinkButtonRow(QBoxLayout *layout)
{
    // The widgets are made without a parent and get one from the layout when it belongs to a
    // widget. The hint alone has a stretch, so it takes the spare width and the buttons stay at
    // the right.
    auto *row = new QHBoxLayout;
    auto *hint = new QLabel;
    hint->setObjectName(QStringLiteral("HintLabel"));
    hint->setWordWrap(true);
    row->addWidget(hint, 1);
    for (const char *name : {"OKButton", "CancelButton"}) {
        auto *b = new QPushButton;
        b->setObjectName(QLatin1String(name));
        row->addWidget(b);
    }
    layout->addLayout(row);
}

void ChainTabOrder(const std::vector<QWidget *> &blocks)
{
    // The whole order is collected before the first setTabOrder, because that call alters the
    // chain being walked.
    std::vector<QWidget *> order;
    for (QWidget *block : blocks) {
        if (!block)
            continue;
        // The block and the controls inside it, as the focus chain has them now.
        QWidget *w = block;
        // The focus chain is a ring through the whole window, so the walk ends when it is back at
        // the block. Widgets outside the block are passed over, and so are those that Tab does not
        // reach.
        do {
            if ((w == block || block->isAncestorOf(w)) && (w->focusPolicy() & Qt::TabFocus))
                order.push_back(w);
            w = w->nextInFocusChain();
        } while (w && w != block);
    }
    for (size_t i = 1; i < order.size(); ++i)
        QWidget::setTabOrder(order[i - 1], order[i]);
}

QTimer *StartActionPictures(QDialog *window, TSenderPanelHost &panel, std::function<void()> redraw,
                            std::initializer_list<QTimer *> alsoStop)
{
    auto *timer = new QTimer(window);
    timer->setObjectName(QStringLiteral("ActionIconsTimer"));
    timer->setInterval(100);
    QObject::connect(timer, &QTimer::timeout, window, std::move(redraw));
    // Held as QPointers, since a timer may be deleted before the window finishes. The panel host
    // is captured by reference and must still exist when finished is emitted.
    std::vector<QPointer<QTimer>> stops{alsoStop.begin(), alsoStop.end()};
    stops.emplace_back(timer);
    QObject::connect(window, &QDialog::finished, window, [&panel, stops] {
        for (const QPointer<QTimer> &t : stops)
            if (t)
                t->stop();
        panel.Free();
    });
    timer->start();
    return timer;
}

TLinkWindowBase::TLinkWindowBase(TZRF8Element *Prvek, TZRF8TxRec *TxRec, TZRF8Object *SensObj, bool noRecordBlocksOk,
                                 QWidget *parent)
    : TDeviceDialog(parent), receiver_(Prvek), TxRec_(TxRec), SensObj_(SensObj), noRecordBlocksOk_(noRecordBlocksOk)
{
}

TLinkWindowBase::~TLinkWindowBase() = default;

QRadioButton *TLinkWindowBase::Choice(int32_t position) const
{
    // The position is the model's number for the action, not an index into choices_, hence the
    // search by the property set in BuildActionChoices.
    for (QRadioButton *rb : choices_)
        if (rb->property("position").toInt() == position)
            return rb;
    return nullptr;
}

// Call it once for a window: choices_ is only appended to, and the pictures are matched to it by
// index.
void TLinkWindowBase::BuildActionChoices(QGroupBox *group, QBoxLayout *layout, const std::vector<TActionItem> &items,
                                         std::function<void(int32_t position)> picked)
{
    images_ = std::make_unique<TActionImages>(group, 0);
    auto *buttons = new QButtonGroup(this);
    // An exclusive group would refuse to uncheck its last checked button, so a model with no
    // selected action could not be shown. The price is that a click toggles the button by itself;
    // the window has to call ShowActionChoices afterwards to bring back the model's state.
    buttons->setExclusive(false);
    for (const TActionItem &item : items) {
        auto *rb = new QRadioButton(item.Text, group);
        rb->setObjectName(QStringLiteral("ActionChoice%1").arg(item.Position));
        rb->setProperty("position", item.Position);
        rb->setAutoExclusive(false);
        layout->addWidget(rb);
        // The position is the id that idClicked reports. It must not be -1, which Qt replaces with
        // an id of its own.
        buttons->addButton(rb, item.Position);
        choices_.push_back(rb);
        // PictureRow has to equal the entry's index in items, because Update pairs pictures and
        // buttons by index: the entry at index 2 needs row 2, even if its position is 7.
        images_->SetAction(item.PictureRow, item.PictureKind);
    }
    layout->addStretch(1);
    connect(buttons, &QButtonGroup::idClicked, this, [picked = std::move(picked)](int id) { picked(id); });
}

void TLinkWindowBase::ShowActionChoices(const std::function<bool(int32_t position)> &enabled, int32_t selected,
                                        uint32_t inputType)
{
    for (QRadioButton *rb : choices_) {
        const int32_t position = rb->property("position").toInt();
        rb->setEnabled(enabled(position));
        // A selected value that matches no choice leaves all of them unchecked.
        rb->setChecked(position == selected);
    }
    UpdateActionPictures(inputType);
}

void TLinkWindowBase::UpdateActionPictures(uint32_t inputType)
{
    // There are no pictures until BuildActionChoices has run, so an earlier redraw does nothing.
    if (images_)
        images_->Update(inputType, {choices_.begin(), choices_.end()});
}

QString TLinkWindowBase::Text(const QString &path) const
{
    return LngText(receiver_ ? receiver_->lngSoubor : nullptr, path);
}

QString TLinkWindowBase::Text(const char *path) const { return Text(QLatin1String(path)); }

QString TLinkWindowBase::BlockText(TLinkBlock block) const
{
    switch (block) {
    case TLinkBlock::NoInput:
        return Text("Relay/Control/NeedInput");
    case TLinkBlock::NoAction:
        return Text("Relay/Control/NeedAction");
    case TLinkBlock::NoOutput:
        return Text("Relay/Control/NeedOutput");
    case TLinkBlock::None:
        break;
    }
    return QString();
}

QString TLinkWindowBase::OkBlocker() const
{
    // Tested first, so that the kind's LinkBlocker is asked only when there is a record. Where a
    // missing record does not block OK, WriteSettings still stops with the NoRecord text.
    if (!TxRec_)
        return noRecordBlocksOk_ ? Text("Relay/Control/NoRecord") : QString();
    return LinkBlocker();
}

QString TLinkWindowBase::CheckInput() { return TakeTypedInput() ? QString() : Text("Relay/Control/BadTime"); }

// Returns an empty text on success, else the reason. The sender comes first: if it refuses, with a
// result below 0, the record is not touched. If the record is refused, the sender's bytes have
// already been handed over and are not taken back here. Without a sender object that step is
// skipped, but the progress still counts it.
QString TLinkWindowBase::WriteSettings(const TWriteProgress &progress)
{
    if (!TxRec_)
        return Text("Relay/Control/NoRecord");
    progress(0, 2);
    if (SensObj_ && SensObj_->Parent && SensObj_->Parent->ZapisSnimacData(SensObj_, TxRec_) < 0)
        return Text("Relay/Control/SenderRefused");
    progress(1, 2);
    if (!WriteRecord())
        return Text("Relay/Control/RecordRefused");
    progress(2, 2);
    RecordWritten();
    return QString();
}
