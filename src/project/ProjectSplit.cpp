#include "project/ProjectSplit.h"

#include <algorithm>
#include <cctype>
#include <string>
#include <string_view>

#include <string.h>

namespace {

constexpr auto npos = std::string_view::npos;

// Where the needle first occurs at or after `from`; the library's search is many times faster
// than the string view's on text where the needle's first byte is everywhere (every tag's "<").
size_t findText(std::string_view text, std::string_view needle, size_t from)
{
    if (from > text.size())
        return npos;
    const void *at = ::memmem(text.data() + from, text.size() - from, needle.data(), needle.size());
    return at ? size_t(static_cast<const char *>(at) - text.data()) : npos;
}

bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// True when the tag at `at` is named `name` (followed by a space, ">" or "/").
bool tagNamed(std::string_view text, size_t at, std::string_view name)
{
    if (text.substr(at, 1) != "<" || text.substr(at + 1, name.size()) != name)
        return false;
    const size_t after = at + 1 + name.size();
    return after < text.size() && (isSpace(text[after]) || text[after] == '>' || text[after] == '/');
}

// The end of the start tag at `at` (the position after its ">"), skipping quoted attribute
// values; npos when it does not end.
size_t tagEnd(std::string_view text, size_t at)
{
    char quote = 0;
    for (size_t i = at; i < text.size(); ++i) {
        const char c = text[i];
        if (quote) {
            if (c == quote)
                quote = 0;
        } else if (c == '"' || c == '\'') {
            quote = c;
        } else if (c == '>') {
            return i + 1;
        }
    }
    return npos;
}

// True when the XML declaration, if any, names UTF-8 (or no encoding) and no other byte-order
// mark than UTF-8's starts the text.
bool declaredUtf8(std::string_view text)
{
    if (text.substr(0, 3) == "\xEF\xBB\xBF")
        text.remove_prefix(3);
    if (text.empty() || text[0] != '<')
        return false;
    if (text.substr(0, 5) != "<?xml")
        return true;
    const size_t end = text.find("?>");
    if (end == npos)
        return false;
    const std::string_view decl = text.substr(0, end);
    const size_t enc = decl.find("encoding");
    if (enc == npos)
        return true;
    const size_t q = decl.find_first_of("\"'", enc);
    if (q == npos)
        return false;
    const size_t close = decl.find(decl[q], q + 1);
    if (close == npos)
        return false;
    std::string value(decl.substr(q + 1, close - q - 1));
    std::transform(value.begin(), value.end(), value.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return value == "utf-8" || value == "utf8";
}

// The node `name` at or after `from`, with no markup before it that could hide a tag; its
// content [open, close) is cut into runs of `child` elements. False when there is no such node,
// it is empty, or its content does not start with a `child`.
bool cutSection(std::string_view text, size_t from, std::string_view name, std::string_view child, size_t runBytes,
                TProjectSection &out, size_t &open, size_t &close)
{
    const std::string start = "<" + std::string(name);
    size_t tag = text.find(start, from);
    while (tag != npos && !tagNamed(text, tag, name))
        tag = text.find(start, tag + 1);
    if (tag == npos || text.substr(from, tag - from).find("<!") != npos)
        return false;
    open = tagEnd(text, tag);
    if (open == npos || text[open - 2] == '/')
        return false;
    size_t first = open;
    while (first < text.size() && isSpace(text[first]))
        ++first;
    if (!tagNamed(text, first, child))
        return false;

    // Runs of about the asked length, each ending after an end tag of a child where the next
    // element starts. Only the text near each cut is searched: the content is most of the file,
    // and a search through it for its end would cost a good part of a parse. The end tag of the
    // node closes the last run; an end tag inside the content is a fault the runs' parsing finds
    // (it leaves an element open).
    const std::string endTag = "</" + std::string(name) + ">";
    const std::string childEnd = "</" + std::string(child) + ">";
    const size_t target = std::max<size_t>(runBytes, 1);
    out.tag = tag;
    out.runs.clear();
    for (size_t begin = first;;) {
        size_t end = npos;
        bool last = false;
        const size_t cut = begin + target;
        if (cut < text.size()) {
            const std::string_view near = text.substr(0, std::min(text.size(), cut + target + childEnd.size()));
            for (size_t at = findText(near, childEnd, cut); at != npos; at = findText(near, childEnd, at + 1)) {
                size_t next = at + childEnd.size();
                while (next < text.size() && isSpace(text[next]))
                    ++next;
                if (text.compare(next, endTag.size(), endTag) == 0) {
                    end = next;
                    last = true;
                    break;
                }
                if (next + 1 < text.size() && text[next] == '<' && text[next + 1] != '/') {
                    end = next;
                    break;
                }
            }
        }
        if (end == npos) {
            // No child ends near the cut: the content ends before it, or this child is long.
            end = findText(text, endTag, begin);
            if (end == npos)
                return false;
            last = true;
        }
        out.runs.emplace_back(begin, end);
        if (last) {
            close = end;
            return true;
        }
        begin = end;
    }
}

} // namespace

bool SplitProjectText(const char *data, size_t size, size_t runBytes, TProjectPieces &out)
{
    out = TProjectPieces();
    const std::string_view text(data, size);
    if (!declaredUtf8(text))
        return false;
    size_t elOpen = 0, elClose = 0;
    if (!cutSection(text, 0, "Elements", "Element", runBytes, out.elements, elOpen, elClose)) {
        out.elements = TProjectSection();
        return false;
    }
    out.elements.outlineTag = out.elements.tag;
    // The log, when it follows the devices as the program writes it; else it stays in the
    // outline.
    size_t logOpen = size, logClose = size;
    if (!cutSection(text, elClose, "Log", "LogLine", runBytes, out.log, logOpen, logClose)) {
        out.log = TProjectSection();
        logOpen = logClose = size;
    } else {
        out.log.outlineTag = out.log.tag - (elClose - elOpen);
    }
    out.outline.reserve(size - (elClose - elOpen) - (logClose - logOpen));
    out.outline.insert(out.outline.end(), data, data + elOpen);
    out.outline.insert(out.outline.end(), data + elClose, data + logOpen);
    out.outline.insert(out.outline.end(), data + logClose, data + size);
    return true;
}
