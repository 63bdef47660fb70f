// The link windows' action pictures: redrawn while the window is open; however it closes, the
// redraw and the window's own timers stop and the sender's panel lets go of the sender.
#include "devconfig/ui/LinkWindowBase.h"

#include "app/AppStart.h"
#include "model/Object.h"
#include "tests/support/FormsTest.h"
#include "tests/support/WaitFor.h"

#include <QDialog>
#include <QPointer>
#include <QTest>
#include <QTimer>

namespace {

constexpr int32_t kButton = 0xBF2002;

class LinkWindowBaseTest : public TFormsTest {};

} // namespace

TEST_F(LinkWindowBaseTest, ActionPicturesRedrawWhileOpenAndEverythingStopsWhenTheWindowCloses)
{
    for (const int result : {int(QDialog::Accepted), int(QDialog::Rejected)}) {
        SCOPED_TRACE(result);
        auto button = Make(kButton, "Hall");
        QDialog window;
        auto *host = new QWidget(&window);
        TSenderPanelHost panel;
        panel.Build(button->Objects, nullptr, host, [](void *, int32_t, int32_t, TSensPanelBase *) {});
        ASSERT_TRUE(bool(button->SensOnChange));
        auto *own = new QTimer(&window);
        own->start(1000);
        // A timer of the window's that is gone before the window closes is passed over.
        QPointer<QTimer> gone = new QTimer(&window);
        int redraws = 0;
        QTimer *pictures = StartActionPictures(&window, panel, [&] { ++redraws; }, {own, gone.data()});
        delete gone.data();
        EXPECT_EQ(pictures->objectName(), QStringLiteral("ActionIconsTimer"));
        EXPECT_TRUE(pictures->isActive());
        // The pictures' timer redraws; the deadline only guards a hang.
        EXPECT_TRUE(WaitFor([&] { return redraws >= 1; }, kWaitHangGuardMs));

        window.done(result);
        EXPECT_FALSE(pictures->isActive());
        EXPECT_FALSE(own->isActive());
        EXPECT_FALSE(bool(button->SensOnChange));
        const int before = redraws;
        QTest::qWait(150);
        EXPECT_EQ(redraws, before);
    }
}
