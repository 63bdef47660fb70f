/*
 * Holds the rules of the search tab: reading typed IDs and routes, deciding which controls are
 * shown and enabled, and carrying out the commands. The free functions turn input into a value or
 * change the route they are given, and TSearchCommands uses them on its SearchRoute while driving
 * sniffer_ and engine_. SearchStartAll empties the engine's two answer lists, which
 * UnknownTypeText and InProjectText later put into words, so an earlier search does not show in
 * them. An ID of 0 means that there is none.
 */
#include "search/SearchRules.h"

#include "base/LanguageTexts.h"
#include "catalogue/Compatibility.h"
#include "engine/CommandEngine.h"
#include "messages/MessageLayer.h"
#include "model/Element.h"
#include "model/ElementList.h"
#include "model/Object.h"
#include "trees/TreeSetup.h"

#include <QStringList>

namespace {

// A text of hexadecimal digits only (no sign, no blanks, no prefix); 0 for anything else.
int32_t StrictHex(const QString &text)
{
    // Eight digits fill all 32 bits, so FFFFFFFF would come back as -1. The callers here pass six
    // characters at most, which stay positive.
    if (text.isEmpty() || text.size() > 8)
        return 0;
    // Checked by hand because toUInt with base 16 would also take a 0x prefix and surrounding
    // blanks.
    for (QChar c : text)
        if (!((c >= QLatin1Char('0') && c <= QLatin1Char('9')) || (c >= QLatin1Char('a') && c <= QLatin1Char('f')) ||
              (c >= QLatin1Char('A') && c <= QLatin1Char('F'))))
            return 0;
    return int32_t(text.toUInt(nullptr, 16));
}

bool SearchFamily(int32_t id)
{
    // The family is the top byte of a 24-bit ID: 0x881234 gives 0x88 and passes, 0x841234 gives
    // 0x84 and does not.
    const int32_t fc = (id >> 16) & 0xFF;
    return (fc >= 0x40 && fc <= 0x7F) || (fc >= 0x80 && fc <= 0x83) || fc == 0x88 || fc == 0x89 || fc == 0x90 ||
           fc == 0x91;
}

} // namespace

// Exactly six digits are needed, leading zeros included. The developer flag lifts only the family
// test; the compatibility test holds for everyone.
int32_t SearchManualID(const QString &answer, bool developer)
{
    if (answer.size() != 6)
        return 0;
    const int32_t id = StrictHex(answer);
    if (id <= 0 || !IdIsRFSysCompatible(id))
        return 0;
    if (!SearchFamily(id) && !developer)
        return 0;
    return id;
}

int32_t SearchAreaApply(const QString &text, TZRF8ROUTEIDS &route)
{
    QString rest = text;
    int32_t id = 0;
    const qsizetype colon = text.indexOf(QLatin1Char(':'));
    if (colon >= 0) {
        // At most six characters after the colon are read: ":12ABCD99" gives 0x12ABCD. Fewer
        // digits will do, but a blank among them gives 0.
        id = StrictHex(text.mid(colon + 1, 6)) & 0xFFFFFF;
        rest = text.left(colon);
    }
    // The route is set even when the ID could not be read, so a result of 0 does not mean the text
    // had no effect.
    route.SetRouteByString(rest);
    return id;
}

void SearchAreaDrop(TZRF8ROUTEIDS &route, int32_t deviceID, bool shift)
{
    if (!shift) {
        route.SetRouteID(deviceID, 0, true);
        return;
    }
    // The jump count serves as the next position: with 2 jumps the device goes to position 2. From
    // 4 on the drop is ignored.
    const int32_t n = route.GetJMPS(0);
    if (n >= 0 && n < 4)
        route.SetRouteID(deviceID, n, true);
}

QString SearchAreaText(const TZRF8ROUTEIDS &route, const QString &interfaceText)
{
    QString t = interfaceText;
    if (route.GetJMPS(0) <= 0)
        t += QStringLiteral(" >");
    else
        t += QStringLiteral(" > ") + route.GetRouteString(2);
    return t + QStringLiteral(" ?");
}

uint32_t SearchTreeMask(bool deviceGroup, bool deviceType)
{
    // Each option has its own digit, so adding works like a bitwise or; both together give
    // 0x10001010.
    uint32_t mask = 0x10;
    if (deviceGroup)
        mask += 0x10000000;
    if (deviceType)
        mask += 0x1000;
    return mask;
}

TSearchTabState SearchTabState(const TSearchTabInputs &in)
{
    TSearchTabState s;
    s.routeBtnText = in.routeEmpty ? QStringLiteral("+") : QStringLiteral("-");
    s.addEnabled = in.selectedKind == 1 || in.selectedKind == 2;
    if (in.connected) {
        if (in.searchRunning) {
            s.findEnabled = false;
            s.findVisible = false;
            s.progressVisible = true;
            // The step is a whole number: 3 rounds give steps of 33, shown as 33, 66 and 99. The
            // cap matters once the round reaches the count, as round 4 of 4 would give 125. A
            // count below 1 shows 100 instead of dividing by zero.
            s.progress = in.roundCount < 1 ? 100 : std::min(100, (100 / in.roundCount) * (in.round + 1));
            s.stopVisible = true;
            // Turns false when the round reaches the count, which is the state SearchStop brings
            // about.
            s.stopEnabled = in.round < in.roundCount;
            s.treeDrag = true;
        } else {
            s.findEnabled = true;
            s.findVisible = true;
        }
        s.routeBtnEnabled = true;
    } else {
        s.findEnabled = false;
        s.findVisible = true;
        s.routeBtnEnabled = false;
    }
    // Must come after the branches above, where a running search turns progressVisible on. No
    // connection is needed for cleaning.
    s.cleanEnabled = !s.progressVisible && in.treeHasNodes;
    s.addIDVisible = (in.dbgFcnEn & 0x10) != 0;
    s.listenAllVisible = (in.dbgFcnEn & 0x08) != 0;
    s.listenStop = in.listenMode;
    s.listenAllFollowsLayer = in.listenMode && in.identOpen;
    s.listenEnabled = in.connected && !in.identOpen;
    // Locked while listening, because SearchListenToggle takes this choice over only when it
    // switches listening on.
    s.listenAllEnabled = s.listenEnabled && !in.listenMode;
    return s;
}

// ---------------------------------------------------------------------------------------------
// Commands

int32_t TSearchCommands::SearchStartAll()
{
    engine_.UnknownTypeAnswers.clear(); // the devices of this search are told anew
    engine_.ProjectAnswers.clear();
    sniffer_.SearchInit(-1, -1, -1, 1);
    sniffer_.SearchSetRoute(SearchRoute);
    return sniffer_.SearchStart();
}

QString TSearchCommands::UnknownTypeText() const
{
    if (engine_.UnknownTypeAnswers.empty())
        return {};
    QStringList ids;
    // Masked to 24 bits and padded to six digits, so 0x1A2B reads 001A2B.
    for (int32_t id : engine_.UnknownTypeAnswers)
        ids << QStringLiteral("%1").arg(uint32_t(id) & 0xFFFFFF, 6, 16, QLatin1Char('0')).toUpper();
    return LngText("SearchTab/UnknownType").arg(ids.join(QStringLiteral(", ")));
}

QString TSearchCommands::InProjectText() const
{
    // The list is also emptied when listening is switched on, so the text then covers the devices
    // heard since.
    if (engine_.ProjectAnswers.empty())
        return {};
    QStringList ids;
    for (int32_t id : engine_.ProjectAnswers)
        ids << QStringLiteral("%1").arg(uint32_t(id) & 0xFFFFFF, 6, 16, QLatin1Char('0')).toUpper();
    return LngText("SearchTab/InProject").arg(ids.join(QStringLiteral(", ")));
}

void TSearchCommands::SearchStop()
{
    TSearchParams &s = sniffer_.SearchSetup;
    // Nothing is broken off here; the count is lowered to the current round, so round 2 of 5
    // becomes 2 of 2. The test keeps a round already past the count from raising it.
    if (s.SearchRound < s.SearchRoundCount)
        s.SearchRoundCount = s.SearchRound;
}

void TSearchCommands::SearchListenToggle(bool listenAllShownChecked, bool identOpen)
{
    if (identOpen)
        return;
    if (sniffer_.SearchListenMode) {
        sniffer_.SearchListenMode = false;
        sniffer_.SearchListenAll = false;
        return;
    }
    // Set before the mode, so that listening does not begin with an old choice.
    sniffer_.SearchListenAll = listenAllShownChecked;
    sniffer_.SearchListenMode = true;
    engine_.ProjectAnswers.clear(); // the devices heard from now on are told
}

// Null is returned for a refused text before the engine is asked, so nothing is created then.
TZRF8Element *TSearchCommands::SearchAddID(const QString &answer, bool developer)
{
    const int32_t id = SearchManualID(answer, developer);
    if (id <= 0)
        return nullptr;
    return engine_.NewIDProcess(nullptr, id, 0, nullptr, -1);
}

int32_t TSearchCommands::SearchAreaEdit(const QString &text)
{
    // A route alone is just stored for the next SearchStartAll; with an ID the search for that
    // device starts at once.
    const int32_t id = SearchAreaApply(text, SearchRoute);
    if (id > 0)
        sniffer_.SearchStartSpecificID(SearchRoute, id);
    return id;
}

void TSearchCommands::SearchLevelToggle(TZRF8TreeSetup &setup, bool deviceGroupButton)
{
    // Both levels are read, though one is toggled, because SetByHexMask is given the complete set.
    // The masks asked for here differ from those SearchTreeMask builds.
    bool dg = setup.GetLevelByMask(0x80, 0) >= 0;
    bool fc = setup.GetLevelByMask(0x08, 0) >= 0;
    if (deviceGroupButton)
        dg = !dg;
    else
        fc = !fc;
    setup.SetByHexMask(SearchTreeMask(dg, fc));
}

TZRF8Element *TSearchCommands::SearchItemToAdd(TEIOClass *item)
{
    TZRF8Element *e = TEIOClass::asTZRF8Element(item, true);
    // Null covers both an item without a device and a device already in the project.
    if (!e || e->IsInArray(ElementList::Project))
        return nullptr;
    return e;
}

int32_t TSearchCommands::SearchClean(const std::function<void()> &refreshViews)
{
    TZRF8Elements *list = ProjectElements();
    if (!list)
        return 0;
    int32_t n = 0;
    for (int32_t i = 0; i < list->Size(); ++i) {
        TZRF8Element *e = list->At(i);
        if (e->IsInArray(ElementList::SearchResults)) {
            // Devices are only marked in this loop, so size and indexes hold still until Clear
            // runs below.
            e->Platny = false;
            e->ZmenaZobrazeni = true;
            ++n;
        }
    }
    // The trees let go of the devices before they are freed.
    if (refreshViews)
        refreshViews();
    list->Clear(acInvalid);
    return n;
}
