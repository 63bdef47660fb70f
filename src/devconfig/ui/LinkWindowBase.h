// What the link windows share on the screen, over the window-free rules of
// devconfig/LinkWindow.h: the action pictures beside the action choices and the legend in the
// action group's caption row (TActionImages), the sender's input panel embedded in the window's
// host panel through the sender kind's adapter (TSenderPanelHost), and the time edits with
// their validation timer and spin buttons (TLinkTimeEdits).
#pragma once

#include "devconfig/LinkWindow.h"
#include "devconfig/ui/DeviceDialog.h"
#include "model/Element.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>
#include <initializer_list>
#include <memory>
#include <vector>

class QAbstractButton;
class QBoxLayout;
class QRadioButton;
class QCheckBox;
class QDialog;
class QGroupBox;
class QLabel;
class QLineEdit;
class QTimer;
class QWidget;
class TPictureList;

// The action picture list: entries 0-7 the picture kinds, 8-15 their greyed forms (13 x 13).
const TPictureList &ActionPictureList();

class TActionImages {
public:
    // Create on the action group with a legend mask (every link window passes 0).
    TActionImages(QGroupBox *ActGroup, int32_t legendMask);
    ~TActionImages();
    TActionImages(const TActionImages &) = delete;
    TActionImages &operator=(const TActionImages &) = delete;

    // Gives choice `item` a picture of `kind` (see TActionImagesModel::SetAction).
    int32_t SetAction(int32_t item, int32_t kind);
    // Places and recolours the pictures beside the choices and the legend for the sender's
    // input-type word; the group's hint follows the picture under the mouse. Returns 1.
    int32_t Update(uint32_t inputType, const std::vector<QAbstractButton *> &choices);

    const TActionImagesModel &Model() const { return model_; }
    QLabel *Picture(int32_t item) const;
    QLabel *Legend(int32_t i) const;

private:
    QPointer<QGroupBox> group_;
    TActionImagesModel model_;
    std::vector<QPointer<QLabel>> images_;
    std::vector<QPointer<QLabel>> legend_;
    std::vector<int32_t> legendTags_;
    std::vector<QString> hints_;
};

// The sender's input panel in a link window: built on the host panel by the adapter of the
// sender element's class, reporting to the window through the element's SensOnChange while it
// shows; Free clears the report and frees the panel.
class TSenderPanelHost {
public:
    ~TSenderPanelHost() { Free(); }
    // 1 when the sender's class built a panel; the handler is set before the panel is built.
    int32_t Build(TZRF8Object *SensObj, TZRF8TxRec *TxRec, QWidget *host, TSensOnChange onChange);
    void Free();
    TZRF8Element *Sender() const { return sender_; }

private:
    TZRF8Element *sender_ = nullptr;
};

// Time edits of a link window: typing restarts the one-shot 3000 ms validation timer (Timer1);
// when it fires, and when an edit is left, every edit is parsed into its stored value and all
// are shown again; a text that does not parse keeps the value, selects the edit's text and
// focuses it. Spin buttons step the stored value (pending typed text is validated first).
class TLinkTimeEdits : public QObject {
    Q_OBJECT
public:
    explicit TLinkTimeEdits(QObject *parent = nullptr);
    QTimer *Timer1() const { return timer_; }
    // caption: the edit's label, whose text names the field in what is told of a typed time.
    void Add(QLineEdit *edit, TLinkTime *time, QAbstractButton *up, QAbstractButton *down, QLabel *caption = nullptr);
    void ShowTimes();
    // False when some edit does not parse (that edit is selected and focused).
    bool ValidateTimes();
signals:
    // After every change of a stored value by the edits.
    void changed();
    // What is told of the typed times at each validation: a time beyond what its field holds,
    // with what was typed and what was set; empty when each was taken as typed.
    void noted(const QString &note);

private:
    struct TEntry {
        QLineEdit *edit;
        TLinkTime *time;
        QLabel *caption;
    };
    std::vector<TEntry> entries_;
    QTimer *timer_;
};

// The link's flag boxes (enabled, locked, security, acknowledgement) in their group, for the link
// windows laid out in code: built with their fixed names and texts, each click handed to the
// window as the flag it sets, and shown from the record's flags and the sender's capabilities.
class TLinkFlagBoxes {
public:
    using TClicked = std::function<void(bool TLinkRecordEdit::*flag, bool on)>;
    // The group "SensSetupBox" with the boxes; clicks go to clicked, in the context's lifetime.
    QGroupBox *Build(const pugi::xml_document *doc, QObject *context, TClicked clicked);
    void Show(const TLinkRecordEdit &flags, const TFlagBoxState &security, const TFlagBoxState &ack);

private:
    QCheckBox *enable_ = nullptr, *lock_ = nullptr, *security_ = nullptr, *ack_ = nullptr;
};

// The bottom row of a link window laid out in code: the hint line ("HintLabel"), "OKButton" and
// "CancelButton", which the dialog shape finds by name, added to the layout.
void AddLinkButtonRow(QBoxLayout *layout);
// A window whose form comes from a .ui with controls placed in it afterwards (actions, flags,
// the button row): the keyboard goes through the blocks in the order given (each block's controls
// in the order they have), as it would had the window made them in that order. Null blocks are
// left out.
void ChainTabOrder(const std::vector<QWidget *> &blocks);

// The action pictures beside a link window's choices, redrawn every 100 ms by the returned timer
// ("ActionIconsTimer", started); however the window closes, that timer and the window's own
// timers in alsoStop stop and the sender's panel goes.
QTimer *StartActionPictures(QDialog *window, TSenderPanelHost &panel, std::function<void()> redraw,
                            std::initializer_list<QTimer *> alsoStop = {});

// What every link window's OK does and asks, over the dialog shape (DeviceDialog.h): the window
// is opened for one record (TxRec) of the receiving element (Prvek) and the sender's object
// (SensObj). OK writes the sender's bytes, then the record, with the progress in two steps, and
// says which part refused; it is blocked without a record where the kind says so, and otherwise
// by the kind's reason in the words every link window uses; typed input that does not parse
// keeps the window open. The kind gives the record's write, its reasons and its typed input.
class TLinkWindowBase : public TDeviceDialog {
    Q_OBJECT
public:
    ~TLinkWindowBase() override;
    // The action choice of the model's position, or null.
    QRadioButton *Choice(int32_t position) const;

protected:
    // noRecordBlocksOk: without a record OK is disabled and says so (else it writes nothing).
    TLinkWindowBase(TZRF8Element *Prvek, TZRF8TxRec *TxRec, TZRF8Object *SensObj, bool noRecordBlocksOk,
                    QWidget *parent);

    // The receiving element's language text.
    QString Text(const char *path) const;
    QString Text(const QString &path) const;

    // Why the chosen link cannot be written.
    enum class TLinkBlock { None, NoInput, NoAction, NoOutput };
    // Its words ("Relay/Control/NeedInput", "NeedAction", "NeedOutput"; empty for None).
    QString BlockText(TLinkBlock block) const;
    // A model's own reason of the same four names as the shared one.
    template <class TModelBlock>
    static TLinkBlock AsLinkBlock(TModelBlock block)
    {
        return block == TModelBlock::NoInput    ? TLinkBlock::NoInput
               : block == TModelBlock::NoAction ? TLinkBlock::NoAction
               : block == TModelBlock::NoOutput ? TLinkBlock::NoOutput
                                                : TLinkBlock::None;
    }
    // The reason of a link whose choices follow the sender's input (the model's IsLinkValid,
    // SensInputType, CurSensSet and ChoiceEnabled): no input kind, no enabled choice, else the
    // outputs.
    template <class TModel>
    static TLinkBlock ChoiceLinkBlock(const TModel &m)
    {
        if (m.IsLinkValid())
            return TLinkBlock::None;
        if ((m.SensInputType() & SensInput::KindMask) == 0)
            return TLinkBlock::NoInput;
        if (!m.CurSensSet() || !m.ChoiceEnabled(m.SelectedPosition()))
            return TLinkBlock::NoAction;
        return TLinkBlock::NoOutput;
    }

    // One entry of the action list: the model's position of the action, the button's text, and
    // the picture of row `PictureRow` (the row it stands in) of kind `PictureKind`.
    struct TActionItem {
        int32_t Position;
        QString Text;
        int32_t PictureRow;
        int32_t PictureKind;
    };
    // The action list in the action group: a radio button an entry, in layout, named
    // "ActionChoice<position>" with the position as its id, its picture beside it, and a stretch
    // below. The buttons are not exclusive (the model says which one is checked: see
    // ShowActionChoices); a click hands its position to picked.
    void BuildActionChoices(QGroupBox *group, QBoxLayout *layout, const std::vector<TActionItem> &items,
                            std::function<void(int32_t position)> picked);
    // Each choice enabled as enabled(position) says, the one at selected checked, and the
    // pictures redrawn for the sender's input type.
    void ShowActionChoices(const std::function<bool(int32_t position)> &enabled, int32_t selected, uint32_t inputType);
    // The pictures beside the choices placed and recoloured for the sender's input type.
    void UpdateActionPictures(uint32_t inputType);
    TActionImages &ActionPictures() { return *images_; }
    const std::vector<QRadioButton *> &ActionChoices() const { return choices_; }

    // ---- The kind's hooks ----
    // Why OK cannot be pressed while there is a record (empty: it can).
    virtual QString LinkBlocker() const = 0;
    // The typed values into the model; false when one does not parse (the kind has selected and
    // focused it).
    virtual bool TakeTypedInput() { return true; }
    // The record's write from the model; false when it was refused.
    virtual bool WriteRecord() = 0;
    // After a write that succeeded.
    virtual void RecordWritten() {}

    QString OkBlocker() const final;
    QString CheckInput() final;
    // OK: the sender's bytes, then the record.
    QString WriteSettings(const TWriteProgress &progress) final;

    // The receiver whose link record the window edits (the record's own element).
    TZRF8Element *receiver_;
    TZRF8TxRec *TxRec_;
    TZRF8Object *SensObj_;

private:
    bool noRecordBlocksOk_;
    std::unique_ptr<TActionImages> images_;
    std::vector<QRadioButton *> choices_;
};
