#include "devconfig/ui/DeviceDialog.h"

#include "base/AppPaths.h"
#include "base/IniFile.h"
#include "base/LanguageTexts.h"
#include "base/Services.h"
#include "base/ui/WidgetFunctions.h"
#include "devconfig/ElementSnapshot.h"

#include <QAbstractButton>
#include <QApplication>
#include <QBoxLayout>
#include <QEvent>
#include <QGridLayout>
#include <QKeyEvent>
#include <QGuiApplication>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>

#include <algorithm>

namespace {

const QString kSection = QStringLiteral("DeviceWindows");

// A hidden control that keeps its room (a page that takes turns with another in one place) is
// measured anew: the window reserves what it needs now (its boxes styled since it was last laid
// out), not what it needed then.
void RemeasureKeptRoom(QWidget &window)
{
    for (QWidget *kept : window.findChildren<QWidget *>()) {
        if (!kept->isHidden() || !kept->sizePolicy().retainSizeWhenHidden())
            continue;
        QList<QWidget *> inner = kept->findChildren<QWidget *>();
        inner.prepend(kept);
        for (QWidget *w : inner) {
            w->updateGeometry();
            if (QLayout *own = w->layout())
                own->invalidate();
        }
    }
}

// Each box shown laid out again from the deepest up (a layout learns of a hidden control only
// when its own turn comes), and the window from what they now show.
void LayOutFromTheDeepest(QWidget &window, QLayout &top)
{
    RemeasureKeptRoom(window);
    const QList<QWidget *> inner = window.findChildren<QWidget *>();
    for (auto w = inner.crbegin(); w != inner.crend(); ++w)
        if (QLayout *own = (*w)->layout(); own && (*w)->isVisible())
            own->activate();
    top.activate();
}

// The layout that holds w directly, searched from top down; null when none does.
QLayout *HoldingLayout(QLayout *layout, QWidget *w)
{
    if (!layout)
        return nullptr;
    if (layout->indexOf(w) >= 0)
        return layout;
    for (int i = 0; i < layout->count(); ++i)
        if (QLayout *found = HoldingLayout(layout->itemAt(i)->layout(), w))
            return found;
    return nullptr;
}

} // namespace

TDeviceDialog::TDeviceDialog(QWidget *parent) : QDialog(parent)
{
    pollTimer_ = new QTimer(this);
    pollTimer_->setObjectName(QStringLiteral("ObjReadTimer"));
    pollTimer_->setInterval(100);
    connect(pollTimer_, &QTimer::timeout, this, &TDeviceDialog::ObjReadTimerTimer);
}

TDeviceDialog::~TDeviceDialog()
{
    // The window's own part is gone by now, but QDialog's destructor still hides it, and the
    // focused edit then finishes its editing: its signals must no longer reach this window.
    for (QObject *child : findChildren<QObject *>())
        QObject::disconnect(child, nullptr, this, nullptr);
}

void TDeviceDialog::InitDialog()
{
    hint_ = findChild<QLabel *>(QStringLiteral("HintLabel"));
    ok_ = findChild<QAbstractButton *>(QStringLiteral("OKButton"));
    cancel_ = findChild<QAbstractButton *>(QStringLiteral("CancelButton"));
    Q_ASSERT_X(hint_ && ok_ && cancel_, "TDeviceDialog", "the form lacks HintLabel, OKButton or CancelButton");
    ok_->setText(LngText(QStringLiteral("Buttons/OK")));
    cancel_->setText(LngText(QStringLiteral("Buttons/Cancel")));
    if (auto *okPush = qobject_cast<QPushButton *>(ok_))
        okPush->setDefault(true);
    connect(ok_, &QAbstractButton::clicked, this, &TDeviceDialog::Confirm);
    connect(cancel_, &QAbstractButton::clicked, this, &QDialog::reject);

    // The write's progress takes the hint line's place in its row while a write runs.
    hint_->setWordWrap(true);
    progress_ = new QProgressBar(hint_->parentWidget());
    progress_->setObjectName(QStringLiteral("WriteProgress"));
    progress_->setTextVisible(false);
    progress_->setMaximumHeight(hint_->fontMetrics().height() + 4);
    progress_->hide();
    QLayout *row = HoldingLayout(hint_->parentWidget()->layout(), hint_);
    if (auto *box = qobject_cast<QBoxLayout *>(row))
        box->insertWidget(box->indexOf(hint_) + 1, progress_, 1);
    else if (auto *grid = qobject_cast<QGridLayout *>(row)) {
        int line = 0, column = 0, rows = 0, columns = 0;
        grid->getItemPosition(grid->indexOf(hint_), &line, &column, &rows, &columns);
        grid->addWidget(progress_, line, column, rows, columns);
    }

    // The name fields keep room for a name: a language whose captions beside them or in the
    // other column are longer (Czech) would otherwise squeeze them to a few letters.
    for (QLineEdit *name : findChildren<QLineEdit *>()) {
        if (!name->objectName().startsWith(QLatin1String("LabelEdit")))
            continue;
        const int room = name->fontMetrics().horizontalAdvance(QLatin1Char('x')) * 16;
        if (name->minimumWidth() < room)
            name->setMinimumWidth(room);
    }

    ready_ = true;
    MapWidgets();
    RestoreGeometry();
}

void TDeviceDialog::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Windows that place their pages after their constructor have them all by now.
    if (!shown_) {
        shown_ = true;
        NameTabOrder();
        if (QLayout *top = layout()) {
            top->invalidate();
            LayOutFromTheDeepest(*this, *top);
        }
    }
}

namespace {

// Tab in the device name goes on to the first field after the tab bar that follows the name
// (the pages' or the channels' bar, which Shift+Tab still reaches), found when the key comes:
// the fields shown then.
class TNameTabFilter : public QObject {
public:
    TNameTabFilter(QDialog *dialog, QWidget *name) : QObject(dialog), dialog_(dialog), name_(name) {}

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched != name_ || event->type() != QEvent::KeyPress)
            return false;
        const auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() != Qt::Key_Tab || key->modifiers() != Qt::NoModifier)
            return false;
        QWidget *bar = Next(name_);
        if (!qobject_cast<QTabBar *>(bar))
            return false;
        QWidget *field = Next(bar);
        if (!field || field == name_)
            return false;
        field->setFocus(Qt::TabFocusReason);
        return true;
    }

private:
    bool TabStop(QWidget *w) const
    {
        return w != dialog_ && dialog_->isAncestorOf(w) && (w->focusPolicy() & Qt::TabFocus) && !w->focusProxy() &&
               w->isEnabled() && w->isVisible();
    }
    QWidget *Next(QWidget *w) const
    {
        for (QWidget *n = w->nextInFocusChain(); n && n != w; n = n->nextInFocusChain())
            if (TabStop(n))
                return n;
        return nullptr;
    }

    QDialog *dialog_;
    QWidget *name_;
};

} // namespace

void TDeviceDialog::NameTabOrder()
{
    if (auto *name = findChild<QWidget *>(QStringLiteral("LabelEdit0")))
        name->installEventFilter(new TNameTabFilter(this, name));
}

bool TDeviceDialog::event(QEvent *e)
{
    const bool handled = QDialog::event(e);
    // After the dialog took its size and before the window manager maps it: a small dialog
    // with a long device title would otherwise show the title cut.
    if (e->type() == QEvent::Show && !e->spontaneous())
        KeepTitleWhole(*this);
    return handled;
}

void TDeviceDialog::GuardElement(TZRF8Element *element)
{
    if (element && std::find(guarded_.begin(), guarded_.end(), element) == guarded_.end())
        guarded_.push_back(element);
}

void TDeviceDialog::Changed()
{
    if (StateInit() || !ready_)
        return;
    // A change after a failed write: the error has been read, the rules speak again.
    error_.clear();
    MapWidgets();
}

void TDeviceDialog::MapWidgets()
{
    // A shown window's own layout waits until every control is mapped. A control shown lays
    // out its window at once, and a window grows to the minimum of the moment and never
    // shrinks: the rows a page change shows, laid out before the rows it hides were hidden,
    // would leave the window the height of both pages, a little taller at every change.
    QLayout *top = layout();
    const bool laidOut = top && top->isEnabled() && isVisible();
    if (laidOut)
        top->setEnabled(false);
    ++stateInit_;
    updateWidgets();
    --stateInit_;
    if (laidOut) {
        top->setEnabled(true);
        LayOutFromTheDeepest(*this, *top);
    }
    KeepFieldTextsWhole(*this);
    // A window that changed its shape (its "More" part, a page) still shows its whole title.
    if (isVisible())
        KeepTitleWhole(*this);
    if (!ok_ || writing_)
        return;
    const QString blocker = OkBlocker();
    ok_->setEnabled(blocker.isEmpty());
    if (!error_.isEmpty()) {
        ShowHint(error_, true);
        return;
    }
    // Why OK waits, then what the window did with input it did not take as typed: a note stays
    // in sight while the installer completes what OK waits for.
    QStringList lines;
    for (const QString &line : {blocker, note_, senderNote_})
        if (!line.isEmpty())
            lines << line;
    ShowHint(lines.join(QLatin1Char('\n')), false);
}

void TDeviceDialog::SetNote(const QString &text)
{
    if (note_ == text)
        return;
    note_ = text;
    if (ready_ && !StateInit())
        MapWidgets();
}

void TDeviceDialog::SetSenderNote(const QString &text)
{
    if (senderNote_ == text)
        return;
    senderNote_ = text;
    if (ready_ && !StateInit())
        MapWidgets();
}

void TDeviceDialog::ShowHint(const QString &text, bool error)
{
    // Set only what changed: the poll maps the window ten times a second.
    if (hint_->text() != text) {
        hint_->setText(text);
        hint_->setToolTip(text);
    }
    // An error stands out from the rules' hints.
    const QString style = error ? QStringLiteral("color: #b00000;") : QString();
    if (hint_->styleSheet() != style)
        hint_->setStyleSheet(style);
}

QString TDeviceDialog::HintText() const { return hint_ ? hint_->text() : QString(); }

bool TDeviceDialog::Confirm()
{
    if (writing_ || !ready_ || !OkBlocker().isEmpty())
        return false;
    if (const QString bad = CheckInput(); !bad.isEmpty()) {
        error_ = bad;
        MapWidgets();
        return false;
    }
    writing_ = true;
    const bool polling = pollTimer_->isActive();
    pollTimer_->stop();
    ok_->setEnabled(false);
    cancel_->setEnabled(false);
    hint_->hide();
    progress_->setRange(0, 0);
    progress_->show();
    QApplication::setOverrideCursor(Qt::WaitCursor);
    QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);

    std::vector<TElementSnapshot> kept;
    kept.reserve(guarded_.size());
    for (TZRF8Element *e : guarded_)
        kept.emplace_back(*e);
    const QString failure = WriteSettings([this](int done, int total) {
        progress_->setRange(0, std::max(total, 1));
        progress_->setValue(std::clamp(done, 0, std::max(total, 1)));
        QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    });

    QApplication::restoreOverrideCursor();
    progress_->hide();
    hint_->show();
    cancel_->setEnabled(true);
    writing_ = false;
    if (failure.isEmpty()) {
        accept();
        return true;
    }
    for (const TElementSnapshot &s : kept)
        s.Restore();
    error_ = LngText(QStringLiteral("DeviceWindow/NotWritten")).arg(failure);
    MapWidgets();
    if (polling)
        pollTimer_->start();
    Prompt().Ask(TPromptKind::Error, windowTitle(), error_, TPromptAnswer::Ok);
    return false;
}

void TDeviceDialog::StartStatePoll(int intervalMs)
{
    pollTimer_->setInterval(intervalMs);
    pollTimer_->start();
}

void TDeviceDialog::ObjReadTimerTimer()
{
    ++stateInit_;
    const bool all = PollStates();
    --stateInit_;
    if (all)
        pollTimer_->stop();
    MapWidgets();
}

void TDeviceDialog::done(int r)
{
    // Nothing closes the window while its write runs (Esc, the close box, a second click).
    if (writing_)
        return;
    pollTimer_->stop();
    if (ready_ && isVisible())
        SaveGeometry();
    QDialog::done(r);
}

QRect TDeviceDialog::StoredGeometry(const QString &windowName)
{
    const TIniFile ini(AppPaths::IniPath());
    const QStringList v = ini.ReadString(kSection, windowName, QString()).split(QLatin1Char(','));
    if (v.size() != 4)
        return QRect();
    bool ok[4] = {};
    const QRect r(v[0].toInt(&ok[0]), v[1].toInt(&ok[1]), v[2].toInt(&ok[2]), v[3].toInt(&ok[3]));
    return ok[0] && ok[1] && ok[2] && ok[3] && r.width() > 0 && r.height() > 0 ? r : QRect();
}

void TDeviceDialog::Unfold()
{
    // A part shown before the window shows is part of the window as it opens.
    if (isVisible() && !folded_.isValid())
        folded_ = size();
}

void TDeviceDialog::Fold()
{
    if (!folded_.isValid())
        return;
    const QSize folded = folded_;
    folded_ = QSize();
    if (!isVisible())
        return;
    if (QLayout *top = layout())
        top->activate();
    const QSize back = folded.expandedTo(minimumSizeHint());
    if (back != size())
        resize(back);
    KeepTitleWhole(*this);
}

void TDeviceDialog::SaveGeometry() const
{
    if (objectName().isEmpty())
        return;
    // The size without the part unfolded for a while: the next window of the kind opens without it.
    const QRect g(geometry().topLeft(), folded_.isValid() ? folded_ : size());
    TIniFile ini(AppPaths::IniPath());
    ini.WriteString(kSection, objectName(),
                    QStringLiteral("%1,%2,%3,%4").arg(g.x()).arg(g.y()).arg(g.width()).arg(g.height()));
    ini.UpdateFile();
}

void TDeviceDialog::RestoreGeometry()
{
    const QRect kept = StoredGeometry(objectName());
    if (!kept.isValid())
        return;
    // Never larger than the screen with the window's frame, never smaller than the content needs
    // (a device with more outputs than last time), and placed where it was only when that place
    // is on a screen, moved as far as the framed window needs to stay on it.
    QScreen *screen = QGuiApplication::screenAt(kept.center());
    const QSize size = kept.size().boundedTo(ScreenRoom(*this, screen)).expandedTo(minimumSizeHint());
    if (!screen) {
        resize(size);
        return;
    }
    const QRect avail = screen->availableGeometry();
    const QSize framed = size + WindowFrame(*this);
    const QPoint at(std::max(avail.left(), std::min(kept.left(), avail.left() + avail.width() - framed.width())),
                    std::max(avail.top(), std::min(kept.top(), avail.top() + avail.height() - framed.height())));
    setGeometry(QRect(at, size));
}
