// The device creator's catalogue entry without a window: the entry being edited with the text
// forms of its fields, the choices of its groups, taking an entry from a device and writing it
// as one line of catalogue source. Nothing here changes the project or the loaded catalogue.
#pragma once

#include "catalogue/Catalogue.h"

#include <QString>
#include <QStringList>
#include <memory>

class TZRF8Element;

class TDeviceCreatorModel {
public:
    // The fields typed as text.
    enum TField { IDMask, IDBits, TypeName, Description, Image, VarVerBuild, MinVarVerBuild, MaxVarVerBuild, InitData };

    // A new entry: class unknown, ID mask FF8000, ID bits 0, template and firmware word 0,
    // type name "*".
    TDeviceCreatorModel();

    TZRF8InitElement &Entry() { return *entry_; }
    const TZRF8InitElement &Entry() const { return *entry_; }

    // The field in its text form (six hex digits for the numbers).
    QString FieldText(TField field) const;
    // Takes over a typed text: texts as they are; numbers as hex (0 when unreadable, the
    // maximum firmware word 0xFFFF).
    void TakeText(TField field, const QString &text);
    // Six hex digits, "/" and eight hex digits of the ancestor; empty without one.
    QString AncestorText() const;

    // Group choices and the values they stand for.
    static QStringList ModeItems();
    static QStringList CountItems();
    static QStringList IDStepItems();
    static QStringList TemplateItems();
    static QStringList ClassItems();
    static QStringList MaskItems();
    // The count item of a value (the item "16" for 16) and back; -1 for no item.
    static int CountItem(int value);
    static int CountFromItem(int item);
    // The step item of a value: the next power of two at or above it ("4" for 3).
    static int IDStepItem(int step);
    static int IDStepFromItem(int item);

    // The type-name buttons: "*" and "FCS/FC" with the top byte of the ID bits.
    void SetTypeNameStar();
    void SetTypeNameFC();

    // "<=": the entry from the device.
    void FromElement(TZRF8Element *element);
    // "=>": the entry as one line of catalogue source.
    QString GenerateCode() const;
    // The lines of the development catalogue file; empty when there is none.
    static QStringList DevInitsLines();

private:
    std::unique_ptr<TZRF8InitElement> entry_;
};
