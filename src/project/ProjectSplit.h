// A project file's text cut into pieces that parse apart: the devices' elements and the message
// log's lines are nearly all of a large project, and parsing them in runs on several threads is
// what makes opening it fast.
#pragma once

#include <cstddef>
#include <utility>
#include <vector>

// One node of the root whose content is cut into runs of its children.
struct TProjectSection {
    // Where the node's tag starts: in the file, and in the outline.
    size_t tag = 0;
    size_t outlineTag = 0;
    // Runs of whole child elements, [begin, end) in the file, in file order. Each run parses as
    // an XML fragment; together they are the node's content. Empty when the section is not cut.
    std::vector<std::pair<size_t, size_t>> runs;
};

struct TProjectPieces {
    // The file without the content of the cut sections: the settings and whatever else.
    std::vector<char> outline;
    TProjectSection elements; // "Elements", in runs of "Element"
    TProjectSection log;      // "Log", in runs of "LogLine"; may be left in the outline
};

// Cuts the text into runs of about `runBytes` bytes. False when the text is not one this cutting
// can be trusted with (another encoding than UTF-8, markup before the sections that could hide a
// tag, no devices, a first child that is not a device): it is then parsed whole. A cut in the
// wrong place cannot go unnoticed: a run that is not whole elements fails to parse as a
// fragment, and the caller checks that the outline's "Elements" and "Log" nodes lie where the
// cut was made and are empty.
bool SplitProjectText(const char *text, size_t size, size_t runBytes, TProjectPieces &out);
