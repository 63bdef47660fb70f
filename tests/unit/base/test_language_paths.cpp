// Every text the program's sources ask for by a whole literal language path is in both shipped
// language files. A path missing from a file shows "???" in that language (or nothing, where the
// code gives an empty default), and a test that brings its own language document never sees it.
//
// A literal counts as a language path when it is made of names joined by "/" and its first name
// is an element of a language file. Left out: a literal the code completes (joined to a number,
// a code or another part with "+", or a stem of element names such as "Sens/P0/Modify" for
// "Sens/P0/Modify0"), and the few literals of that shape that are no language path at all.
#include "base/LanguageTexts.h"

#include <QDirIterator>
#include <QFile>
#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <QString>
#include <QStringList>

#include <pugixml.hpp>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

namespace {

struct TPathLiteral {
    QString text;
    int line;
    bool joined; // "+" before or after it: the code completes it
};

// The string literals of a C++ source that have the shape of a language path, comments, character
// literals and raw strings skipped.
std::vector<TPathLiteral> PathLiterals(const QString &src)
{
    static const QRegularExpression pathShape(QStringLiteral("^[A-Za-z_][A-Za-z0-9_-]*(/[A-Za-z_][A-Za-z0-9_-]*)+$"));
    static const QRegularExpression wrapperBefore(
        QStringLiteral("(QStringLiteral|QLatin1String|QString|u8?|L)?\\s*\\(?\\s*$"));
    std::vector<TPathLiteral> out;
    int line = 1;
    const int n = int(src.size());
    // The next character that is not blank from i on (or before i, going back).
    auto nextCode = [&](int i) {
        while (i < n && src[i].isSpace())
            ++i;
        return i < n ? src[i] : QChar();
    };
    auto prevCode = [&](int i) {
        while (i >= 0 && src[i].isSpace())
            --i;
        return i >= 0 ? src[i] : QChar();
    };
    for (int i = 0; i < n; ++i) {
        const QChar c = src[i];
        if (c == QLatin1Char('\n')) {
            ++line;
        } else if (c == QLatin1Char('/') && i + 1 < n && src[i + 1] == QLatin1Char('/')) {
            while (i < n && src[i] != QLatin1Char('\n'))
                ++i;
            --i;
        } else if (c == QLatin1Char('/') && i + 1 < n && src[i + 1] == QLatin1Char('*')) {
            const int end = int(src.indexOf(QLatin1String("*/"), i + 2));
            const int stop = end < 0 ? n : end + 2;
            line += int(src.mid(i, stop - i).count(QLatin1Char('\n')));
            i = stop - 1;
        } else if (c == QLatin1Char('\'')) {
            int j = i + 1;
            while (j < n && src[j] != QLatin1Char('\'') && src[j] != QLatin1Char('\n'))
                j += src[j] == QLatin1Char('\\') ? 2 : 1;
            i = j;
        } else if (c == QLatin1Char('"') && i > 0 && src[i - 1] == QLatin1Char('R')) {
            const int open = int(src.indexOf(QLatin1Char('('), i));
            const QString close = QLatin1Char(')') + src.mid(i + 1, open - i - 1) + QLatin1Char('"');
            const int end = int(src.indexOf(close, open));
            const int stop = end < 0 ? n : end + int(close.size());
            line += int(src.mid(i, stop - i).count(QLatin1Char('\n')));
            i = stop - 1;
        } else if (c == QLatin1Char('"')) {
            QString text;
            int j = i + 1;
            for (; j < n && src[j] != QLatin1Char('"') && src[j] != QLatin1Char('\n'); ++j) {
                if (src[j] == QLatin1Char('\\') && j + 1 < n)
                    text += src[j++];
                text += src[j];
            }
            if (pathShape.match(text).hasMatch()) {
                // Before: the wrapper's name and bracket, then a "+"; after: the wrapper's
                // closing bracket, then a "+" (or the next literal of a joined pair).
                const QString before = src.mid(std::max(0, i - 40), i - std::max(0, i - 40));
                const QRegularExpressionMatch w = wrapperBefore.match(before);
                const int head = i - int(w.hasMatch() ? w.capturedLength(0) : 0) - 1;
                int k = j + 1;
                while (k < n && src[k].isSpace())
                    ++k;
                if (k < n && src[k] == QLatin1Char(')'))
                    ++k;
                const QChar after = nextCode(k);
                const bool joined = prevCode(head) == QLatin1Char('+') || after == QLatin1Char('+') ||
                                    nextCode(j + 1) == QLatin1Char('"');
                out.push_back({text, line, joined});
            }
            i = j;
        }
    }
    return out;
}

// A language file: every path by which the lookup finds an element (each tail of each element's
// chain of names), and its document.
struct TLanguageFile {
    QString name;
    std::unique_ptr<pugi::xml_document> doc = std::make_unique<pugi::xml_document>();
    QSet<QString> paths;
    QSet<QString> names;
};

void Load(TLanguageFile &f)
{
    const QString file = QStringLiteral(FENDRAL_SOURCE_DIR "/lang/") + f.name;
    ASSERT_TRUE(f.doc->load_file(file.toUtf8().constData())) << file.toStdString();
    std::vector<QString> chain;
    std::function<void(pugi::xml_node)> walk = [&](pugi::xml_node node) {
        for (pugi::xml_node c = node.first_child(); c; c = c.next_sibling()) {
            if (c.type() != pugi::node_element)
                continue;
            chain.push_back(QString::fromUtf8(c.name()));
            f.names.insert(chain.back());
            QString tail;
            for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
                tail = tail.isEmpty() ? *it : *it + QLatin1Char('/') + tail;
                f.paths.insert(tail);
            }
            walk(c);
            chain.pop_back();
        }
    };
    walk(*f.doc);
}

// Why the file cannot give the text of a path ("" when it can).
QString Missing(const TLanguageFile &f, const QString &path)
{
    if (!f.paths.contains(path))
        return QStringLiteral("no such element");
    const QString text = LngGetText(f.doc.get(), path);
    if (text.startsWith(QLatin1String("???")) || text == QLatin1String("!!!"))
        return QStringLiteral("looked up as ") + text;
    return QString();
}

// Literals of a path's shape that are no language path: headings of the developers' grids and
// keys of the settings file whose first name happens to name a language element too.
const QHash<QString, const char *> &NotLanguagePaths()
{
    static const QHash<QString, const char *> list = {
        {QStringLiteral("Group/RdGroup"), "a column heading of the DALI window's slot grid"},
        {QStringLiteral("Listening/FormWidth"), "the listening window's width in the settings file"},
    };
    return list;
}

} // namespace

// The scanner itself: what counts as a whole literal path and what as one the code completes.
TEST(LanguagePaths, TheScannerTellsWholePathsFromCompletedOnes)
{
    const QString src = QStringLiteral("a = LngText(doc, QStringLiteral(\"Base/Config/Label\"));\n"
                                       "b = LngText(QStringLiteral(\"Sens/P0/Modify\") + QString::number(i));\n"
                                       "c = LngText(prefix + QLatin1String(\"DATA/DB\"));\n"
                                       "// d = LngText(\"In/A/Comment\");\n"
                                       "/* e = \"In/Block/Comment\" */ f = cond ? \"OBJTypes/OBJType41info\" : '\"';\n"
                                       "g = \"text with blanks/x\"; h = \"Img/ID_\" \"x\"; i = R\"(Raw/Path)\";\n");
    const std::vector<TPathLiteral> lits = PathLiterals(src);
    ASSERT_EQ(lits.size(), 5u);
    EXPECT_EQ(lits[0].text, QStringLiteral("Base/Config/Label"));
    EXPECT_FALSE(lits[0].joined);
    EXPECT_EQ(lits[1].text, QStringLiteral("Sens/P0/Modify"));
    EXPECT_TRUE(lits[1].joined);
    EXPECT_EQ(lits[2].text, QStringLiteral("DATA/DB"));
    EXPECT_TRUE(lits[2].joined);
    EXPECT_EQ(lits[3].text, QStringLiteral("OBJTypes/OBJType41info"));
    EXPECT_EQ(lits[3].line, 5);
    EXPECT_FALSE(lits[3].joined);
    EXPECT_EQ(lits[4].text, QStringLiteral("Img/ID_"));
    EXPECT_TRUE(lits[4].joined);
}

TEST(LanguagePaths, EveryWholeLiteralPathIsInBothLanguageFiles)
{
    TLanguageFile files[2];
    files[0].name = QStringLiteral("EN.lng");
    files[1].name = QStringLiteral("CZ.lng");
    for (TLanguageFile &f : files) {
        Load(f);
        if (HasFatalFailure())
            return;
    }
    // A stem is a path no file holds an element for, but that starts the names of elements.
    auto isStem = [&files](const QString &path) {
        for (const TLanguageFile &f : files)
            if (f.paths.contains(path))
                return false;
        for (const TLanguageFile &f : files)
            for (const QString &p : f.paths)
                if (p.size() > path.size() && p.startsWith(path) && !p.mid(path.size()).contains(QLatin1Char('/')))
                    return true;
        return false;
    };

    QStringList found;
    int checked = 0;
    QDirIterator it(QStringLiteral(FENDRAL_SOURCE_DIR "/src"), {QStringLiteral("*.cpp"), QStringLiteral("*.h")},
                    QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString file = it.next();
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << file.toStdString();
        const QString where = file.mid(int(qstrlen(FENDRAL_SOURCE_DIR)) + 1);
        for (const TPathLiteral &lit : PathLiterals(QString::fromUtf8(f.readAll()))) {
            const QString first = lit.text.section(QLatin1Char('/'), 0, 0);
            if (lit.joined || NotLanguagePaths().contains(lit.text) ||
                (!files[0].names.contains(first) && !files[1].names.contains(first)))
                continue;
            ++checked;
            QStringList missing;
            // A count text (LngCountText) is the parent of its three forms.
            auto countText = [&lit](const TLanguageFile &lng) {
                for (const char *form : {"/One", "/Few", "/Many"})
                    if (!Missing(lng, lit.text + QLatin1String(form)).isEmpty())
                        return false;
                return true;
            };
            for (const TLanguageFile &lng : files)
                if (const QString why = Missing(lng, lit.text); !why.isEmpty() && !countText(lng))
                    missing << QStringLiteral("%1:%2: \"%3\" not in %4 (%5)")
                                   .arg(where)
                                   .arg(lit.line)
                                   .arg(lit.text, lng.name, why);
            if (!missing.isEmpty() && !isStem(lit.text))
                found << missing;
        }
    }
    EXPECT_GT(checked, 1000) << "the sources' language paths were not found";
    EXPECT_TRUE(found.isEmpty()) << found.join(QLatin1Char('\n')).toStdString();
}
