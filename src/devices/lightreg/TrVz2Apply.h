// What OK of the second-generation light sensor's setup window writes into the element: every
// shadow whose change flag is set, and nothing else.
//   - the device name (ChangeLabels);
//   - each regulator j (0-3, in object order) with ChangeObjRegLiX[j] (in the DALI light sensor's
//     window: with any of the flags): configuration bytes 1-30, as far as the object has them,
//     from shadow bytes 2-31;
//   - the motion and light sensors (ChangeObjPIR, ChangeObjLight): configuration bytes 1-14 from
//     shadow bytes 2-15;
//   - byte 27 and the retransmission word (ChangeConfig or an edit of Base);
//   - byte 39 (ChangeBM39 on a device with feature bit 0x400): bits 7 and 5-0 as edited, bit 6
//     as the device has it;
//   - the configuration records (ChangeCfgRec with second-layout regulators).
// Configuration byte 0, the object type, is never written. The DALI controller's configuration
// was written into its object by the second-generation window's controls already: OK only keeps
// it (clears ChangeObjDaliAC, so that closing does not put it back). The DALI light sensor's
// window edits the shadow NastaveniDaliAc instead: OK writes its bytes 1-30 (ChangeObjDaliAC).
#pragma once

#include <QString>
#include <cstdint>

class TTrVz2SetupModel;

// Byte 39 as the developer controls set it: bit 6 kept from the old byte, bits 5-0 the
// suppression code (the combo's item index; -1 keeps none), bit 7 the LED box.
uint8_t TrVz2BM39Byte(uint8_t oldByte, int32_t suppressionIndex, bool ledHide);

// Writes the changed shadows into the element and marks it for redraw; empty when done, else
// why nothing at all was written (the records do not fit the configuration memory).
QString TrVz2Apply(TTrVz2SetupModel &m);
