/*
 * Builds device telegrams byte by byte, plays the devices that send and repeat them, and carries
 * them between nodes over links of given strength. A transmission becomes a timed action in
 * SimAir; when it falls due, Deliver looks up who is in range and calls Heard, which either
 * repeats the telegram along its route or hands the unwrapped payload to Dispatch. Answers
 * re-enter the air through Reply and Transmit, so a whole exchange is a chain of timers run one
 * after another on one thread. Device and air each guard their state with their own mutex,
 * released before calling onward. LoadBuilding and Populate fill such an air from an XML
 * description.
 */
#include "tests/sim/SimDevice.h"
#include "tests/sim/SimDeviceSession.h"

#include "radio/Aes.h"
#include "radio/RadioKeys.h"
#include "tests/sim/SimTransceiver.h"

#include <QFile>
#include <QRegularExpression>
#include <QXmlStreamReader>

#include <algorithm>
#include <array>
#include <type_traits>
#include <cstring>

namespace sim {

namespace {

// Link quality reported with telegrams of devices.
constexpr uint8_t kDeviceLqi = 0x40;

// Tells a route byte from an ordinary type byte. Bits 4-5 hold the number of repeaters less one,
// bit 3 the direction and bits 0-2 the position. 0xC0 itself is excluded because Repeat knows it
// as the type of a signal-strength detection.
bool IsRouteState(uint8_t rs)
{
    if (rs <= 0xC0)
        return false;
    const int hops = ((rs >> 4) & 3) + 1;
    const int pos = rs & 7;
    // Outbound, the position may be one past the last repeater, which means the end of the route:
    // 0xD3 is two repeaters, position 3. On the way back the highest position is the last repeater
    // itself.
    return (rs & 0x08) ? pos <= hops : pos <= hops + 1;
}

// Inverse of the decoding in IsRouteState, for 1 to 4 hops: two hops, back, position 1 gives 0xC0
// | 0x10 | 0x08 | 1 = 0xD9.
uint8_t RouteState(int hops, bool back, int pos)
{
    return uint8_t(0xC0 | ((hops - 1) << 4) | (back ? 0x08 : 0) | (pos & 7));
}

// Whitened AES-128 over bytes first..last in 16-byte blocks, the last one overlapping its
// predecessor when the range is not a multiple of 16.
bool EncryptRange(uint8_t *buf, int first, int last)
{
    // The sizes are checked before use, so a missing key makes the telegram fail to build instead
    // of going out unencrypted. Fewer than 16 bytes cannot fill one block and are refused as well.
    const auto key = RadioKeys().Bytes(TRadioKey::SystemKey);
    const auto white = RadioKeys().Bytes(TRadioKey::Whitening);
    const int m = last - first + 1;
    if (key.size() != 16 || white.size() != 16 || m < 16)
        return false;
    TAesKey k;
    std::copy(key.begin(), key.end(), k.begin());
    TAes128Cipher aes;
    int off = 0;
    while (true) {
        uint8_t *b = buf + first + off;
        for (int i = 0; i < 16; ++i)
            b[i] ^= white[size_t(i)];
        if (aes.encrypt(k, std::span<const uint8_t>(b, 16), std::span<uint8_t>(b, 16)) != 16)
            return false;
        int next = off + 16;
        if (next >= m)
            break;
        // Pulls the last block back so that it ends exactly at last. With 17 bytes the blocks
        // start at offsets 0 and 1, so 15 bytes are whitened and encrypted twice; a decoder has to
        // undo the blocks in reverse order.
        if (m - next < 16)
            next = m - 16;
        off = next;
    }
    return true;
}

void PutId(Bytes &t, size_t at, uint32_t id)
{
    t[at] = uint8_t(id >> 16);
    t[at + 1] = uint8_t(id >> 8);
    t[at + 2] = uint8_t(id);
}

} // namespace

// Assembles the telegram without retransmission bytes first, because the hash and the encryption
// work on those fixed positions, and inserts them last. Until then L is the index of the last byte
// in use.
Bytes BuildOwnTelegram(uint32_t id, const OwnTelegram &t, uint16_t counter)
{
    std::array<uint8_t, 64> d{};
    int L = 5 + int(t.data.size());
    // Data of 1 to 19 bytes gives L from 6 to 24. The longest result, 24 plus 4 hash bytes plus 3
    // retransmission bytes, ends at index 31 and fits the 64-byte buffer.
    if (L < 6 || L > 24 || t.msgType > 15 || t.retr.size() > 3 || t.security < 0 || t.security > 3)
        return {};
    const uint8_t cntH = uint8_t(counter >> 8), cntL = uint8_t(counter);
    // The low three bits of the counter travel here in bits 4-6 in all security modes, including
    // none.
    d[1] = uint8_t(((cntL & 7) << 4) | t.msgType);
    d[2] = uint8_t((t.identify ? 0x80 : 0) | (t.security << 4) | int(t.retr.size()));
    d[3] = uint8_t(id >> 16);
    d[4] = uint8_t(id >> 8);
    d[5] = uint8_t(id);
    std::copy(t.data.begin(), t.data.end(), d.begin() + 6);
    switch (t.security) {
    case 1:
        // Only the high counter byte is appended, and a zero is sent as 1: counter 0x0005 appends
        // 1, counter 0x0205 appends 2.
        d[size_t(++L)] = cntH ? cntH : 1;
        break;
    case 2: {
        const int m1 = RadioKeys().Value(TRadioKey::HashMask1);
        const int m2 = RadioKeys().Value(TRadioKey::HashMask2);
        std::array<uint8_t, 16> block{};
        // The hash input is the full counter, byte 1 and then the telegram from byte 3 up to at
        // most byte 15; byte 2 is left out. Unused positions stay zero, so short telegrams hash
        // over a zero-filled tail.
        block[0] = cntH;
        block[1] = cntL;
        block[2] = d[1];
        for (int i = 3; i <= std::min(L, 15); ++i)
            block[size_t(i)] = d[size_t(i)];
        if (m1 < 0 || m2 < 0 || !EncryptRange(block.data(), 0, 15))
            return {};
        const uint8_t hashH = block[0], hashL = block[1];
        // The counter is sent XORed with the hash bytes and the masks. The hash follows in clear,
        // so a receiver can first recover the counter from these two bytes and then recompute the
        // hash to compare.
        d[size_t(L) + 1] = uint8_t(hashL ^ cntH ^ m1);
        d[size_t(L) + 2] = uint8_t(hashH ^ cntL ^ m2);
        d[size_t(L) + 3] = hashH;
        d[size_t(L) + 4] = hashL;
        L += 4;
        break;
    }
    case 3: {
        const int plain = L;
        // Pads with bytes counting up from the last data byte until index 19, so the encrypted
        // range from byte 6 is long enough for a full block. One data byte 0x10 at index 6 is
        // followed by 0x11, 0x12 and so on.
        for (int i = L + 1; i <= 19; ++i)
            d[size_t(i)] = uint8_t(d[size_t(i) - 1] + 1);
        L = std::max(L, 19);
        // Stores the index of the last real data byte so the padding can be cut off after
        // decryption. For one data byte this is 6 at index 20, the counter takes 21 and 22, and 17
        // bytes are encrypted.
        d[size_t(L) + 1] = uint8_t(plain);
        d[size_t(L) + 2] = cntH;
        d[size_t(L) + 3] = cntL;
        L += 3;
        if (!EncryptRange(d.data(), 6, L))
            return {};
        break;
    }
    default:
        break;
    }
    const int n = int(t.retr.size());
    if (n > 0) {
        // Moves bytes 3 to L up by n to make room ahead of the ID; source and target overlap,
        // hence memmove. The count in byte 2 tells a reader how far the ID has shifted.
        std::memmove(&d[3 + size_t(n)], &d[3], size_t(L - 2));
        std::copy(t.retr.begin(), t.retr.end(), d.begin() + 3);
        L += n;
    }
    // The length byte does not count itself, so the telegram is L + 1 bytes long.
    d[0] = uint8_t(L);
    return Bytes(d.begin(), d.begin() + L + 1);
}

// ---------------------------------------------------------------- device

SimDevice::SimDevice(DeviceSpec spec) : spec_(std::move(spec)), rng_(spec_.id)
{
    // Creates memory 0 when the spec has none and pads it with zeros to 32 bytes, because
    // SearchAnswer reads it up to index 31 without checking. Seeding the generator with the ID
    // makes the random answer slots repeatable from run to run.
    Bytes &base = spec_.memories[0];
    if (base.size() < 32)
        base.resize(32, 0);
}

Bytes SimDevice::Memory(int memId) const
{
    std::lock_guard<std::mutex> g(mutex_);
    auto it = spec_.memories.find(memId);
    return it == spec_.memories.end() ? Bytes{} : it->second;
}

uint16_t SimDevice::Counter() const
{
    std::lock_guard<std::mutex> g(mutex_);
    return counter_;
}

void SimDevice::SetCounter(uint16_t c)
{
    std::lock_guard<std::mutex> g(mutex_);
    counter_ = c;
}

void SimDevice::SetCommandAnswer(CommandAnswer answer)
{
    std::lock_guard<std::mutex> g(mutex_);
    commandAnswer_ = std::move(answer);
}

void SimDevice::SendOwn(const OwnTelegram &t)
{
    uint16_t c;
    {
        std::lock_guard<std::mutex> g(mutex_);
        // Incremented before use, so after SetCounter(5) the next telegram carries 6. The counter
        // moves on even if the telegram then cannot be built.
        c = ++counter_;
    }
    const Bytes bytes = BuildOwnTelegram(Id(), t, c);
    if (bytes.empty())
        return;
    // All repeats are the same bytes with the same counter, queued at once: three repeats with a
    // gap of 30 go out after 0, 30 and 60 ms. A repeat count below 1 still sends once.
    for (int i = 0; i < std::max(1, t.repeats); ++i)
        Transmit(bytes, i * t.repeatGapMs);
}

void SimDevice::SendReset() { Transmit(SearchAnswer(0, 0), 0); }

// Takes mutex_ itself, which is not recursive, so a caller must not hold it. The 19 bytes carry
// the ID, the heard strength, base memory bytes 24-31 and then bytes 13-16.
Bytes SimDevice::SearchAnswer(uint8_t cfgi, int8_t heardRssi) const
{
    std::lock_guard<std::mutex> g(mutex_);
    const Bytes &base = spec_.memories.at(0);
    Bytes t(19, 0);
    t[0] = 18;
    t[1] = 0x85;
    t[2] = cfgi;
    PutId(t, 3, Id());
    t[6] = uint8_t(heardRssi);
    for (int i = 0; i < 8; ++i)
        t[7 + size_t(i)] = base[24 + size_t(i)];
    for (int i = 0; i < 4; ++i)
        t[15 + size_t(i)] = base[13 + size_t(i)];
    return t;
}

void SimDevice::Transmit(const Bytes &telegram, int delayMs)
{
    if (air_)
        air_->Transmit(Id(), telegram, delayMs);
}

// For a routed request, the route byte takes the place of the type, the type moves behind the
// payload and the repeater IDs follow in their original order. An 18-length answer over two
// repeaters becomes 19 + 1 + 6 = 26 bytes with length byte 25.
void SimDevice::Reply(const Received &r, const Bytes &payload, int delayMs)
{
    if (r.route.empty()) {
        Transmit(payload, delayMs);
        return;
    }
    // Routed back: from this device towards the last repeater of the route.
    const int n = int(r.route.size());
    const int U = payload[0];
    Bytes t(payload.begin(), payload.begin() + U + 1);
    t.push_back(payload[1]);
    for (uint32_t id : r.route) {
        // Undoes the mapping in Heard, where an ID of 0 on air is held as 0x010000, so the route
        // goes back out with the bytes it came with.
        const uint32_t onAir = id == 0x010000 ? 0 : id;
        t.push_back(uint8_t(onAir >> 16));
        t.push_back(uint8_t(onAir >> 8));
        t.push_back(uint8_t(onAir));
    }
    // The position starts at the last repeater, the one nearest this device, and each hop back
    // lowers it by one.
    t[1] = RouteState(n, true, n);
    t[0] = uint8_t(t.size() - 1);
    Transmit(t, delayMs);
}

// Undoes the layout that Reply builds. Telegrams with a route byte are either passed on,
// dispatched at the end of an outbound route, or dropped; those travelling back are not dispatched
// by any device.
void SimDevice::Heard(const Bytes &telegram, int8_t rssi, uint32_t from)
{
    if (telegram.size() < 2 || telegram.size() < size_t(telegram[0]) + 1)
        return;
    const int L = telegram[0];
    const uint8_t rs = telegram[1];
    if (!IsRouteState(rs)) {
        Dispatch(Received{Bytes(telegram.begin(), telegram.begin() + L + 1), rssi, {}, from});
        return;
    }
    const int n = ((rs >> 4) & 3) + 1;
    const int pos = rs & 7;
    const bool back = (rs & 0x08) != 0;
    // Length of the payload once the moved type byte and n IDs of three bytes are taken off. With
    // U at least 2, the last ID byte read below sits at index L, which the size check above
    // covers.
    const int U = L - 3 * n - 1;
    if (U < 2)
        return;
    Bytes payload(telegram.begin(), telegram.begin() + U + 1);
    payload[0] = uint8_t(U);
    payload[1] = telegram[size_t(U) + 1];
    std::vector<uint32_t> route;
    int myIndex = 0;
    for (int i = 0; i < n; ++i) {
        const size_t at = size_t(U) + 2 + 3 * size_t(i);
        uint32_t id = uint32_t(telegram[at]) << 16 | uint32_t(telegram[at + 1]) << 8 | telegram[at + 2];
        if (id == 0)
            id = 0x010000;
        route.push_back(id);
        // The place on the route counts from 1, and 0 means not on it. If the ID is listed more
        // than once, the first place counts.
        if (id == Id() && myIndex == 0)
            myIndex = i + 1;
    }
    if (!back) {
        // The position names the repeater whose turn it is, so other devices on the route that
        // overhear this copy stay silent. Past the last repeater, any device hearing it dispatches
        // it, and the handlers decide by ID or mask.
        if (pos <= n) {
            if (myIndex == pos)
                Repeat(telegram, rs, n, route, payload, rssi, pos - 1, myIndex, false);
            return;
        }
        Dispatch(Received{payload, rssi, route, from}); // the end of the route
        return;
    }
    // After repeater 1 the position is 0 and no device takes it up; that copy is meant for the
    // node that started the exchange.
    if (pos >= 1 && myIndex == pos)
        Repeat(telegram, rs, n, route, payload, rssi, pos + 1, myIndex, true);
}

void SimDevice::Repeat(const Bytes &t, uint8_t, int hops, const std::vector<uint32_t> &, const Bytes &payload,
                       int8_t rssi, int senderIndex, int myIndex, bool back)
{
    Bytes copy = t;
    const int U = payload[0];
    const bool detection = payload[1] == 0xC0;
    if (detection && senderIndex <= hops) {
        // This device's row of the matrix: the strength at which it heard the sender.
        const int at = 4 + 5 * myIndex + senderIndex;
        if (at <= U && senderIndex < 5)
            copy[size_t(at)] = uint8_t(rssi);
    }
    if (!back) {
        if (detection && myIndex == hops)
            copy[1] = RouteState(hops, true, myIndex - 1); // the last device turns it back
        else
            copy[1] = RouteState(hops, false, myIndex + 1);
    } else {
        copy[1] = RouteState(hops, true, myIndex - 1);
    }
    Transmit(copy, air_ ? air_->HopDelayMs : 15);
}

void SimDevice::Dispatch(const Received &r)
{
    const uint8_t type = r.payload[1];
    if (type == 0x84) {
        OnSearch(r);
    } else if (type >= 0x90 && type <= 0xBF && !(type & 1)) {
        // A command for another ID is dropped here and does not reach OnOther either.
        if (r.payload[0] >= 5 && (uint32_t(r.payload[3]) << 16 | uint32_t(r.payload[4]) << 8 | r.payload[5]) == Id())
            OnCommand(r);
    } else {
        OnOther(r);
    }
}

void SimDevice::OnSearch(const Received &r)
{
    const Bytes &p = r.payload;
    if (p[0] < 11)
        return;
    const int rsib = p[3] >> 5, start = p[3] & 0x1F, rstime = p[4] & 0x3F;
    const bool clearHide = p[4] & 0x40, randomSlot = p[4] & 0x80;
    // Mask and wanted bits alternate, lowest byte first, unlike the ID in telegrams, which is sent
    // highest byte first. Mask 0x0000FF with bits 0x000034 selects the devices whose ID ends in
    // 34.
    const uint32_t mask = p[5] | uint32_t(p[7]) << 8 | uint32_t(p[9]) << 16;
    const uint32_t bits = p[6] | uint32_t(p[8]) << 8 | uint32_t(p[10]) << 16;
    int slot = 0;
    {
        std::lock_guard<std::mutex> g(mutex_);
        if (clearHide)
            hidden_ = false;
        if (hidden_ || (Id() & mask) != (bits & mask))
            return;
        if (!clearHide)
            hidden_ = true; // answered once: quiet until a search clears it
        // The last slot is left free: the answer needs the time to travel back (through the
        // repeaters too) before the program's window closes.
        const int slotCount = (1 << (rsib + 1)) - 1;
        slot = randomSlot ? int(rng_() % uint32_t(slotCount)) : 0;
    }
    // Called after the lock is released because SearchAnswer locks again. With start 5, slot 3 and
    // slot time 10 the answer leaves after 35 ms.
    Reply(r, SearchAnswer(p[2], r.rssi), start + slot * rstime);
}

void SimDevice::OnCommand(const Received &r)
{
    CommandAnswer answer;
    {
        std::lock_guard<std::mutex> g(mutex_);
        // The callback is copied and called without the lock, so it may itself use Memory or
        // replace the answer.
        answer = commandAnswer_;
    }
    if (!answer)
        return;
    const Bytes reply = answer(r.payload);
    if (!reply.empty())
        Reply(r, reply, AnswerDelayMs);
}

// ---------------------------------------------------------------- air

SimAir::SimAir(SimTransceiver &transceiver) : transceiver_(transceiver)
{
    thread_ = std::thread([this] { Run(); });
    listenerId_ = transceiver_.AddRadioListener([this](const Bytes &t) { Transmit(kTransceiverNode, t, 0); });
}

SimAir::~SimAir()
{
    // The listener goes first so that new transceiver telegrams stop feeding the queue. The thread
    // must be joined before the members it uses are destroyed; actions still queued at that point
    // are dropped.
    transceiver_.RemoveRadioListener(listenerId_);
    {
        std::lock_guard<std::mutex> g(mutex_);
        stop_ = true;
    }
    cv_.notify_all();
    thread_.join();
}

SimDevice &SimAir::AddDevice(std::unique_ptr<SimDevice> device, int8_t rssiToTransceiver)
{
    SimDevice &d = *device;
    // The air is attached before the device enters the map, where the air's thread can find it.
    // Adding a second device with the same ID destroys the first, and pointers or references to
    // that one become invalid.
    d.Attach(this);
    const uint32_t id = d.Id();
    {
        std::lock_guard<std::mutex> g(mutex_);
        devices_[id] = std::move(device);
    }
    if (rssiToTransceiver != 0)
        SetLink(id, kTransceiverNode, rssiToTransceiver);
    return d;
}

SimDevice *SimAir::Device(uint32_t id)
{
    std::lock_guard<std::mutex> g(mutex_);
    auto it = devices_.find(id);
    return it == devices_.end() ? nullptr : it->second.get();
}

void SimAir::SetLink(uint32_t a, uint32_t b, int8_t rssi)
{
    SetLinkOneWay(a, b, rssi);
    SetLinkOneWay(b, a, rssi);
}

void SimAir::SetLinkOneWay(uint32_t from, uint32_t to, int8_t rssi)
{
    std::lock_guard<std::mutex> g(mutex_);
    links_[{from, to}] = rssi;
}

void SimAir::RemoveLink(uint32_t a, uint32_t b)
{
    std::lock_guard<std::mutex> g(mutex_);
    links_.erase({a, b});
    links_.erase({b, a});
}

void SimAir::Post(int delayMs, std::function<void()> action)
{
    {
        std::lock_guard<std::mutex> g(mutex_);
        // Actions due at the same moment keep the order they were posted in, as a multimap
        // guarantees. The wake-up below lets Run shorten its wait if this one is now the earliest.
        timers_.emplace(Clock::now() + std::chrono::milliseconds(std::max(0, delayMs)), std::move(action));
    }
    cv_.notify_all();
}

// The telegram is copied into the action, and range is decided only when it falls due: a link
// changed during the delay already applies.
void SimAir::Transmit(uint32_t from, const Bytes &telegram, int delayMs)
{
    Post(delayMs, [this, from, telegram] { Deliver(from, telegram); });
}

std::vector<std::pair<uint32_t, Bytes>> SimAir::DeviceTraffic() const
{
    std::lock_guard<std::mutex> g(mutex_);
    return traffic_;
}

void SimAir::Deliver(uint32_t from, const Bytes &telegram)
{
    std::vector<std::pair<SimDevice *, int8_t>> hearers;
    int toTransceiver = 0;
    bool transceiverHears = false;
    {
        std::lock_guard<std::mutex> g(mutex_);
        // Device telegrams are recorded here, as they go on air and whether or not anyone hears
        // them. Copies passed on by repeaters appear as separate entries under the repeater's ID.
        if (from != kTransceiverNode)
            traffic_.emplace_back(from, telegram);
        for (const auto &[key, rssi] : links_) {
            if (key.first != from || key.second == from)
                continue;
            if (key.second == kTransceiverNode) {
                transceiverHears = true;
                toTransceiver = rssi;
            } else if (auto it = devices_.find(key.second); it != devices_.end()) {
                // Hearers are only collected under the lock and called afterwards, because Heard
                // may lead back into Post, which takes the same mutex.
                hearers.emplace_back(it->second.get(), rssi);
            }
        }
    }
    if (transceiverHears)
        transceiver_.InjectReceived(telegram, int8_t(toTransceiver), kDeviceLqi, 0);
    for (auto [d, rssi] : hearers)
        d->Heard(telegram, rssi, from);
}

void SimAir::Run()
{
    std::unique_lock<std::mutex> lock(mutex_);
    // State is checked again after each wake-up, so a spurious wake or a newly posted earlier
    // action needs no special handling.
    while (!stop_) {
        if (timers_.empty()) {
            cv_.wait(lock);
            continue;
        }
        auto it = timers_.begin();
        if (it->first > Clock::now()) {
            cv_.wait_until(lock, it->first);
            continue;
        }
        auto action = std::move(it->second);
        timers_.erase(it);
        // The action runs unlocked so that it can post further ones. Actions run one at a time, so
        // a slow one delays everything due after it.
        lock.unlock();
        action();
        lock.lock();
    }
}

// ---------------------------------------------------------------- building file

namespace {

bool ParseNode(const QString &text, uint32_t &id)
{
    if (text.compare(QLatin1String("transceiver"), Qt::CaseInsensitive) == 0) {
        id = kTransceiverNode;
        return true;
    }
    bool ok = false;
    const uint32_t v = text.toUInt(&ok, 16);
    // Zero is refused because it is the transceiver's node number, reachable only by its name.
    if (!ok || text.size() != 6 || v == 0)
        return false;
    id = v;
    return true;
}

bool ParseRssi(const QString &text, int8_t &rssi)
{
    bool ok = false;
    const int v = text.toInt(&ok);
    if (!ok || v < -120 || v > 0)
        return false;
    rssi = int8_t(v);
    return true;
}

} // namespace

// A file that cannot be opened leaves out untouched; a later failure leaves it holding what was
// read up to there, so use it only on success.
bool LoadBuilding(const std::string &path, Building &out, std::string *error)
{
    auto fail = [&](const std::string &why) {
        if (error)
            *error = why;
        return false;
    };
    QFile f(QString::fromStdString(path));
    if (!f.open(QIODevice::ReadOnly))
        return fail("cannot read " + path);
    out = Building{};
    QXmlStreamReader x(&f);
    BuildingDevice *current = nullptr;
    bool root = false;
    while (!x.atEnd()) {
        x.readNext();
        const auto line = std::to_string(x.lineNumber());
        if (x.isEndElement() && x.name() == QLatin1String("device")) {
            current = nullptr;
            continue;
        }
        if (!x.isStartElement())
            continue;
        const auto a = x.attributes();
        const QStringView name = x.name();
        if (name == QLatin1String("building")) {
            root = true;
        } else if (!root) {
            return fail("line " + line + ": the root element must be <building>");
        } else if (name == QLatin1String("device")) {
            BuildingDevice d;
            if (!ParseNode(a.value("id").toString(), d.spec.id) || d.spec.id == kTransceiverNode)
                return fail("line " + line + ": device id must be six hex digits");
            d.spec.kind = a.value("kind").toString().toStdString();
            d.spec.password = a.value("password").toString().toStdString();
            // A session device knows its password as the 6 bytes the 12 hex digits spell.
            Bytes passBytes;
            // The decoded bytes serve only as a check here; the spec keeps the password as text.
            if (!d.spec.password.empty() && (d.spec.password.size() != 12 || !FromHex(d.spec.password, passBytes)))
                return fail("line " + line + ": password must be empty or 12 hex digits");
            const QString battery = a.value("battery").toString();
            if (!battery.isEmpty() && battery != QLatin1String("yes") && battery != QLatin1String("no"))
                return fail("line " + line + ": battery must be yes or no");
            d.spec.battery = battery == QLatin1String("yes");
            if (a.hasAttribute("rssi") && !ParseRssi(a.value("rssi").toString(), d.rssi))
                return fail("line " + line + ": rssi must be -120..0 (0: out of the transceiver's range)");
            for (const auto &other : out.devices)
                if (other.spec.id == d.spec.id)
                    return fail("line " + line + ": device listed twice");
            out.devices.push_back(d);
            // Points into the vector, so it holds only until the next device is added, which sets
            // it anew. The closing tag clears it, and that is how memory, object and gear elements
            // outside a device are caught.
            current = &out.devices.back();
        } else if (name == QLatin1String("memory")) {
            if (!current)
                return fail("line " + line + ": <memory> outside a device");
            bool ok = false;
            const int id = a.value("id").toInt(&ok);
            if (!ok || id < 0 || id > 9)
                return fail("line " + line + ": memory id must be 0-9");
            QString hex = x.readElementText();
            // Whitespace is removed so that long images can be wrapped and indented. A repeated
            // memory id replaces the earlier image, whereas a repeated object index is an error.
            hex.remove(QRegularExpression(QStringLiteral("\\s")));
            Bytes bytes;
            if (!FromHex(hex.toStdString(), bytes))
                return fail("line " + line + ": memory must be hex pairs");
            current->spec.memories[id] = bytes;
        } else if (name == QLatin1String("object")) {
            if (!current)
                return fail("line " + line + ": <object> outside a device");
            bool ok = false;
            const int index = a.value("index").toInt(&ok);
            if (!ok || index < 0 || index > 63 || current->objects.count(index))
                return fail("line " + line + ": object index must be 0-63, once per device");
            BuildingObject o;
            if (!FromHex(a.value("config").toString().toStdString(), o.config) || o.config.empty() ||
                !FromHex(a.value("state").toString().toStdString(), o.state))
                return fail("line " + line + ": object config (at least one byte) and state must be hex pairs");
            if (a.hasAttribute("priority")) {
                o.priority = a.value("priority").toInt(&ok);
                if (!ok || o.priority < 0 || o.priority > 255)
                    return fail("line " + line + ": object priority must be 0-255");
            }
            if (a.hasAttribute("script")) {
                // "ms:state ms:state ...": the states the input runs through in a loop.
                const QStringList steps = a.value("script").toString().split(QLatin1Char(' '), Qt::SkipEmptyParts);
                for (const QString &step : steps) {
                    // "500:01 1500:00" yields the steps (500, 01) and (1500, 00); a step without
                    // exactly one colon, with a time of 0 or with no state fails the file.
                    const QStringList parts = step.split(QLatin1Char(':'));
                    Bytes st;
                    const int ms = parts.size() == 2 ? parts[0].toInt(&ok) : 0;
                    if (parts.size() != 2 || !ok || ms <= 0 || !FromHex(parts[1].toStdString(), st) || st.empty())
                        return fail("line " + line + ": object script must be steps ms:state (hex pairs)");
                    o.script.emplace_back(ms, st);
                }
            }
            if (a.hasAttribute("luminaire")) {
                // Lux the object measures per half percent of its regulators' output 1.
                o.luminaire = a.value("luminaire").toDouble(&ok);
                // Written as a negated comparison so that a NaN is rejected too.
                if (!ok || !(o.luminaire > 0) || o.luminaire > 1000)
                    return fail("line " + line + ": object luminaire must be a number of lux above 0, at most 1000");
            }
            current->objects[index] = o;
        } else if (name == QLatin1String("dali-gear")) {
            if (!current)
                return fail("line " + line + ": <dali-gear> outside a device");
            DaliGearSpec g;
            bool ok = true;
            // An absent attribute keeps the default of DaliGearSpec, such as -1 for no short
            // address. Errors gather in ok, so one message after all the calls covers every
            // attribute.
            auto number = [&](const char *attr, int base, int max, auto &field) {
                if (!a.hasAttribute(attr))
                    return;
                bool good = false;
                const int v = a.value(attr).toString().toInt(&good, base);
                ok = ok && good && v >= 0 && v <= max;
                field = std::remove_reference_t<decltype(field)>(v);
            };
            number("short", 10, 63, g.shortAddr);
            number("random", 16, 0xFFFFFF, g.random);
            number("groups", 16, 0xFFFF, g.groups);
            number("level", 10, 254, g.level);
            number("type", 10, 255, g.type);
            number("refuses", 16, 0xFFFF, g.refuses);
            const QString failure = a.value("failure").toString();
            if (!ok || (!failure.isEmpty() && failure != QLatin1String("yes") && failure != QLatin1String("no")))
                return fail("line " + line +
                            ": dali-gear takes short 0-63, random (6 hex digits), groups (4 hex digits), "
                            "level 0-254, type 0-255, refuses (4 hex digits) and failure yes/no");
            g.failure = failure == QLatin1String("yes");
            current->daliGear.push_back(g);
        } else if (name == QLatin1String("link")) {
            BuildingLink l;
            if (!ParseNode(a.value("a").toString(), l.a) || !ParseNode(a.value("b").toString(), l.b) ||
                !ParseRssi(a.value("rssi").toString(), l.rssi) || l.rssi == 0)
                return fail("line " + line + ": link needs a, b (device IDs or \"transceiver\") and rssi -120..-1");
            out.links.push_back(l);
        } else {
            return fail("line " + line + ": unknown element <" + name.toString().toStdString() + ">");
        }
    }
    // Malformed XML also ends the loop, so this comes before the root check and reports the
    // parser's own reason.
    if (x.hasError())
        return fail("line " + std::to_string(x.lineNumber()) + ": " + x.errorString().toStdString());
    if (!root)
        return fail("no <building> element");
    return true;
}

void Populate(SimAir &air, const Building &b)
{
    // Session devices: they answer searches, logins, memory and object commands.
    for (const BuildingDevice &d : b.devices) {
        auto device = std::make_unique<SimSessionDevice>(d.spec);
        for (const auto &[index, o] : d.objects) {
            SimObject obj;
            obj.config = o.config;
            obj.state = o.state;
            obj.priority = o.priority;
            obj.script = o.script;
            obj.luminaire = o.luminaire;
            device->SetObject(index, obj);
        }
        if (!d.daliGear.empty())
            device->SetDaliGear(d.daliGear);
        // Objects and gear are set before this call because the device can receive telegrams as
        // soon as the air holds it, and ownership passes to the air.
        air.AddDevice(std::move(device), d.rssi);
    }
    // Links come after the devices, so a link naming the transceiver overrides, in both
    // directions, the strength AddDevice set from the device's rssi.
    for (const BuildingLink &l : b.links)
        air.SetLink(l.a, l.b, l.rssi);
}

} // namespace sim
