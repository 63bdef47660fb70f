// Deferred icons: made on first use, once for the icon and all its copies, answering from then
// on as the made icon does; the style's standard icons through the deferring style draw exactly
// as the style's own, are made only when used, and an icon that outlives its style is empty
// instead of a crash.
#include "base/ui/DeferredIcons.h"

#include <QApplication>
#include <QImage>
#include <QPointer>
#include <QStyleFactory>
#include <QStyleOption>

#include <gtest/gtest.h>

#include <memory>

namespace {

QPixmap Filled(int size, Qt::GlobalColor color)
{
    QPixmap pm(size, size);
    pm.fill(color);
    return pm;
}

// A style that counts the standard icons asked of it.
class TCountingStyle final : public QProxyStyle {
public:
    explicit TCountingStyle(QStyle *base) : QProxyStyle(base) {}
    QIcon standardIcon(StandardPixmap which, const QStyleOption *option, const QWidget *widget) const override
    {
        ++asked;
        return QProxyStyle::standardIcon(which, option, widget);
    }
    mutable int asked = 0;
};

} // namespace

TEST(DeferredIcons, MadeOnFirstUseOnceForTheIconAndItsCopies)
{
    int made = 0;
    const QPixmap red = Filled(16, Qt::red);
    const QIcon icon = DeferredIcon([&] {
        ++made;
        QIcon i;
        i.addPixmap(red);
        return i;
    });
    const QIcon copy = icon;
    EXPECT_EQ(made, 0);
    EXPECT_FALSE(copy.isNull());
    EXPECT_EQ(made, 1);
    EXPECT_EQ(icon.pixmap(16, 16).toImage(), red.toImage());
    EXPECT_EQ(icon.availableSizes(), QList<QSize>{QSize(16, 16)});
    EXPECT_EQ(icon.actualSize(QSize(32, 32)), QSize(16, 16));
    EXPECT_EQ(made, 1);

    // A pixmap added to a copy stays in that copy.
    QIcon own = icon;
    own.addPixmap(Filled(32, Qt::blue));
    EXPECT_EQ(own.availableSizes().size(), 2);
    EXPECT_EQ(icon.availableSizes().size(), 1);
    EXPECT_EQ(made, 1);

    // What the maker leaves empty stays empty.
    EXPECT_TRUE(DeferredIcon([] { return QIcon(); }).isNull());
    EXPECT_TRUE(DeferredIcon(nullptr).isNull());
}

TEST(DeferredIcons, TheStylesIconsDrawAsTheStyleDrawsThemAndOnlyWhenUsed)
{
    std::unique_ptr<QStyle> reference(QStyleFactory::create(QStringLiteral("Fusion")));
    auto *counting = new TCountingStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    TDeferredIconStyle style(counting);
    const QStyle::StandardPixmap kinds[] = {QStyle::SP_MessageBoxInformation,
                                            QStyle::SP_MessageBoxWarning,
                                            QStyle::SP_DirIcon,
                                            QStyle::SP_FileDialogDetailedView,
                                            QStyle::SP_ArrowLeft,
                                            QStyle::SP_DialogResetButton,
                                            QStyle::SP_MediaVolume,
                                            QStyle::SP_ToolBarHorizontalExtensionButton,
                                            QStyle::SP_TitleBarCloseButton};
    for (QStyle::StandardPixmap kind : kinds) {
        SCOPED_TRACE(int(kind));
        const int before = counting->asked;
        const QIcon deferred = style.standardIcon(kind);
        EXPECT_EQ(counting->asked, before);
        const QIcon own = reference->standardIcon(kind);
        EXPECT_EQ(deferred.availableSizes(), own.availableSizes());
        EXPECT_EQ(counting->asked, before + 1);
        EXPECT_EQ(deferred.isNull(), own.isNull());
        for (int size : {16, 24, 32, 48})
            for (QIcon::Mode mode : {QIcon::Normal, QIcon::Disabled})
                EXPECT_EQ(deferred.pixmap(QSize(size, size), mode).toImage(),
                          own.pixmap(QSize(size, size), mode).toImage())
                    << size << " " << mode;
        EXPECT_EQ(counting->asked, before + 1);
    }
    // With a style option the icon is made when first used, with what the option said (the
    // direction here), though the option itself is gone by then; a fuller kind of option (a tool
    // button's, as a tool bar's extension button asks with) is taken as its common part.
    const int before = counting->asked;
    QIcon arrow, extension;
    {
        QStyleOption option;
        option.direction = Qt::RightToLeft;
        arrow = style.standardIcon(QStyle::SP_ArrowBack, &option);
        QStyleOptionToolButton button;
        button.direction = Qt::RightToLeft;
        extension = style.standardIcon(QStyle::SP_ToolBarHorizontalExtensionButton, &button);
    }
    EXPECT_EQ(counting->asked, before);
    QStyleOption rtl;
    rtl.direction = Qt::RightToLeft;
    EXPECT_EQ(arrow.pixmap(16, 16).toImage(),
              reference->standardIcon(QStyle::SP_ArrowBack, &rtl).pixmap(16, 16).toImage());
    EXPECT_NE(arrow.pixmap(16, 16).toImage(), reference->standardIcon(QStyle::SP_ArrowBack).pixmap(16, 16).toImage());
    EXPECT_EQ(extension.pixmap(16, 16).toImage(),
              reference->standardIcon(QStyle::SP_ToolBarHorizontalExtensionButton, &rtl).pixmap(16, 16).toImage());
    EXPECT_EQ(counting->asked, before + 2);
}

TEST(DeferredIcons, TheKindsSaidNeverEmptyAreDrawnByTheStyleAndAreNotMadeToSaySo)
{
    std::unique_ptr<QStyle> reference(QStyleFactory::create(QStringLiteral("Fusion")));
    auto *counting = new TCountingStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    TDeferredIconStyle style(counting);
    int pictured = 0;
    for (int k = 0; k <= int(QStyle::SP_TabCloseButton); ++k) { // every kind of Qt's own
        const auto kind = QStyle::StandardPixmap(k);
        const int before = counting->asked;
        const QIcon deferred = style.standardIcon(kind);
        if (!TDeferredIconStyle::Pictured(kind)) {
            // Asked whether it is empty, it is made and answers as the style's own.
            EXPECT_EQ(deferred.isNull(), reference->standardIcon(kind).isNull()) << k;
            continue;
        }
        ++pictured;
        EXPECT_FALSE(deferred.isNull()) << k;
        EXPECT_EQ(counting->asked, before) << k;
        EXPECT_FALSE(reference->standardIcon(kind).isNull()) << k;
        EXPECT_FALSE(reference->standardIcon(kind).pixmap(16, 16).isNull()) << k;
    }
    EXPECT_GT(pictured, 0);
}

TEST(DeferredIcons, AnIconThatOutlivesItsStyleIsEmpty)
{
    QIcon icon;
    {
        TDeferredIconStyle style(QStyleFactory::create(QStringLiteral("Fusion")));
        icon = style.standardIcon(QStyle::SP_DirIcon);
    }
    EXPECT_TRUE(icon.pixmap(16, 16).isNull());
    EXPECT_TRUE(icon.isNull());
}

TEST(DeferredIcons, TheApplicationsStyleDefersOnceAndKeepsItsLook)
{
    QPointer<QStyle> before = QApplication::style();
    const QIcon own = before->standardIcon(QStyle::SP_MessageBoxQuestion);
    UseDeferredStyleIcons();
    auto *deferring = qobject_cast<TDeferredIconStyle *>(QApplication::style());
    ASSERT_NE(deferring, nullptr);
    // The style that was there is the one that draws, kept alive under the proxy.
    ASSERT_FALSE(before.isNull());
    EXPECT_TRUE(deferring == before.data() || deferring->baseStyle() == before.data());
    EXPECT_EQ(QApplication::style()->standardIcon(QStyle::SP_MessageBoxQuestion).pixmap(32, 32).toImage(),
              own.pixmap(32, 32).toImage());
    UseDeferredStyleIcons();
    EXPECT_EQ(QApplication::style(), deferring);
}
