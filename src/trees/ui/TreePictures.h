// The pictures of the device trees and the info grid, by the index the tree items carry: an
// SVG file "Img/Tree/<index>.svg" of the program folder when there is one, otherwise a drawn
// picture of the index's kind (never a crash for a missing file).
#pragma once

#include <QIcon>
#include <cstdint>

// The node picture of an item's image index with its state index drawn into a corner.
QIcon TreePicture(int32_t image, int32_t state);
// The signal-strength pictures of an info cell's image word, side by side.
QIcon SignalPictures(uint32_t imageWord);
