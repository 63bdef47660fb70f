/*
 * Keeps the program-wide settings objects and the small decisions that rest on them: which links
 * may be opened, which features are available, which typed word is a service code. OpenURL passes
 * a link through SafeLinkUrl, then through the internet consent in AppSetup, and only then to the
 * shell. The feature tests read the global AppSetup at each call, so a changed setting acts at
 * once. Two callbacks, one for attention and one for the auto-save text, are set from outside;
 * until then they are skipped. The message filter is loaded from and saved to an INI section.
 */
#include "model/AppSetup.h"

#include "base/Codings.h"
#include "base/IniFile.h"
#include "base/LanguageTexts.h"
#include "base/SecretHash.h"
#include "base/Services.h"
#include "base/LogCategories.h"
#include "model/Object.h"

#include <QUrl>

TAppSetup AppSetup;
TServiceSecrets ServiceSecrets;
TZRF8Filter ZRF8Filter;
TZRF8PopupObjCmd ZRF8PopupObjCmd;

namespace {
std::function<void()> g_attention;
std::function<QString()> g_autoSaveText;
// Shared by the DebugCounter functions below; the masks they take use bit i for counter i.
std::array<int32_t, DEBUG_COUNTER_COUNT> g_debugCounters{};

const QString kViewFilter = QStringLiteral("ViewFilter");
// A filter list longer than this is a damaged file, not a filter anybody set up.
constexpr int kMaxFilterEntries = 1000;

} // namespace

void RequestAttention()
{
    if (g_attention)
        g_attention();
}

// ---------------------------------------------------------------------------------------
// Settings and consent

int32_t TAppSetup::GetAccessToWeb() const
{
    // The comparison is exact and case-sensitive: an empty, misspelt or lower-case value falls
    // through to WEB_ACCESS_ASK, so a broken setting never grants access.
    if (AccessToInternet == QLatin1String("NO"))
        return WEB_ACCESS_NO;
    if (AccessToInternet == QLatin1String("YES"))
        return WEB_ACCESS_YES;
    return WEB_ACCESS_ASK;
}

void TAppSetup::SetAccessToWeb(int32_t n)
{
    if (n == WEB_ACCESS_NO)
        AccessToInternet = QStringLiteral("NO");
    else if (n == WEB_ACCESS_YES)
        AccessToInternet = QStringLiteral("YES");
    else
        AccessToInternet = QStringLiteral("ASK");
}

// Returns the link in encoded form, or an empty string when it is refused; OpenURL relies on the
// empty result as its refusal sign.
QString SafeLinkUrl(const QString &text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return QString();
    // Trimming has already removed white space at the ends, so this catches control characters
    // inside the text, such as a line break in the middle of a link.
    for (QChar c : trimmed)
        if (c.unicode() < 0x20 || c.unicode() == 0x7F)
            return QString();
    // StrictMode rejects malformed text instead of repairing it, as Qt's default tolerant mode
    // would. Text without a scheme, such as index.html, counts as relative and is refused too.
    const QUrl url(trimmed, QUrl::StrictMode);
    if (!url.isValid() || url.isRelative())
        return QString();
    const QString scheme = url.scheme().toLower();
    // A mailto link has no host; its address is in the path, so the path is what must not be empty
    // here.
    if (scheme == QLatin1String("mailto")) {
        if (url.path().isEmpty())
            return QString();
    } else if (scheme == QLatin1String("http") || scheme == QLatin1String("https")) {
        if (url.host().isEmpty())
            return QString();
    } else {
        return QString();
    }
    return url.toString(QUrl::FullyEncoded);
}

// Returns 1 when the shell took the link, 0 when the setting forbids internet access, and -1 for
// an empty or refused link, a declined question or a failed start.
int32_t TAppSetup::OpenURL(const QString &url) const
{
    if (url.isEmpty())
        return -1;
    const QString link = SafeLinkUrl(url);
    if (link.isEmpty()) {
        qCWarning(lcModel) << "refused to open a link that is not http, https or mailto";
        return -1;
    }
    // Writing a mail needs no internet consent: the mail program asks for itself.
    if (!link.startsWith(QLatin1String("mailto:"), Qt::CaseInsensitive)) {
        const QString caption = LngText(QStringLiteral("Messages/AcessToInternetTitle"));
        const int access = GetAccessToWeb();
        if (access == WEB_ACCESS_NO) {
            RequestAttention();
            Prompt().Ask(TPromptKind::Warning, caption,
                         ReplaceSubStr(LngText(QStringLiteral("Messages/AcessToInternetDenied")), QStringLiteral("%u"),
                                       url, true),
                         TPromptAnswer::Ok);
            return 0;
        }
        // A Yes holds for this call only: nothing is written back to AccessToInternet, so the next
        // web link asks again.
        if (access != WEB_ACCESS_YES) {
            RequestAttention();
            const TPromptAnswer a = Prompt().Ask(
                TPromptKind::Question, caption,
                ReplaceSubStr(LngText(QStringLiteral("Messages/AcessToInternetText")), QStringLiteral("%u"), url, true),
                TPromptAnswer::No);
            if (a != TPromptAnswer::Yes)
                return -1;
        }
    }
    return ShellOpen(link) ? 1 : -1;
}

// Replaces the earlier callback; an empty function turns RequestAttention into a no-op.
void SetAttentionRequest(std::function<void()> request) { g_attention = std::move(request); }

// Returns the code page in force afterwards, which is not the one in the file when SetAnsiCodePage
// rejected that value.
int LoadAnsiCodePageSetting(const TIniFile &ini)
{
    const int cp = ini.ReadInteger(QStringLiteral("AppSetup"), QStringLiteral("AnsiCodePage"), DEFAULT_ANSI_CODE_PAGE);
    if (!SetAnsiCodePage(cp)) {
        qCWarning(lcModel) << "AnsiCodePage" << cp << "is not one of 1250-1258; using 1250";
        SetAnsiCodePage(DEFAULT_ANSI_CODE_PAGE);
    }
    return AnsiCodePage();
}

// ---------------------------------------------------------------------------------------
// Feature tests

bool IsDbgFcnEnabled() { return (AppSetup.DbgFcnEn & DBGFCN_DEVELOPER) != 0; }
// The developer bit in DbgFcnEn switches on both the debug mode and the beta functions, whatever
// their own flags say.
bool IsDbgModeEnabled() { return AppSetup.DbgMode || IsDbgFcnEnabled(); }
bool IsBetaFcnEnabled() { return AppSetup.BetaFcn || IsDbgFcnEnabled(); }

// Gives 0x200, or 0x208 when extended; the developer bit adds 1, making 0x201 or 0x209.
uint16_t VirtualAvailableMask(bool extended)
{
    uint16_t mask = extended ? 0x208 : 0x200;
    if (IsDbgFcnEnabled())
        mask |= 1;
    return mask;
}

// One shared bit is enough. An availability of 0x001 passes only with the developer functions on,
// and 0x008 alone never passes, because the extended bit is not asked for here.
bool IsVirtualAvailable(uint16_t availability) { return (availability & VirtualAvailableMask(false)) != 0; }

// ---------------------------------------------------------------------------------------
// Service password and code words

namespace {
struct TCodeKey {
    const char *key;
    TServiceCode code;
};
// The order matters when two keys hold the same word: CodeOf returns the first match in the order
// loaded from this table.
const TCodeKey kCodeKeys[] = {
    {"FWViewOnly", TServiceCode::FWViewOnly},   {"Developer", TServiceCode::Developer},
    {"DaliBeta", TServiceCode::DaliBeta},       {"RfChart", TServiceCode::RfChart},
    {"Partner", TServiceCode::Partner},         {"NoService", TServiceCode::NoService},
    {"ShowFolders", TServiceCode::ShowFolders}, {"ShowPangrams", TServiceCode::ShowPangrams},
};
} // namespace

// The settings file keeps the password and the code words as salted hashes (base/SecretHash.h);
// a value of an older file that was not migrated is its clear text.
void TServiceSecrets::LoadFromIni(const TIniFile &ini, const QString &section)
{
    Password = ini.ReadString(section, QStringLiteral("Password"), QString());
    // Without this, a second load would append to the old words, and those would still match
    // first.
    CodeWords.clear();
    for (const TCodeKey &k : kCodeKeys) {
        QString word = ini.ReadString(section, QLatin1String(k.key), QString());
        // CodeOf compares the upper-cased input, so a clear word must be upper case as well. A
        // hash is left untouched, since changing its letters could alter its value.
        if (!IsSecretHash(word))
            word = word.toUpper(); // an older clear code word
        if (!word.isEmpty())
            CodeWords.emplace_back(word, k.code);
    }
}

// Unlike the code words, the password is compared as typed, with its case kept.
bool TServiceSecrets::IsServicePassword(const QString &typed) const { return SecretMatches(Password, typed); }

TServiceCode TServiceSecrets::CodeOf(const QString &typed) const
{
    const QString upper = typed.toUpper();
    if (upper.isEmpty())
        return TServiceCode::None;
    for (const auto &[word, code] : CodeWords)
        if (SecretMatches(word, upper))
            return code;
    return TServiceCode::None;
}

// ---------------------------------------------------------------------------------------
// Debug counters

void DebugCounterInc(int32_t index)
{
    // Adding as unsigned avoids the undefined signed overflow: after 2147483647 the counter goes
    // on at -2147483648. An index out of range is ignored.
    if (index >= 0 && index < DEBUG_COUNTER_COUNT)
        g_debugCounters[size_t(index)] = int32_t(uint32_t(g_debugCounters[size_t(index)]) + 1u);
}

int32_t DebugCounter(int32_t index)
{
    return (index >= 0 && index < DEBUG_COUNTER_COUNT) ? g_debugCounters[size_t(index)] : 0;
}

void DebugCountersReset(uint32_t mask)
{
    // The shift needs i below 32, so DEBUG_COUNTER_COUNT must not grow beyond the 32 bits of the
    // mask.
    for (int i = 0; i < DEBUG_COUNTER_COUNT; ++i)
        if (mask & (1u << i))
            g_debugCounters[size_t(i)] = 0;
}

// Lists the counters chosen by the mask, each followed by a space. With mask 0x3 and the values 5
// and 1234 the result is "RT=5 RTGTR=234 ", as named counters show only their remainder by 1000.
// Index 17 shows the provider's text instead of its count, and unnamed indexes show the full
// value.
QString DebugCountersStr(uint32_t mask)
{
    static const char *const kNames[] = {"RT=", "RTGTR=", "PTR=", "LTR=", "RTR=", "InfR=", "VazR=", "VTR=", "SInfR="};
    QString r;
    for (int i = 0; i < DEBUG_COUNTER_COUNT; ++i) {
        if (!(mask & (1u << i)))
            continue;
        const int32_t v = g_debugCounters[size_t(i)];
        // The bound must match the nine entries of kNames; a larger one would read past the table.
        if (i <= 8)
            r += QLatin1String(kNames[i]) + QString::number(v % 1000);
        else if (i == 16)
            r += QStringLiteral("PSC=") + QString::number(v % 1000);
        else if (i == 17)
            r += QStringLiteral("AST=") + (g_autoSaveText ? g_autoSaveText() : QString());
        else
            r += '[' + QString::number(i) + QStringLiteral("]=") + QString::number(v);
        r += ' ';
    }
    return r;
}

void SetAutoSaveDebugText(std::function<QString()> provider) { g_autoSaveText = std::move(provider); }

// ---------------------------------------------------------------------------------------
// Message filter

void TZRF8Filter::Clear() { *this = TZRF8Filter(); }

int32_t TZRF8Filter::LoadFromInitFile(const TIniFile &ini, const QString &section)
{
    const QString s = section.isEmpty() ? kViewFilter : section;
    RefreshFilter = ini.ReadBool(s, QStringLiteral("RefreshFilter"), false);
    CFGI = uint8_t(ini.ReadInteger(s, QStringLiteral("CFGI"), 0));
    CFGI_Enabled = ini.ReadBool(s, QStringLiteral("CFGI_Enabled"), false);

    // A negative length needs no check of its own: the loop then simply does not run and the lists
    // stay empty.
    const int types = std::min(ini.ReadInteger(s, QStringLiteral("MsgType_Length"), 0), kMaxFilterEntries);
    MsgType.clear();
    MsgTypeMask.clear();
    for (int i = 0; i < types; ++i) {
        MsgType.push_back(uint8_t(ini.ReadInteger(s, QStringLiteral("MsgType%1").arg(i), 0)));
        MsgTypeMask.push_back(uint8_t(ini.ReadInteger(s, QStringLiteral("MsgTypeMask%1").arg(i), 0)));
    }
    // The filter counts as enabled only if it has entries, so a file that enables an empty list
    // loads as disabled.
    MsgType_Enabled = !MsgType.empty() && ini.ReadBool(s, QStringLiteral("MsgType_Enabled"), false);

    // Ids are stored as hexadecimal text. A missing key or unreadable text gives 0, and the entry
    // is still added, so ids and masks stay paired by index.
    auto readId = [&](const QString &key) {
        bool ok = false;
        const uint32_t v = ini.ReadString(s, key, QStringLiteral("000000")).trimmed().toUInt(&ok, 16);
        return ok ? int32_t(v) : 0;
    };
    const int ids = std::min(ini.ReadInteger(s, QStringLiteral("DevID_Length"), 0), kMaxFilterEntries);
    DevID.clear();
    DevIDMask.clear();
    for (int i = 0; i < ids; ++i) {
        DevID.push_back(readId(QStringLiteral("DevID%1").arg(i)));
        DevIDMask.push_back(readId(QStringLiteral("DevIDMask%1").arg(i)));
    }
    DevID_Enabled = !DevID.empty() && ini.ReadBool(s, QStringLiteral("DevID_Enabled"), false);
    return 1;
}

int32_t TZRF8Filter::SaveToInitFile(TIniFile &ini, const QString &section) const
{
    const QString s = section.isEmpty() ? kViewFilter : section;
    // Erasing first removes the numbered keys of a longer list saved earlier; after shrinking from
    // five entries to two, MsgType2 to MsgType4 would otherwise remain.
    ini.EraseSection(s);
    ini.WriteBool(s, QStringLiteral("RefreshFilter"), RefreshFilter);
    ini.WriteInteger(s, QStringLiteral("CFGI"), CFGI);
    ini.WriteBool(s, QStringLiteral("CFGI_Enabled"), CFGI_Enabled);
    ini.WriteBool(s, QStringLiteral("MsgType_Enabled"), MsgType_Enabled);
    // The two lists are separate vectors, so the shorter one sets the count and each index written
    // has both a value and a mask.
    const size_t types = std::min(MsgType.size(), MsgTypeMask.size());
    ini.WriteInteger(s, QStringLiteral("MsgType_Length"), int(types));
    for (size_t i = 0; i < types; ++i) {
        ini.WriteInteger(s, QStringLiteral("MsgType%1").arg(i), MsgType[i]);
        ini.WriteInteger(s, QStringLiteral("MsgTypeMask%1").arg(i), MsgTypeMask[i]);
    }
    ini.WriteBool(s, QStringLiteral("DevID_Enabled"), DevID_Enabled);
    // Pairs are limited as for the message types. Only the low 24 bits of an id are written:
    // 0x1A2B3C4D is stored as 2B3C4D.
    const size_t ids = std::min(DevID.size(), DevIDMask.size());
    ini.WriteInteger(s, QStringLiteral("DevID_Length"), int(ids));
    for (size_t i = 0; i < ids; ++i) {
        ini.WriteString(s, QStringLiteral("DevID%1").arg(i),
                        QString::fromLatin1(AnsiIntToHex(uint32_t(DevID[i]) & 0xFFFFFFu, 6)));
        ini.WriteString(s, QStringLiteral("DevIDMask%1").arg(i),
                        QString::fromLatin1(AnsiIntToHex(uint32_t(DevIDMask[i]) & 0xFFFFFFu, 6)));
    }
    return 1;
}

// ---------------------------------------------------------------------------------------
// Pop-up commands and the multi-selection item

void TZRF8PopupObjCmd::Clear() { *this = TZRF8PopupObjCmd(); }

// Returns the index of the new entry, which CmdProcess takes as n, or -1 when the list is full.
// The object parameter is not used.
int32_t TZRF8PopupObjCmd::AddCmd(const QString &title, const QString &command, const TZRF8Object *)
{
    if (CmdCount < 0 || CmdCount >= MAX_CMDS)
        return -1;
    CmdTitle[size_t(CmdCount)] = title;
    Cmd[size_t(CmdCount)] = command;
    return CmdCount++;
}

int32_t TZRF8PopupObjCmd::CmdProcess(int32_t n, TZRF8Object *channel) const
{
    constexpr int32_t kSingleChannelTx = 0; // object-command mode cfoSINGLEtx
    // Checking MAX_CMDS as well as CmdCount keeps the access inside the array even if CmdCount
    // holds a larger value. An entry with an empty command is refused like a bad index.
    if (!channel || n < 0 || n >= MAX_CMDS || n >= CmdCount || Cmd[size_t(n)].isEmpty())
        return -1;
    return channel->CmdForObject(Cmd[size_t(n)], kSingleChannelTx);
}

// Resets every member to its default before setting the two given values, so nothing of an earlier
// selection remains.
void TZRF8TreeMultiSelectItem::ReInit(bool aSelected, TEIOClass *aEIO)
{
    *this = TZRF8TreeMultiSelectItem();
    Selected = aSelected;
    SelEIOClass = aEIO;
}
