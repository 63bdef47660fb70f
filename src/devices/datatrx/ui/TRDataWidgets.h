// Widget helpers of the data transceiver's windows over the value helpers (TRDataValues.h).
#pragma once

#include <QColor>
#include <cstdint>
#include <pugixml.hpp>

class QComboBox;
class QWidget;

// Fills the combo with the 256 values of transmit-message parameter H0-H6 and their texts, the
// value as item data (with control the commands' order: 255 "as configured" first, then 0-254),
// and selects the item of select when it is 0 or more.
void TrDataFillTxParamCombo(const pugi::xml_document *doc, int32_t param, QComboBox *combo, int32_t select,
                            bool control);
// The background of a value field: the edit colour of the widget's palette when the value is in
// range (TrDataValueInRange), light red when it is not.
QColor TrDataRangeColor(int32_t type, uint32_t value, uint32_t min, bool maxOnly, uint32_t max, const QWidget *widget);
