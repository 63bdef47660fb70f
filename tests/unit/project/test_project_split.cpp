// Cutting a project file's text into runs that parse apart, and where it refuses to.
#include "project/ProjectSplit.h"

#include <gtest/gtest.h>
#include <pugixml.hpp>
#include <string>
#include <vector>

namespace {

// A project text as the program writes it: n devices, m log lines.
std::string projectText(int devices, int lines, const std::string &declaration = "encoding=\"UTF-8\"")
{
    std::string t = "<?xml version=\"1.0\" " + declaration + " standalone=\"yes\"?><Data><ProgramInfo>" +
                    "<XMLDataVersion>04</XMLDataVersion></ProgramInfo><ProjectSettings><ProjectName>a &lt;b&gt;" +
                    "</ProjectName></ProjectSettings><Elements Count=\"" + std::to_string(devices) + "\" ASM=\"ID\">";
    for (int i = 0; i < devices; ++i)
        t += "<Element ArrayIdent=\"1\"><ID>" + std::to_string(0x100000 + i) + "</ID><Mem00 Length=\"32\">" +
             "<MemData Block=\"0\">00112233</MemData></Mem00></Element>";
    t += "</Elements><Log>";
    for (int i = 0; i < lines; ++i)
        t += "<LogLine>" + std::to_string(i) + ":Ref_0:01:00:0801</LogLine>";
    t += "</Log></Data>";
    return t;
}

// The names and texts of the top-level elements of each run, in order.
std::vector<std::string> runContent(const std::string &text, const TProjectSection &section)
{
    std::vector<std::string> out;
    for (const auto &[begin, end] : section.runs) {
        pugi::xml_document d;
        EXPECT_TRUE(d.load_buffer(text.data() + begin, end - begin, pugi::parse_default | pugi::parse_fragment));
        for (pugi::xml_node x = d.first_child(); x; x = x.next_sibling())
            out.push_back(std::string(x.name()) + ":" + x.first_child().text().get());
    }
    return out;
}

std::vector<std::string> wholeContent(const pugi::xml_node &node)
{
    std::vector<std::string> out;
    for (pugi::xml_node x = node.first_child(); x; x = x.next_sibling())
        out.push_back(std::string(x.name()) + ":" + x.first_child().text().get());
    return out;
}

TEST(ProjectSplit, RunsAndOutlineMakeUpTheWholeFile)
{
    // The last: one device (the 50th) holds more text than two runs, so no cut is near.
    for (const auto &[devices, lines, runBytes, long50] : {std::tuple{200, 900, 4096, false},
                                                           {200, 0, 4096, false},
                                                           {3, 5, 1, false},
                                                           {1, 1, 1 << 20, false},
                                                           {500, 2000, 100000, false},
                                                           {200, 900, 4096, true}}) {
        SCOPED_TRACE(std::to_string(devices) + " devices, " + std::to_string(lines) + " lines, runs of " +
                     std::to_string(runBytes) + (long50 ? ", a long device" : ""));
        std::string text = projectText(devices, lines);
        if (long50) {
            const std::string id = "<ID>" + std::to_string(0x100000 + 50) + "</ID>";
            text.insert(text.find(id) + id.size(), "<Big>" + std::string(20000, 'A') + "</Big>");
        }
        TProjectPieces pieces;
        ASSERT_TRUE(SplitProjectText(text.data(), text.size(), size_t(runBytes), pieces));
        pugi::xml_document whole;
        ASSERT_TRUE(whole.load_buffer(text.data(), text.size()));
        const pugi::xml_node root = whole.child("Data");

        // Runs follow each other without gaps and hold whole elements.
        EXPECT_EQ(runContent(text, pieces.elements), wholeContent(root.child("Elements")));
        for (size_t i = 1; i < pieces.elements.runs.size(); ++i)
            EXPECT_EQ(pieces.elements.runs[i].first, pieces.elements.runs[i - 1].second);
        if (lines) {
            EXPECT_EQ(runContent(text, pieces.log), wholeContent(root.child("Log")));
        }
        // Runs are near the asked length (the last one takes the rest).
        for (size_t i = 0; i + 1 < pieces.elements.runs.size(); ++i)
            EXPECT_GE(pieces.elements.runs[i].second - pieces.elements.runs[i].first, size_t(runBytes));

        // The outline is the file without the cut content: its nodes are where the cut says.
        pugi::xml_document outline;
        ASSERT_TRUE(outline.load_buffer(pieces.outline.data(), pieces.outline.size()));
        const pugi::xml_node o = outline.child("Data");
        EXPECT_STREQ(o.child("ProjectSettings").child_value("ProjectName"), "a <b>");
        EXPECT_EQ(size_t(o.child("Elements").offset_debug()), pieces.elements.outlineTag + 1);
        EXPECT_FALSE(o.child("Elements").first_child());
        EXPECT_STREQ(o.child("Elements").attribute("Count").value(), std::to_string(devices).c_str());
        if (lines) {
            EXPECT_EQ(size_t(o.child("Log").offset_debug()), pieces.log.outlineTag + 1);
            EXPECT_FALSE(o.child("Log").first_child());
        }
    }
}

// Texts the cut must leave to a whole parse, and texts it cuts although a run will not parse
// (the loader then parses the file whole).
TEST(ProjectSplit, RefusesWhatItCannotBeTrustedWith)
{
    const std::string plain = projectText(50, 50);
    auto replaced = [&](const std::string &from, const std::string &to) {
        std::string t = plain;
        t.replace(t.find(from), from.size(), to);
        return t;
    };
    struct TCase {
        const char *what;
        std::string text;
        bool cut;
    } cases[] = {
        {"another encoding", projectText(50, 50, "encoding=\"windows-1250\""), false},
        {"UTF-16 byte-order mark", "\xFF\xFE" + plain, false},
        {"no declaration", plain.substr(plain.find("?>") + 2), true},
        {"a comment before the devices", replaced("<ProjectSettings>", "<!-- <Elements> --><ProjectSettings>"), false},
        {"a doctype", replaced("<Data>", "<!DOCTYPE Data><Data>"), false},
        {"no devices", replaced("<Elements Count=\"50\" ASM=\"ID\">", "<Elements Count=\"0\"/><X>"), false},
        {"a first child that is no device",
         replaced("<Elements Count=\"50\" ASM=\"ID\">", "<Elements Count=\"50\" ASM=\"ID\"><Other/>"), false},
        {"no end of the devices", replaced("</Elements>", "</Elementz>"), false},
        {"a \">\" in an attribute of Elements", replaced("ASM=\"ID\"", "ASM=\"I>D\""), true},
        {"a comment among the devices",
         replaced("</Element><Element ", "</Element><!-- </Element><Element> --><Element "), true},
    };
    for (const TCase &c : cases) {
        TProjectPieces pieces;
        EXPECT_EQ(SplitProjectText(c.text.data(), c.text.size(), 512, pieces), c.cut) << c.what;
    }
}

} // namespace
