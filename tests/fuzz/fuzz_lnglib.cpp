// Language texts: a language file is outside input (users translate and exchange them), and
// its texts can name further paths (aliases). Input: three lines (a lookup path, a second path,
// a placeholder), then the language document.
#include "FuzzSupport.h"
#include "base/LanguageTexts.h"

#include <pugixml.hpp>

namespace {

bool IsMarker(const QString &t) { return t == QLatin1String(LNG_MISSING) || t == QLatin1String(LNG_ERROR); }

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString path = QString::fromUtf8(fuzz::TakeLine(data, size));
    const QString path2 = QString::fromUtf8(fuzz::TakeLine(data, size));
    const QString placeholder = QString::fromUtf8(fuzz::TakeLine(data, size));
    const QByteArray xml = fuzz::Rest(data, size);

    auto doc = std::make_unique<pugi::xml_document>();
    doc->load_buffer(xml.constData(), size_t(xml.size()));

    const QString text = LngGetText(doc.get(), path);
    // Literal captions come back as they stand, whatever the document holds.
    if (!path.isEmpty() && (path.contains(' ') || path.endsWith('/')))
        FUZZ_CHECK(text == path);
    if (path.isEmpty())
        FUZZ_CHECK(text.isEmpty());

    const QString alt = LngGetTextAlt(doc.get(), path, path2);
    FUZZ_CHECK(alt == (IsMarker(text) ? LngGetText(doc.get(), path2) : text));
    const QString def = LngGetTextDef(doc.get(), path, QStringLiteral("default"));
    FUZZ_CHECK(def == (IsMarker(text) ? QStringLiteral("default") : text));
    const QString repl = LngGetTextRepl(doc.get(), path, placeholder, QStringLiteral("<value>"));
    if (placeholder.isEmpty())
        FUZZ_CHECK(repl == text);

    // Paths are checked before they reach the XPath engine; a path that passes is one the
    // helpers accept too.
    XmlSelectChild(*doc, path, path2);
    XmlSelectChild(*doc, path2, path2);
    if (const pugi::xml_node forced = XmlForceNode(*doc, path, path2)) {
        FUZZ_CHECK(LngIsSafePath(path) && LngIsSafePath(path2));
        const QString last = path.mid(path.lastIndexOf('/') + 1);
        FUZZ_CHECK(QString::fromUtf8(forced.name()) == last);
    }

    // The same lookups through the current document, and the builders that use it.
    const QString again = LngGetText(doc.get(), path);
    LngSetDocument(std::move(doc));
    FUZZ_CHECK(LngText(path) == again);
    LngTextAlt(path, path2);
    LngChannelName(int(xml.size()) - 2);
    LngMinutesStr(int(xml.size() % 9) - 1, xml.size() % 2 == 0);
    LngSetDocument(nullptr);
    return 0;
}
