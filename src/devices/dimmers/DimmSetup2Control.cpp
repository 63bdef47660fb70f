/*
 * Builds what the window shows of four channels' states and sends level commands and read
 * requests. Tick drives it: ShowChannelState first turns the state memory of each channel into
 * texts, then follow_ handles the read-back and the DALI part may poll its addressing. newLevel_
 * is the level to send, separate from the device's level, and takes the latter over only at Open
 * or when follow_ says so. Sending and reading need the device online and a channel object.
 */
#include "devices/dimmers/DimmSetup2Control.h"

#include "base/Codings.h"
#include "base/LanguageTexts.h"
#include "devices/dali/DaliAC.h"
#include "devices/dimmers/DimmCoding.h"
#include "devices/dimmers/DimmSetup2Model.h"
#include "model/AppSetup.h"
#include "model/DeviceWork.h"
#include "model/Element.h"
#include "model/Object.h"

#include <algorithm>

static_assert(TDimmSetup2Model::Channels == 4, "the state arrays hold channels 0-3");

namespace {

QString Hex2(int32_t v) { return QStringLiteral("%1").arg(v & 0xFF, 2, 16, QLatin1Char('0')).toUpper(); }

} // namespace

TDimmSetup2Control::TDimmSetup2Control(TDimmSetup2Model &model)
    : m_(model), follow_(TDimmSetup2Model::Channels, model.Online())
{
}

void TDimmSetup2Control::Open()
{
    // At showing the level to send starts at the device's level.
    for (int32_t c = 0; c < TDimmSetup2Model::Channels; ++c) {
        // A state shorter than five bytes is not used as a level, so the level to send then keeps
        // its earlier value.
        if (const TZRF8Object *o = m_.Object(c); o && o->MemState.size() >= 5)
            newLevel_[size_t(c)] = std::min<int32_t>(o->MemState[1], 200);
        ShowChannelState(c);
    }
}

QString TDimmSetup2Control::LevelEditText(int32_t level) { return FloatToFixed(level * 0.5, 15, 1); }

TDimmSetup2Control::TChannelState TDimmSetup2Control::State(int32_t c) const
{
    const TReceiverStateFollow::TChannel &f = follow_.Channel(c & 3);
    return {f.StateInit, f.ReadStateStable, newLevel_[size_t(c & 3)]};
}

// Stops the following as well, so that a later reading does not put the device's level over the
// user's choice in ShowChannelState.
void TDimmSetup2Control::SetNewLevel(int32_t c, int32_t level)
{
    newLevel_[size_t(c & 3)] = std::clamp(level, 0, 200);
    follow_.StopFollow(c & 3);
}

bool TDimmSetup2Control::TypedLevel(int32_t c, const QString &text, QString *note)
{
    const TZRF8Element *e = m_.Prvek();
    return DimmTypedLevel(text, newLevel_[size_t(c & 3)],
                          LngText(e ? e->lngSoubor : nullptr, QStringLiteral("Dimm/State/NewLevel")), note);
}

// Levels are in 0.5 % steps: tag 13 gives 200 (100 %) and tag 12, through the default, 100 (50 %).
// Tag 10 takes byte 4 of the channel's configuration, or 1 when the configuration is too short.
int32_t TDimmSetup2Control::LabelLevel(int32_t c, int32_t tag) const
{
    switch (tag) {
    case 10: {
        const TZRF8Object *o = m_.Object(c);
        return o && o->MemConfig.size() > 5 ? o->MemConfig[4] : 1;
    }
    case 11:
        return 0;
    case 13:
        return 200;
    default:
        return 100;
    }
}

// The level byte is limited to 255, not to 200. SendLevel(c, 230) therefore sends 230 while the
// track bar is set to 200.
std::vector<uint8_t> TDimmSetup2Control::LevelCommand(bool v3, int32_t level)
{
    return {3, uint8_t(v3 ? 3 : 0x21), uint8_t(std::clamp(level, 0, 255)), 0x33};
}

bool TDimmSetup2Control::SendLevel(int32_t c, int32_t level)
{
    TZRF8Object *o = m_.Object(c);
    // Read back at the next tick once the command is through.
    if (!m_.Online() || !o || !follow_.SendCommand(o, c, LevelCommand(m_.DefV3, level), 1800, 0, level))
        return false;
    newLevel_[size_t(c)] = std::clamp(level, 0, 200);
    return true;
}

bool TDimmSetup2Control::ReadEnabled(int32_t c) const
{
    const TZRF8Object *o = m_.Object(c);
    return m_.Online() && o && o->MemConfig.size() > 2 && (o->MemConfig[1] & 0x80);
}

void TDimmSetup2Control::ReadState(int32_t c)
{
    TZRF8Object *o = m_.Object(c);
    if (!m_.Online() || !o)
        return;
    // Ends the addressing watch on this channel before the read, otherwise Tick would go on
    // polling the addressing.
    m_.Dali().StateRead(c);
    follow_.ReadState(o, c);
    // Channel 0 of a power stage, and family 0x2D on any channel, also need the configuration
    // memory read again.
    if ((c == 0 && m_.Kind(0) == DimmKind::Power) || m_.Family() == 0x2D)
        DimmReload();
}

void TDimmSetup2Control::ReadAllStates()
{
    if (!m_.Online())
        return;
    for (int32_t c = 0; c < TDimmSetup2Model::Channels; ++c)
        if (ReadEnabled(c))
            ReadState(c);
    if (m_.Dali().HasDaliACObj()) {
        m_.Dali().DaliAC()->DaliACObject->MemStateState = MemState::ReadRequested;
        DeviceWork::Left();
    }
}

void TDimmSetup2Control::DimmReload()
{
    if (m_.Online() && m_.Prvek()) {
        m_.Prvek()->MemConfig.State = MemState::ReadRequested;
        DeviceWork::Left();
    }
}

// Takes the kind from the configuration in the channel object, not from the edited shadow. k comes
// from ShowChannelState: below 0 shows nothing, 0 the DALI status, and above 0 the colour
// temperature of the level to send.
QString TDimmSetup2Control::statusText(int32_t c, const TBytes &st, int32_t k)
{
    TStateView &v = view_[size_t(c)];
    const pugi::xml_document *doc = m_.Prvek() ? m_.Prvek()->lngSoubor : nullptr;
    auto at = [&](size_t i) { return i < st.size() ? st[i] : uint8_t(0); };
    const TZRF8Object *o = m_.Object(c);
    const int32_t type = o && !o->MemConfig.empty() ? o->MemConfig[0] : 0;
    v.StatusVisible = false;
    v.StatusTitle = false;
    v.Colour = TDimmStatusColour::HotLight;
    switch (type) {
    case DimmKind::Dimmer:
        // With beta functions the output voltage of the level to send, without a title.
        if (!IsBetaFcnEnabled())
            return QString();
        v.StatusVisible = true;
        v.Colour = TDimmStatusColour::WindowText;
        return DimmVoltageText(newLevel_[size_t(c)], m_.TypeWord(c, 2));
    case DimmKind::Dali: {
        if (k < 0)
            return QString();
        v.StatusVisible = true;
        if (k > 0)
            return ColorTempToStr(uint8_t(newLevel_[size_t(c)]), uint8_t(k));
        v.StatusTitle = true;
        // Only the low four bits count, and codes above 1 are errors: 0x13 gives code 3 and the
        // error colour, 0x11 gives code 1 and the normal one.
        const int32_t code = at(0) & 0x0F;
        v.Colour = code > 1 ? TDimmStatusColour::Error : TDimmStatusColour::HotLight;
        return LngText(doc, DimmDaliStatusPath(code));
    }
    case DimmKind::Power:
        v.StatusVisible = v.StatusTitle = true;
        v.Colour = (at(0) & 0x02) ? TDimmStatusColour::Error : TDimmStatusColour::HotLight;
        return DimmPowerStatusText(doc, st, m_.Prvek(), m_.DiagOpen());
    default:
        return QString();
    }
}

void TDimmSetup2Control::ShowChannelState(int32_t c)
{
    if (c < 0 || c >= TDimmSetup2Model::Channels)
        return;
    TStateView &v = view_[size_t(c)];
    const TZRF8Object *o = m_.Object(c);
    static const TBytes none;
    const TBytes &st = o ? o->MemState : none;
    v.DebugState.clear();
    for (uint8_t b : st)
        v.DebugState += Hex2(b);
    int32_t k = 0;
    // With too few bytes the level is unknown; k stays 0 and the level to send is not touched.
    if (st.size() < 5) {
        v.SelEnd = 0;
        v.Level = QStringLiteral("? %");
    } else {
        QString t = LevelToStr(st[1]);
        if (m_.DefV3 && st.size() > 6) {
            t += st[5] == LEVEL_REG ? QStringLiteral(" << ") + LevelToStr(st[6])
                                    : QStringLiteral(" (") + LevelToStr(st[6]) + QLatin1Char(')');
            // The top two bits of configuration byte 2 give 0, 0x40, 0x80 or 0xC0. The last two
            // mean colour temperature, and 0x40 is treated as 0 below.
            k = o && o->MemConfig.size() > 2 ? (o->MemConfig[2] & 0xC0) : 0;
            // Bit 7 differs when the shadow was switched between level and colour but the object's
            // configuration was not. The state belongs to the other mode then, so neither level
            // nor status text is shown: 0xC0 against a shadow of 0x00 gives k = -1.
            if ((k ^ m_.Cfg(c)[2]) & 0x80) {
                k = -1;
                t.clear();
            } else if (k < 128) {
                k = 0;
            } else {
                t = ColorTempToStr(st[1], uint8_t(k));
            }
            v.SelEnd = st[6];
        } else {
            v.SelEnd = st[1];
            if (IsBetaFcnEnabled())
                t = DimmVoltageText(st[1], m_.TypeWord(c, 3));
        }
        v.Level = t;
        // Must come before statusText, which makes its voltage or colour text from newLevel_.
        if (follow_.TakeFollow(c))
            newLevel_[size_t(c)] = std::min<int32_t>(st[1], 200);
    }
    m_.Dali().WatchAddressing(c);
    v.Status = statusText(c, st, k);
    v.ControlsEnabled = ReadEnabled(c);
    v.GroupVisible = m_.Cfg(c)[0] != 0 && m_.ChannelOn(c);
}

void TDimmSetup2Control::Tick()
{
    ++ticks_;
    // Shown before the polling loop, because WatchAddressing inside it may find the addressing
    // finished and so spare a further poll. This loop and the counter also run offline.
    for (int32_t c = 0; c < TDimmSetup2Model::Channels; ++c)
        ShowChannelState(c);
    if (!m_.Online())
        return;
    for (int32_t c = 0; c < TDimmSetup2Model::Channels; ++c) {
        TZRF8Object *o = m_.Object(c);
        if (!o || !follow_.Tick(o, c, true))
            continue;
        // A channel giving itself a DALI address is polled for the addressing state instead of
        // being read.
        m_.Dali().PollAddressing(o, c);
    }
}
