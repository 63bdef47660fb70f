/*
 * Fills a transmit-parameter combo and picks the background of a value field, taking texts and the
 * range check from the value helpers.
 */
#include "devices/datatrx/ui/TRDataWidgets.h"

#include "devices/datatrx/TRDataValues.h"

#include <QComboBox>
#include <QPalette>
#include <QWidget>

void TrDataFillTxParamCombo(const pugi::xml_document *doc, int32_t param, QComboBox *combo, int32_t select,
                            bool control)
{
    if (!combo)
        return;
    combo->clear();
    if (control)
        combo->addItem(TrDataTxParamText(doc, param, 255, true), 255);
    for (int32_t v = 0; v <= (control ? 254 : 255); ++v)
        combo->addItem(TrDataTxParamText(doc, param, v, control), v);
    // findData gives -1 for a value the list lacks, which leaves the combo with nothing selected.
    if (select >= 0)
        combo->setCurrentIndex(combo->findData(select));
}

QColor TrDataRangeColor(int32_t type, uint32_t value, uint32_t min, bool maxOnly, uint32_t max, const QWidget *widget)
{
    if (!TrDataValueInRange(type, value, min, maxOnly, max))
        return QColor(0xFF, 0xC0, 0xC0);
    // Without a widget the application's default palette supplies the colour.
    return widget ? widget->palette().color(QPalette::Base) : QPalette().color(QPalette::Base);
}
