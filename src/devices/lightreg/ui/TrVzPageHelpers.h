// What the pages of the first-generation light sensor's setup window do alike when they load
// their controls: a value shown never fires the control's edit signals and never replaces what
// the installer is typing or the list he has open; the transmission groups' three boxes (send,
// repeat, acknowledge) are captioned and shown one way.
#pragma once

#include "base/LanguageTexts.h"
#include "model/Element.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QSlider>
#include <array>

namespace TrVzPage {

inline void SetTextKept(QLineEdit *edit, const QString &text)
{
    if (edit->text() != text && !edit->hasFocus())
        edit->setText(text);
}

// Selects the index unless the list is open.
inline void SelectIndex(QComboBox *combo, int index)
{
    if (combo->view()->isVisible())
        return;
    const QSignalBlocker block(combo);
    combo->setCurrentIndex(index < combo->count() ? index : -1);
}

inline void SetChecked(QAbstractButton *b, bool on)
{
    const QSignalBlocker block(b);
    b->setChecked(on);
}

inline void SetSlider(QSlider *s, int v)
{
    const QSignalBlocker block(s);
    s->setValue(v);
}

using TTxBoxes = std::array<QCheckBox *, 3>;

// The group's title and its boxes' texts, found under prefix ("Config/Tx", "Config/Repeat",
// "Config/Ack").
inline void SetTxTexts(QGroupBox *group, const QString &title, const QString &prefix, const TTxBoxes &boxes,
                       const TZRF8Element *prvek)
{
    group->setTitle(title);
    const char *texts[] = {"Config/Tx", "Config/Repeat", "Config/Ack"};
    for (size_t i = 0; i < 3; ++i)
        boxes[i]->setText(LngText(prvek ? prvek->lngSoubor : nullptr, prefix + QLatin1String(texts[i])));
}

inline void ShowTx(const TTxBoxes &boxes, bool tx, bool repeat, bool ack, bool txEnabled, bool repeatAckEnabled)
{
    SetChecked(boxes[0], tx);
    SetChecked(boxes[1], repeat);
    SetChecked(boxes[2], ack);
    boxes[0]->setEnabled(txEnabled);
    boxes[1]->setEnabled(repeatAckEnabled);
    boxes[2]->setEnabled(repeatAckEnabled);
}

} // namespace TrVzPage
