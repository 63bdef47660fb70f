#include "base/LanguageTexts.h"
#include "base/LngCount.h"

#include "base/Codings.h"

#include <QHash>
#include <QStringList>
#include <algorithm>
#include <atomic>
#include <string>
#include <string_view>
#include <vector>

namespace {

std::unique_ptr<pugi::xml_document> g_document;

// The elements of the current document by their own names, built once when the document is
// set: one flat array of (name, element) sorted by name and, within a name, in document order.
// "//" + path selects the first element, in document order, whose own name and the names of its
// nearest ancestors are the path's segments; so a lookup takes the elements named like the
// path's last segment, in document order, and keeps the first whose ancestors carry the other
// segments. The names point into the document, which lives as long as the array. A lookup only
// reads the array and the document.
struct TNamedElement {
    std::string_view name;
    pugi::xml_node node;
};
std::vector<TNamedElement> g_elements;

// The texts already looked up in the current document, each thread its own: device and channel
// names ask for the same few hundred texts thousands of times, and a project's open makes its
// devices on several threads. A document set anew (another language) starts them again; a
// thread's memo is emptied when it grows past its bound, so paths built at run time cannot
// make it grow without end.
std::atomic<uint64_t> g_documentGeneration{0};
struct TTextMemo {
    uint64_t generation = ~uint64_t(0);
    QHash<QString, QString> texts;
};
thread_local TTextMemo t_memo;
constexpr qsizetype kMemoMost = 8192;

enum class TSelect { Found, Missing, Error };

// Runs one XPath expression; parse errors and allocation failures come back as Error.
TSelect Select(const pugi::xml_node &node, const QString &xpath, pugi::xml_node &out)
{
    out = pugi::xml_node();
    if (!node)
        return TSelect::Missing;
    try {
        const std::string expr = xpath.toStdString();
        pugi::xpath_query query(expr.c_str());
        if (!query)
            return TSelect::Error;
        out = node.select_node(query).node();
        return out ? TSelect::Found : TSelect::Missing;
    } catch (...) {
        return TSelect::Error;
    }
}

// The element's own text; false when it holds elements instead of text.
bool ElementText(const pugi::xml_node &node, QString &out)
{
    std::string text;
    for (const pugi::xml_node &child : node.children()) {
        switch (child.type()) {
        case pugi::node_pcdata:
        case pugi::node_cdata:
            text += child.value();
            break;
        case pugi::node_element:
            return false;
        default:
            break; // comments and processing instructions are not text
        }
    }
    out = QString::fromUtf8(text.c_str());
    return true;
}

QString MissingText(const QString &path)
{
    // Hints that nobody wrote show nothing rather than "???".
    return path.contains(QLatin1String("Hint")) ? QString() : QString::fromLatin1(LNG_MISSING);
}

// What a found element gives: its text, "!!!" when it holds elements, "???(source)" for an
// empty translation with a recorded source text.
QString FoundText(const pugi::xml_node &node)
{
    QString text;
    if (!ElementText(node, text))
        return QString::fromLatin1(LNG_ERROR);
    if (text.isEmpty()) {
        const pugi::xml_attribute src = node.attribute("srctxt");
        if (src)
            return QStringLiteral("\?\?\?(") + QString::fromUtf8(src.value()) + ')';
    }
    return text;
}

void BuildIndex(const pugi::xml_document *doc)
{
    g_elements.clear();
    if (!doc)
        return;
    // Iterative walk in document order (documents may nest deeper than the stack allows).
    pugi::xml_node node = doc->first_child();
    while (node) {
        const bool element = node.type() == pugi::node_element;
        if (element)
            g_elements.push_back({std::string_view(node.name()), node});
        if (element && node.first_child()) {
            node = node.first_child();
            continue;
        }
        while (node && !node.next_sibling())
            node = node.parent();
        if (node)
            node = node.next_sibling();
    }
    // Stable: elements of one name stay in document order.
    std::stable_sort(g_elements.begin(), g_elements.end(),
                     [](const TNamedElement &a, const TNamedElement &b) { return a.name < b.name; });
}

// The first element in document order that the path names (its segments are checked safe), or
// none.
pugi::xml_node FindIndexed(const QString &path)
{
    const QByteArray utf8 = path.toUtf8();
    const std::string_view whole(utf8.constData(), size_t(utf8.size()));
    const size_t lastSlash = whole.rfind('/');
    const std::string_view leaf = lastSlash == std::string_view::npos ? whole : whole.substr(lastSlash + 1);
    const auto byName = [](const TNamedElement &e, std::string_view name) { return e.name < name; };
    for (auto it = std::lower_bound(g_elements.begin(), g_elements.end(), leaf, byName);
         it != g_elements.end() && it->name == leaf; ++it) {
        // The segments before the leaf, from the right, against the element's ancestors.
        pugi::xml_node up = it->node;
        bool match = true;
        size_t end = lastSlash;
        while (match && end != std::string_view::npos) {
            const size_t slash = end == 0 ? std::string_view::npos : whole.rfind('/', end - 1);
            const size_t from = slash == std::string_view::npos ? 0 : slash + 1;
            up = up.parent();
            match = up.type() == pugi::node_element && std::string_view(up.name()) == whole.substr(from, end - from);
            end = slash;
        }
        if (match)
            return it->node;
    }
    return pugi::xml_node();
}

// One pass of the lookup: the element's text or a marker.
QString LookupOnce(const pugi::xml_document *doc, const QString &path)
{
    if (!doc || !LngIsSafePath(path))
        return MissingText(path);
    if (doc == g_document.get()) {
        const pugi::xml_node node = FindIndexed(path);
        return node ? FoundText(node) : MissingText(path);
    }
    pugi::xml_node node;
    switch (Select(*doc, QStringLiteral("//") + path, node)) {
    case TSelect::Error:
        return QString::fromLatin1(LNG_ERROR);
    case TSelect::Missing:
        return MissingText(path);
    case TSelect::Found:
        break;
    }
    return FoundText(node);
}

bool IsMarker(const QString &text) { return text == QLatin1String(LNG_MISSING) || text == QLatin1String(LNG_ERROR); }

// The text of a path, its aliases followed.
QString Resolve(const pugi::xml_document *doc, const QString &path)
{
    QString current = path;
    QString result;
    // Up to three aliases resolve; a fourth leaves "???".
    for (int pass = 0; pass < 4; ++pass) {
        result = LookupOnce(doc, current);
        if (!result.startsWith(QLatin1String(LNG_ALIAS)))
            return result;
        QString next;
        if (result.size() > 3 && result[3] == '.') {
            // Relative: keep the current path up to its last "/" at position 5 or later.
            QString kept;
            for (int pos = int(current.size()); pos >= 5; --pos) {
                if (current[pos - 1] == '/') {
                    kept = current.left(pos);
                    break;
                }
            }
            next = kept + result.mid(4, 200);
        } else {
            next = result.mid(3, 200);
        }
        result = QString::fromLatin1(LNG_MISSING);
        current = next;
    }
    return result;
}

} // namespace

const pugi::xml_document *lngSoubor() { return g_document.get(); }

void LngSetDocument(std::unique_ptr<pugi::xml_document> doc)
{
    g_document = std::move(doc);
    BuildIndex(g_document.get());
    g_documentGeneration.fetch_add(1, std::memory_order_release);
}

bool LngIsSafePath(const QString &path)
{
    if (path.isEmpty())
        return false;
    bool segmentStart = true;
    for (const QChar qc : path) {
        const char16_t c = qc.unicode();
        const bool letter = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_';
        const bool digit = c >= '0' && c <= '9';
        if (c == '/') {
            if (segmentStart)
                return false; // empty segment: "//", a leading or a final "/"
            segmentStart = true;
            continue;
        }
        // A name starts with a letter or "_"; digits and "-" may follow.
        if (segmentStart ? !letter : !(letter || digit || c == '-'))
            return false;
        segmentStart = false;
    }
    return !segmentStart;
}

QString LngGetText(const pugi::xml_document *doc, const QString &path)
{
    if (path.isEmpty())
        return QString();
    // Callers pass literal captions through the lookup: a blank or a final "/" marks them.
    if (path.contains(' ') || path.endsWith('/'))
        return path;
    if (!doc)
        doc = g_document.get();
    if (!doc || doc != g_document.get())
        return Resolve(doc, path);

    TTextMemo &memo = t_memo;
    const uint64_t generation = g_documentGeneration.load(std::memory_order_acquire);
    if (memo.generation != generation) {
        memo.texts.clear();
        memo.generation = generation;
    }
    if (const auto it = memo.texts.constFind(path); it != memo.texts.cend())
        return it.value();
    QString text = Resolve(doc, path);
    if (memo.texts.size() >= kMemoMost)
        memo.texts.clear();
    memo.texts.insert(path, text);
    return text;
}

QString LngGetText(const QString &path) { return LngGetText(nullptr, path); }

QString LngGetTextAlt(const pugi::xml_document *doc, const QString &path, const QString &path2)
{
    const QString text = LngGetText(doc, path);
    return IsMarker(text) ? LngGetText(doc, path2) : text;
}

QString LngGetTextDef(const pugi::xml_document *doc, const QString &path, const QString &def)
{
    const QString text = LngGetText(doc, path);
    return IsMarker(text) ? def : text;
}

QString LngGetTextRepl(const pugi::xml_document *doc, const QString &path, const QString &placeholder,
                       const QString &value)
{
    const QString text = LngGetText(doc, path);
    return placeholder.isEmpty() ? text : ReplaceSubStr(text, placeholder, value, true);
}

QString LngText(const QString &path) { return LngGetText(nullptr, path); }
QString LngText(const pugi::xml_document *doc, const QString &path) { return LngGetText(doc, path); }
QString LngTextAlt(const QString &path, const QString &path2) { return LngGetTextAlt(nullptr, path, path2); }
QString LngTextAlt(const pugi::xml_document *doc, const QString &path, const QString &path2)
{
    return LngGetTextAlt(doc, path, path2);
}
QString LngTextDef(const QString &path, const QString &def) { return LngGetTextDef(nullptr, path, def); }
QString LngTextDef(const pugi::xml_document *doc, const QString &path, const QString &def)
{
    return LngGetTextDef(doc, path, def);
}

QString LngChannelName(int index)
{
    return LngGetTextDef(nullptr, QStringLiteral("Base/Config/Channel"), QStringLiteral("Kanal")) + ' ' +
           QString::number(qint64(index) + 1);
}

QString LngMinutesStr(int minutes, bool pluralForms)
{
    if (minutes <= 0)
        return QStringLiteral("-");
    QString unit;
    if (!pluralForms)
        unit =
            LngGetTextDef(nullptr, QStringLiteral("Base/Config/TimeSettings/UnitMinutesAbbr"), QStringLiteral("min."));
    else if (minutes == 1)
        unit = LngGetTextDef(nullptr, QStringLiteral("Base/Config/TimeSettings/UnitMinute1"), QStringLiteral("minute"));
    else if (minutes <= 4)
        unit =
            LngGetTextDef(nullptr, QStringLiteral("Base/Config/TimeSettings/UnitMinutes2"), QStringLiteral("minutes"));
    else
        unit =
            LngGetTextDef(nullptr, QStringLiteral("Base/Config/TimeSettings/UnitMinutes5"), QStringLiteral("minutes"));
    return QString::number(minutes) + ' ' + unit;
}

TLngCountForm LngCountForm(int64_t n)
{
    if (n == 1)
        return TLngCountForm::One;
    if (n >= 2 && n <= 4)
        return TLngCountForm::Few;
    return TLngCountForm::Many;
}

QString LngCzechOfPreposition(int64_t n)
{
    uint64_t v = n < 0 ? uint64_t(0) - uint64_t(n) : uint64_t(n);
    // The spoken number begins with the count of its highest order: "dvou milionů", "pěti
    // tisíc", "tří set"; that order's own word when its count is one ("milionu", "tisíce", "sta").
    const bool voiced[10] = {false, false, true, true, true, false, true, true, false, false};
    for (;;) {
        if (v >= 1000000) {
            v /= 1000000;
            if (v == 1)
                return QStringLiteral("z"); // z milionu
        } else if (v >= 1000) {
            v /= 1000;
            if (v == 1)
                return QStringLiteral("z"); // z tisíce
        } else if (v >= 100) {
            v /= 100;
            if (v == 1)
                return QStringLiteral("ze"); // ze sta
        } else {
            break;
        }
    }
    bool ze;
    if (v >= 20)
        ze = voiced[v / 10]; // ze dvaceti, ze třiceti, ze čtyřiceti, z padesáti, ze šedesáti ...
    else if (v >= 10)
        ze = v == 12 || v == 13 || v == 14 || v == 16 || v == 17; // ze dvanácti ... ze sedmnácti
    else
        ze = voiced[v]; // ze dvou, ze tří, ze čtyř, ze šesti, ze sedmi
    return ze ? QStringLiteral("ze") : QStringLiteral("z");
}

QString LngCountFormText(const QString &path, int64_t n)
{
    const TLngCountForm form = LngCountForm(n);
    const QString name = form == TLngCountForm::One   ? QStringLiteral("/One")
                         : form == TLngCountForm::Few ? QStringLiteral("/Few")
                                                      : QStringLiteral("/Many");
    return LngText(path + name);
}

QString LngCountText(const QString &path, int64_t n, int64_t part)
{
    QString text = LngCountFormText(path, n);
    // The numbers hold no "%": each replacement leaves the others' placeholders as they were.
    return text.replace(QLatin1String("%z"), LngCzechOfPreposition(n))
        .replace(QLatin1String("%d"), QString::number(part))
        .replace(QLatin1String("%n"), QString::number(n));
}

pugi::xml_node XmlSelectNode(const pugi::xml_node &node, const QString &xpath)
{
    pugi::xml_node out;
    Select(node, xpath, out);
    return out;
}

pugi::xml_node XmlSelectChild(const pugi::xml_node &node, const QString &name, const QString &parent)
{
    if (!LngIsSafePath(name) || !LngIsSafePath(parent))
        return pugi::xml_node();
    if (name == parent)
        return XmlSelectNode(node, QStringLiteral("//") + parent);
    return XmlSelectNode(node, QStringLiteral("//") + parent + '/' + name);
}

pugi::xml_node XmlForceNode(const pugi::xml_node &node, const QString &path, const QString &parent)
{
    if (!node || !LngIsSafePath(path) || !LngIsSafePath(parent))
        return pugi::xml_node();
    const QString head = QStringLiteral("//") + parent + '/';
    if (pugi::xml_node found = XmlSelectNode(node, head + path))
        return found;
    // Find the deepest part of the path that exists; the rest is created below it.
    QStringList missing;
    QString prefix = path;
    pugi::xml_node start;
    while (!prefix.isEmpty()) {
        const int slash = int(prefix.lastIndexOf('/'));
        missing.prepend(prefix.mid(slash + 1));
        prefix = slash < 0 ? QString() : prefix.left(slash);
        if (!prefix.isEmpty() && (start = XmlSelectNode(node, head + prefix)))
            break;
    }
    if (!start)
        start = node;
    for (const QString &segment : missing) {
        start = start.append_child(segment.toUtf8().constData());
        if (!start)
            return pugi::xml_node(); // the node cannot hold elements
    }
    return start;
}

// ---- TLngCache

TLngCache::TLngCache(int nTotalItemsCount)
{
    itCount_ = nTotalItemsCount < 0 ? 100u : uint32_t(nTotalItemsCount);
    Items_.resize(itCount_);
    Clear();
}

TLngCache::~TLngCache() { Clear(); }

void TLngCache::Clear()
{
    itUsed_ = 0;
    itMinID_ = 0x7FFFFFFF;
    itMaxID_ = 0;
    for (TLngRec &r : Items_) {
        r.TextID = 0;
        r.Text.clear();
    }
}

int TLngCache::AddText(uint32_t aTextID, const QString &nText)
{
    if (aTextID == 0)
        return -1;
    uint32_t i = 0;
    for (; i < itUsed_; ++i) {
        if (Items_[i].TextID == aTextID) {
            // Replacing needs no room, so it works on a full cache too.
            Items_[i].Text = nText;
            return int(i);
        }
        if (Items_[i].TextID > aTextID)
            break;
    }
    if (itUsed_ >= itCount_)
        return -1;
    for (uint32_t j = itUsed_; j > i; --j)
        Items_[j] = std::move(Items_[j - 1]);
    Items_[i].TextID = aTextID;
    Items_[i].Text = nText;
    ++itUsed_;
    if (aTextID < itMinID_)
        itMinID_ = aTextID;
    if (aTextID > itMaxID_)
        itMaxID_ = aTextID;
    return int(i);
}

int TLngCache::AddTextStr(uint32_t aTextID, const QString &nText, QString &result)
{
    result = nText;
    return AddText(aTextID, nText);
}

int TLngCache::AddFromLngDef(uint32_t aTextID, const QString &Cesta, QString &result, const QString &DefText)
{
    result = LngGetTextDef(nullptr, Cesta, DefText);
    return AddText(aTextID, result);
}

bool TLngCache::Find(uint32_t aTextID, QString &text) const
{
    if (itUsed_ == 0 || aTextID < itMinID_ || aTextID > itMaxID_)
        return false;
    for (uint32_t i = 0; i < itUsed_; ++i) {
        if (Items_[i].TextID == aTextID) {
            text = Items_[i].Text;
            return true;
        }
    }
    return false;
}

bool TLngCache::TryGetText(uint32_t aTextID, QString &nText) const
{
    if (Find(aTextID, nText))
        return false;
    nText.clear();
    return true;
}

void TLngCache::GetText(uint32_t aTextID, QString &result) const
{
    if (!Find(aTextID, result))
        result.clear();
}

QString TLngCache::GetText(uint32_t aTextID) const
{
    QString text;
    GetText(aTextID, text);
    return text;
}

QString TLngCache::GetTextByIndex(int aIndex) const
{
    return aIndex >= 0 && uint32_t(aIndex) < itUsed_ ? Items_[aIndex].Text : QString();
}

TLngCache &LngTextCache()
{
    static TLngCache cache(500);
    return cache;
}
