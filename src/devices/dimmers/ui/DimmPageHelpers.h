// Small control helpers of the newer dimmer setup window and its pages: each sets a control only
// when it shows something else, so that a redraw every 200 ms neither moves a cursor nor closes an
// open list.
#pragma once

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QString>

#include <cstdint>
#include <utility>
#include <vector>

namespace DimmPage {

inline void SetTextKept(QLineEdit *edit, const QString &text)
{
    if (edit->text() != text)
        edit->setText(text);
}

inline void SetLabelKept(QLabel *label, const QString &text)
{
    if (label->text() != text)
        label->setText(text);
}

inline void SelectData(QComboBox *combo, int32_t value)
{
    const int i = combo->findData(value);
    if (combo->currentIndex() != i)
        combo->setCurrentIndex(i);
}

// Fills a combo with (text, value) items unless it already holds exactly those.
inline void SetItems(QComboBox *combo, const std::vector<std::pair<QString, int32_t>> &items)
{
    bool same = combo->count() == int(items.size());
    for (int i = 0; same && i < combo->count(); ++i)
        same = combo->itemText(i) == items[size_t(i)].first && combo->itemData(i).toInt() == items[size_t(i)].second;
    if (same)
        return;
    const QSignalBlocker block(combo);
    combo->clear();
    for (const auto &[text, value] : items)
        combo->addItem(text, value);
}

} // namespace DimmPage
