// No Czech in the English program: the English language file and the texts the windows hold
// themselves (string literals of the window sources, the strings of their forms) carry no Czech
// letter and none of the Czech words this program's captions use. A new Czech caption, a Czech
// default behind a language path or a form left with its Czech placeholder fails here; the Czech
// texts belong in lang/CZ.lng under a path both files have.
#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QSet>
#include <QString>
#include <QStringList>

#include <pugixml.hpp>

#include <algorithm>

#include <gtest/gtest.h>

namespace {

// Letters of Czech that English never uses.
const QRegularExpression &CzechLetter()
{
    static const QRegularExpression re(QStringLiteral("[áčďéěíňóřšťúůýžÁČĎÉĚÍŇÓŘŠŤÚŮÝŽ]"));
    return re;
}

// The common words of the Czech captions (lang/CZ.lng and the captions the code holds), without their
// accents: a text that drops the accents still reads as Czech.
const QSet<QString> &CzechWords()
{
    static const QSet<QString> words = [] {
        const QString list = QStringLiteral(
            "nastaveni pristroj pristroje pristroju ovladac hodnota hodnoty hodnotu tlacitko tlacitka tlacitek "
            "tlacitkem cidlo cidla zarizeni stav stavu nastenny vypnout zapnout vypnuto zapnuto zapnuti vypnuti "
            "projektu kanal kanalu kanaly osvetleni vystup vystupu vystupy vstup vstupu vstupy skupina skupiny "
            "nastavit pohybu uroven urovne nazev prvku soubor nebo vysilac vysilace vysilani vazba vazby pridat "
            "doba jako rezim smazat heslo nacist zprava zpravy normalni stmivac stmivani neni nelze svitidla rele "
            "teploty teplota umisteni zapsat spojeni zavrit casovac krivka funkce znovu ulozit zaznam cislo "
            "aplikace otevrit nahoru vsechny zadejte odeslat dolu pouzit korekce mereni vlastni pocatecni napajeni "
            "hledani promenne brana zaluzie cteni pamet pocet vychozi zobrazit tabulka aktivni svetlo prikaz "
            "neplatna neplatny neplatne dalsi konfigurace zrusit pohon rolet zmena popis zpozdeni sekundy akce "
            "porucha chyba povoleno zdroj napeti senzor senzoru snimac probiha prisvit prisvitu prostredi "
            "testovaci pripojeno specialni potlaceni neprodluzovat jazyky hotovo vyjmout seznamu seznam "
            "zapisu makra desitkove komunikace odhlaseni prihlaseni stisku trasa trasy obecna zadana prenos "
            "nekorektni smena blikani vyvoj vzorky identifikace hodnot");
        const QStringList split = list.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        return QSet<QString>(split.begin(), split.end());
    }();
    return words;
}

// The first Czech word of a text (its accents dropped, any case), or empty.
QString CzechWordIn(const QString &text)
{
    QString plain;
    for (QChar c : text.normalized(QString::NormalizationForm_D))
        if (c.category() != QChar::Mark_NonSpacing)
            plain += c;
    static const QRegularExpression notLetter(QStringLiteral("[^a-z]+"));
    for (const QString &w : plain.toLower().split(notLetter, Qt::SkipEmptyParts))
        if (CzechWords().contains(w))
            return w;
    return QString();
}

// Why a text a user may see reads as Czech; empty when it does not.
QString WhyCzech(const QString &text)
{
    if (const QRegularExpressionMatch m = CzechLetter().match(text); m.hasMatch())
        return QStringLiteral("letter ") + m.captured(0);
    if (const QString w = CzechWordIn(text); !w.isEmpty())
        return QStringLiteral("word ") + w;
    return QString();
}

// The string literals of a C++ source with their line numbers, comments left out.
struct TLiteral {
    int line;
    QString text;
    QString lineText;
};
std::vector<TLiteral> Literals(const QString &source)
{
    std::vector<TLiteral> out;
    const QStringList lines = source.split(QLatin1Char('\n'));
    bool inBlock = false;
    for (int n = 0; n < lines.size(); ++n) {
        const QString &l = lines[n];
        for (int i = 0; i < l.size(); ++i) {
            if (inBlock) {
                if (l.mid(i, 2) == QLatin1String("*/")) {
                    inBlock = false;
                    ++i;
                }
                continue;
            }
            if (l.mid(i, 2) == QLatin1String("//"))
                break;
            if (l.mid(i, 2) == QLatin1String("/*")) {
                inBlock = true;
                ++i;
                continue;
            }
            if (l[i] == QLatin1Char('\'')) { // a character literal, '"' among them
                const int end = int(l.indexOf(QLatin1Char('\''), i + (l.mid(i + 1, 1) == QLatin1String("\\") ? 3 : 2)));
                i = end < 0 ? int(l.size()) : end;
                continue;
            }
            if (l[i] != QLatin1Char('"'))
                continue;
            QString text;
            int j = i + 1;
            for (; j < l.size() && l[j] != QLatin1Char('"'); ++j) {
                if (l[j] == QLatin1Char('\\') && j + 1 < l.size())
                    text += l[j++];
                text += l[j];
            }
            out.push_back({n + 1, text, l});
            i = j;
        }
    }
    return out;
}

// A literal a user may read: a caption has a blank or a letter outside plain identifiers, and a
// language path's default is read when the file lacks the path. Object names, language paths and
// keys are identifiers the code and the language files share.
bool ShownLiteral(const TLiteral &lit)
{
    static const QRegularExpression identifier(QStringLiteral("^[A-Za-z0-9_/%.:#$-]*$"));
    if (!identifier.match(lit.text).hasMatch())
        return true;
    static const QRegularExpression languageDefault(QStringLiteral("LngTextDef|LngGetTextDef|defaults\\["));
    return languageDefault.match(lit.lineText).hasMatch();
}

QString ReadFile(const QString &path)
{
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << path.toStdString();
    return QString::fromUtf8(f.readAll());
}

} // namespace

// The check itself: Czech letters, Czech words with and without accents, and what it lets pass.
TEST(EnglishTexts, TheCheckFindsCzechWithAndWithoutAccents)
{
    struct TCase {
        const char *text;
        bool czech;
    };
    const TCase cases[] = {
        {"Neplatná data nastavení senzoru osvětlení!", true},
        {"Neplatna data nastaveni senzoru osvetleni!", true},
        {"Kanal", true},
        {"Test zapisu do VAR", true},
        {">DS: komunikace s objekty", true},
        {"Neni nastavena obecna trasa.", true},
        {"Konec stisku [ON1]", true},
        {">DS: Memory read: transmitters", false},
        {"Macro test", false},
        {"Stav relé", true},
        {"Settings - Valve drive > Kitchen (ID:3D0B40)", false},
        {"Channel 1 state", false},
        {"Pulse counter, 2 inputs", false},
        {"Start", false},
    };
    for (const TCase &c : cases)
        EXPECT_EQ(!WhyCzech(QString::fromUtf8(c.text)).isEmpty(), c.czech) << c.text;
    const std::vector<TLiteral> lits =
        Literals(QStringLiteral("a(\"Stav\"); // \"Kanal\"\nb('\"', \"x \\\"y\\\" z\");"));
    ASSERT_EQ(lits.size(), 2u);
    EXPECT_EQ(lits[0].text, QStringLiteral("Stav"));
    EXPECT_EQ(lits[1].text, QStringLiteral("x \\\"y\\\" z"));
    EXPECT_FALSE(ShownLiteral(lits[0])) << "a bare identifier is an object name or a path";
    EXPECT_TRUE(ShownLiteral({1, QStringLiteral("Kanal"), QStringLiteral("LngTextDef(p, \"Kanal\")")}));
}

// Every text of the English language file. The pangrams are the samples of other languages'
// letters that the code-page test sends on purpose.
TEST(EnglishTexts, TheEnglishLanguageFileHoldsNoCzech)
{
    pugi::xml_document doc;
    ASSERT_TRUE(doc.load_file(FENDRAL_SOURCE_DIR "/lang/EN.lng"));
    QStringList found;
    struct TWalker : pugi::xml_tree_walker {
        QStringList *found;
        bool for_each(pugi::xml_node &n) override
        {
            if (QString::fromUtf8(n.parent().name()).startsWith(QLatin1String("Pangram")))
                return true;
            auto check = [this, &n](const QString &text) {
                if (const QString why = WhyCzech(text); !why.isEmpty())
                    *found << QString::fromUtf8(n.path().c_str()) + QStringLiteral(": ") + text + QStringLiteral(" (") +
                                  why + QLatin1Char(')');
            };
            if (n.type() == pugi::node_pcdata)
                check(QString::fromUtf8(n.value()));
            for (const pugi::xml_attribute &a : n.attributes())
                check(QString::fromUtf8(a.value()));
            return true;
        }
    } walker;
    walker.found = &found;
    doc.traverse(walker);
    EXPECT_TRUE(found.isEmpty()) << found.join(QLatin1Char('\n')).toStdString();
}

// The windows' own texts: every form's strings and every literal of a window source that a user
// may read; and the same of the sources that make the texts of the message log and of the
// developer windows without being window sources themselves (the log's decoder, the developer
// panel, the links' debugging captions, the light sensors', the data transceiver tester's and the
// IP gateway's developer views). What a file written for other programs holds (an element of an
// XML file) is no text the program shows.
TEST(EnglishTexts, TheWindowSourcesHoldNoCzech)
{
    static const QStringList shownByOthers = {
        QStringLiteral("src/messages/MessageLogText.cpp"),
        QStringLiteral("src/messages/MessageLog.cpp"),
        QStringLiteral("src/messages/MessageLayer.cpp"),
        QStringLiteral("src/commlog/"),
        QStringLiteral("src/devtools/"),
        QStringLiteral("src/links/LinkActions.cpp"),
        QStringLiteral("src/devices/lightreg/TrVz"),
        QStringLiteral("src/devices/datatrx/TRDataTester.cpp"),
        QStringLiteral("src/devices/gateways/ip/PCBSetupModel.cpp"),
        QStringLiteral("src/devices/gateways/ip/GwSequences.cpp"),
        QStringLiteral("src/app/AppSetupModel.cpp"),
        QStringLiteral("src/devconfig/ElementSetup.cpp"),
    };
    QStringList found;
    int files = 0;
    QDirIterator it(QStringLiteral(FENDRAL_SOURCE_DIR "/src"),
                    {QStringLiteral("*.cpp"), QStringLiteral("*.h"), QStringLiteral("*.ui")}, QDir::Files,
                    QDirIterator::Subdirectories);
    static const QRegularExpression uiString(QStringLiteral("<string[^>]*>([^<]*)</string>"));
    static const QRegularExpression fileContent(QStringLiteral("\\bappend_child\\("));
    while (it.hasNext()) {
        const QString path = it.next();
        const QString where = path.mid(int(qstrlen(FENDRAL_SOURCE_DIR)) + 1);
        const bool shown = std::any_of(shownByOthers.begin(), shownByOthers.end(),
                                       [&where](const QString &p) { return where.startsWith(p); });
        if (!path.contains(QLatin1String("/ui/")) && !shown)
            continue;
        ++files;
        const QString source = ReadFile(path);
        if (path.endsWith(QLatin1String(".ui"))) {
            for (auto m = uiString.globalMatch(source); m.hasNext();) {
                const QString text = m.next().captured(1);
                if (const QString why = WhyCzech(text); !why.isEmpty())
                    found << where + QStringLiteral(": ") + text + QStringLiteral(" (") + why + QLatin1Char(')');
            }
            continue;
        }
        for (const TLiteral &lit : Literals(source)) {
            if (fileContent.match(lit.lineText).hasMatch())
                continue;
            const QString why =
                CzechLetter().match(lit.text).hasMatch() || ShownLiteral(lit) ? WhyCzech(lit.text) : QString();
            if (!why.isEmpty())
                found << where + QLatin1Char(':') + QString::number(lit.line) + QStringLiteral(": ") + lit.text +
                             QStringLiteral(" (") + why + QLatin1Char(')');
        }
    }
    EXPECT_GT(files, 100) << "the window sources were not found";
    EXPECT_TRUE(found.isEmpty()) << found.join(QLatin1Char('\n')).toStdString();
}
