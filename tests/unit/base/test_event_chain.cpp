// Listening to a model event: the owner's handler first, then any number of listeners, each
// dropped when its object goes, also while the event runs.
#include "base/EventChain.h"

#include <QObject>
#include <QString>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

TEST(EventChain, OwnerFirstThenListenersInOrderEachDroppedWhenItsObjectGoes)
{
    std::vector<QString> heard;
    std::function<void(int, const QString &)> event = [&](int n, const QString &s) {
        heard.push_back(QStringLiteral("owner %1 %2").arg(n).arg(s));
    };
    QObject a, c;
    auto b = std::make_unique<QObject>();
    ListenEvent(event, &a, [&](int n, const QString &) { heard.push_back(QStringLiteral("a %1").arg(n)); });
    ListenEvent(event, b.get(), [&](int n, const QString &) { heard.push_back(QStringLiteral("b %1").arg(n)); });
    ListenEvent(event, &c, [&](int n, const QString &) { heard.push_back(QStringLiteral("c %1").arg(n)); });
    EXPECT_EQ(EventListeners(event), 3);
    event(1, QStringLiteral("x"));
    EXPECT_EQ(heard, (std::vector<QString>{"owner 1 x", "a 1", "b 1", "c 1"}));

    // b's window closes; a takes itself off; c still hears, after the owner.
    heard.clear();
    b.reset();
    StopListening(event, &a);
    EXPECT_EQ(EventListeners(event), 1);
    event(2, QStringLiteral("y"));
    EXPECT_EQ(heard, (std::vector<QString>{"owner 2 y", "c 2"}));

    // With no owner's handler the listeners alone hear it.
    std::function<void()> bare;
    int n = 0;
    ListenEvent(bare, &c, [&] { ++n; });
    ASSERT_TRUE(bare);
    bare();
    EXPECT_EQ(n, 1);

    // An owner's later assignment replaces everything.
    event = [&](int, const QString &) { heard.push_back(QStringLiteral("new owner")); };
    heard.clear();
    event(3, QString());
    EXPECT_EQ(heard, std::vector<QString>{"new owner"});
    EXPECT_EQ(EventListeners(event), 0);
}

TEST(EventChain, ListenersMayComeAndGoWhileTheEventRuns)
{
    std::function<void(int)> event;
    std::vector<int> heard;
    auto first = std::make_unique<QObject>();
    auto second = std::make_unique<QObject>();
    QObject late;
    // The first listener closes the second window and brings a new listener in: the second
    // one is not called any more, the new one only from the next event on.
    ListenEvent(event, first.get(), [&](int v) {
        heard.push_back(v * 10 + 1);
        if (second) {
            second.reset();
            ListenEvent(event, &late, [&](int w) { heard.push_back(w * 10 + 3); });
        }
    });
    ListenEvent(event, second.get(), [&](int v) { heard.push_back(v * 10 + 2); });
    event(1);
    EXPECT_EQ(heard, std::vector<int>{11});
    event(2);
    EXPECT_EQ(heard, (std::vector<int>{11, 21, 23}));

    // A listener that destroys its own object (a window closing on the event) and the event
    // itself being replaced from inside a handler: the running call ends cleanly.
    heard.clear();
    QObject *self = first.release();
    ListenEvent(event, self, [&, self](int v) {
        heard.push_back(v);
        delete self;
        event = nullptr;
    });
    event(5);
    EXPECT_EQ(heard, (std::vector<int>{51, 53, 5}));
    EXPECT_FALSE(event);
}
