// The transmitters' setup windows without a window: the device name, the channel names where the
// kind has them (a keypad's mode too), the caption and picture, and what OK stores. Nothing is
// sent to the device: names of transmit-only devices stay in the project, and the names memory
// is kept "read" after a change.
#pragma once

#include <QString>
#include <cstdint>
#include <vector>

class TZRF8Element;

enum class TTxSetupKind { Single, Tk4x8, UDavenRF, TKBD, TqM, UniSens, TR2Acc };

class TTxSetupModel {
public:
    struct TNameEdit {
        int32_t ObjIndex;
        QString EditName; // the edit's control name ("LabelAEdit" ...)
        QString Caption;  // its label
        QString Text;
        bool Present; // the element has that object
    };

    // imageFile: the picture the element gives (the single-channel window); empty for the kinds
    // that find their own.
    TTxSetupModel(TTxSetupKind kind, TZRF8Element *Prvek, const QString &imageFile = QString());

    TTxSetupKind Kind() const { return kind_; }
    // The window's form name ("TSingleTxSetupForm" ...).
    QString FormName() const;
    static QString FormName(TTxSetupKind kind);
    QString Caption() const { return caption_; }
    // The full path of the picture when its file exists, else empty.
    QString Picture() const { return picture_; }

    QString DeviceName;
    std::vector<TNameEdit> Edits;
    bool ChangeLabels = false;
    void SetDeviceName(const QString &name);
    void SetEditText(int32_t objIndex, const QString &text);

    // The keypad's mode: 0 single-button, 1 multi-button; -1 for other kinds.
    int32_t Mode() const { return mode_; }
    int32_t ModeTag() const { return modeTag_; }
    void SetMode(int32_t item);

    // OK: the names by the kind's rule, the keypad's mode byte, the redraw flag.
    void Apply();

private:
    TTxSetupKind kind_;
    TZRF8Element *prvek_;
    QString caption_;
    QString picture_;
    int32_t mode_ = -1;
    int32_t modeTag_ = 0;
};
