// The one shape of a device kind's setup and link windows. A kind's window is a `.ui` form whose
// controls carry their fixed names (tests and language texts find them by name), over a
// window-free model that holds what is edited; the window derives from TDeviceDialog and gives:
//
//   updateWidgets()   maps the model onto every control (texts, checked, enabled, visible); the
//                     base calls it once the window is filled, after every change the window
//                     reports with Changed(), after each state poll and after a failed write;
//   OkBlocker()       why OK cannot be pressed now, in the user's words (empty: it can); shown
//                     on the hint line while OK is disabled;
//   CheckInput()      typed input that cannot be taken (optional): the window has put the focus
//                     on it, the base shows why on the hint line and nothing is written;
//   WriteSettings()   OK's write of what the user changed into the project's elements; an empty
//                     answer when done, else the reason it failed;
//   PollStates()      one step of the state poll of an open window (optional).
//
// What the base does for every window:
// - the form's `HintLabel`, `OKButton` and `CancelButton` are found by name; OK and Cancel get
//   their captions, OK is the default button (Enter presses it while it is enabled), Esc and the
//   window's close box cancel, and Cancel writes nothing;
// - OK: the elements the write may change (GuardElement) are kept, the write runs with its
//   progress on the hint line's row (WriteProgress) and the buttons disabled; a write that fails
//   puts every kept element back as it was, says why on the hint line and in a message, and the
//   window stays open;
// - the state poll: `ObjReadTimer` (100 ms unless given) runs PollStates with StateInit() set
//   (so the window's own changes to state boxes are not taken as clicks) and stops once it
//   answers true; it stops with the window;
// - the window's place and size are kept per window (its objectName) in the settings file's
//   [DeviceWindows] section and given back when the window opens again, never smaller than its
//   content needs, never larger than the screen with the window's frame and never off it; a part
//   the window unfolds for a while (its "More" part: Unfold, Fold) gives its room back when it
//   folds, and the size kept is the one without it.
#pragma once

#include <QDialog>
#include <QRect>
#include <QSize>
#include <QString>
#include <functional>
#include <memory>
#include <vector>

class QAbstractButton;
class QLabel;
class QProgressBar;
class QTimer;
class TElementSnapshot;
class TZRF8Element;

// The progress of a write: step `done` of `total`.
using TWriteProgress = std::function<void(int done, int total)>;

class TDeviceDialog : public QDialog {
    Q_OBJECT
public:
    ~TDeviceDialog() override;

    // The hint line as it shows now: why OK is disabled, the last write's error, or empty.
    QString HintText() const;
    QAbstractButton *OkButton() const { return ok_; }
    QTimer *ObjReadTimer() const { return pollTimer_; }
    // OK as its button does it; true when the write succeeded and the window closed with OK.
    bool Confirm();
    // One step of the state poll, as the timer runs it.
    void ObjReadTimerTimer();
    // The note of the sender panel a link window holds (what it did with a threshold typed into
    // it), shown beside the window's own note (SetNote). Empty clears it.
    void SetSenderNote(const QString &text);

    // The place and size kept for a window by its objectName; an invalid rectangle when none.
    static QRect StoredGeometry(const QString &windowName);

protected:
    explicit TDeviceDialog(QWidget *parent = nullptr);

    // Called at the end of the window's constructor, after setupUi and its connections.
    void InitDialog();
    // The write on OK may change this element: it is kept before and put back when it fails.
    void GuardElement(TZRF8Element *element);
    // The window reports a change the user made: the controls are mapped again.
    void Changed();
    // A note on the hint line (below why OK is disabled, while it is) while no write failed: what
    // the window did with the installer's input that he did not type (a value set to the nearest
    // the device allows, a text that was not taken). Empty clears it.
    void SetNote(const QString &text);
    // Starts (or restarts) the state poll.
    void StartStatePoll(int intervalMs = 100);
    // A part the window shows for a while and grows for (its "More" part): Unfold before the part
    // shows keeps the window's size; Fold once it is hidden again gives the window that size back
    // (never less than its content needs then). While the part shows, the size kept for the next
    // window of the kind is the one without it, as that window opens without the part.
    void Unfold();
    void Fold();
    // Set while the window itself sets controls (updateWidgets, the poll): handlers of signals
    // that also fire on such changes ignore them.
    bool StateInit() const { return stateInit_ > 0; }
    // The handler of a control's change by the user: apply runs with the signal's arguments and
    // the window maps the model again; a change the window made itself (StateInit) runs nothing.
    template <class F>
    auto Edited(F apply)
    {
        return [this, apply](auto... v) {
            if (StateInit())
                return;
            apply(v...);
            Changed();
        };
    }
    // The handler of a button that acts on the model: act, then map the window again.
    template <class F>
    auto Acted(F act)
    {
        return [this, act] {
            act();
            Changed();
        };
    }

    virtual void updateWidgets() = 0;
    virtual QString OkBlocker() const { return QString(); }
    virtual QString CheckInput() { return QString(); }
    virtual QString WriteSettings(const TWriteProgress &progress) = 0;
    virtual bool PollStates() { return true; }

    void done(int r) override;
    void showEvent(QShowEvent *event) override;
    // A window about to show is made wide enough for its whole title (KeepTitleWhole).
    bool event(QEvent *e) override;

private:
    void MapWidgets();
    void ShowHint(const QString &text, bool error);
    void SaveGeometry() const;
    // Tab from the device name goes on to the fields below it, past a tab bar (of the pages or
    // of the channels) that follows the name in the focus chain.
    void NameTabOrder();
    void RestoreGeometry();

    QLabel *hint_ = nullptr;
    QAbstractButton *ok_ = nullptr;
    QAbstractButton *cancel_ = nullptr;
    QProgressBar *progress_ = nullptr;
    QTimer *pollTimer_ = nullptr;
    std::vector<TZRF8Element *> guarded_;
    QString error_;
    QString note_;
    QSize folded_; // the size before the window unfolded a part; invalid while none is unfolded
    QString senderNote_;
    int stateInit_ = 0;
    bool writing_ = false;
    bool ready_ = false;
    bool shown_ = false;
};
