// Icons made on first use.
#include "base/ui/DeferredIcons.h"

#include <QApplication>
#include <QIconEngine>
#include <QPointer>
#include <QStyleOption>
#include <QWidget>

#include <memory>
#include <optional>
#include <utility>

namespace {

// The maker and, once made, the icon: shared by the engine's clones, so an icon is made once
// however often it was copied before.
struct TDeferred {
    std::function<QIcon()> make;
    bool notNull = false;
    bool made = false;
    QIcon icon;

    const QIcon &Icon()
    {
        if (!made) {
            made = true;
            if (make)
                icon = make();
            make = nullptr;
        }
        return icon;
    }
};

class TDeferredIconEngine final : public QIconEngine {
public:
    explicit TDeferredIconEngine(std::shared_ptr<TDeferred> deferred) : deferred_(std::move(deferred)) {}

    void paint(QPainter *painter, const QRect &rect, QIcon::Mode mode, QIcon::State state) override
    {
        Icon().paint(painter, rect, Qt::AlignCenter, mode, state);
    }
    QSize actualSize(const QSize &size, QIcon::Mode mode, QIcon::State state) override
    {
        return Icon().actualSize(size, mode, state);
    }
    QPixmap pixmap(const QSize &size, QIcon::Mode mode, QIcon::State state) override
    {
        // The size is in device pixels here, as the made icon takes it at ratio 1.
        return Icon().pixmap(size, qreal(1), mode, state);
    }
    // What is added goes into this icon only: it leaves the shared state for a copy of its own.
    void addPixmap(const QPixmap &pixmap, QIcon::Mode mode, QIcon::State state) override
    {
        Own().addPixmap(pixmap, mode, state);
    }
    void addFile(const QString &fileName, const QSize &size, QIcon::Mode mode, QIcon::State state) override
    {
        Own().addFile(fileName, size, mode, state);
    }
    QString key() const override { return QStringLiteral("TDeferredIconEngine"); }
    QIconEngine *clone() const override { return new TDeferredIconEngine(deferred_); }
    QList<QSize> availableSizes(QIcon::Mode mode, QIcon::State state) override
    {
        return Icon().availableSizes(mode, state);
    }
    QString iconName() override { return Icon().name(); }
    bool isNull() override { return deferred_->notNull && !deferred_->made ? false : Icon().isNull(); }

private:
    const QIcon &Icon() { return deferred_->Icon(); }
    QIcon &Own()
    {
        auto own = std::make_shared<TDeferred>();
        own->made = true;
        own->icon = Icon();
        deferred_ = std::move(own);
        return deferred_->icon;
    }

    std::shared_ptr<TDeferred> deferred_;
};

} // namespace

QIcon DeferredIcon(std::function<QIcon()> make, bool notNull)
{
    auto deferred = std::make_shared<TDeferred>();
    deferred->make = std::move(make);
    deferred->notNull = notNull;
    return QIcon(new TDeferredIconEngine(std::move(deferred)));
}

TDeferredIconStyle::TDeferredIconStyle(QStyle *base) : QProxyStyle(base) {}

QIcon TDeferredIconStyle::standardIcon(StandardPixmap which, const QStyleOption *option, const QWidget *widget) const
{
    // An option is kept as its copy (the icon is made from what the option said when asked, such
    // as the direction of an arrow). Neither the style nor the widget may outlive the icon; a
    // style gone with the application leaves no icon to make (so such an icon, once used, is
    // empty even where it was said not to be before).
    std::optional<QStyleOption> kept;
    if (option) {
        // Only the common part is copied: marked as a plain option, so no style reads it as the
        // fuller kind it was cut from.
        kept = *option;
        kept->type = QStyleOption::SO_Default;
        kept->version = QStyleOption::Version;
    }
    auto make = [style = QPointer<QStyle>(baseStyle()), which, kept,
                 owner = QPointer<QWidget>(const_cast<QWidget *>(widget))] {
        return style ? style->standardIcon(which, kept ? &*kept : nullptr, owner.data()) : QIcon();
    };
    return DeferredIcon(make, Pictured(which));
}

bool TDeferredIconStyle::Pictured(StandardPixmap which)
{
    switch (which) {
    case SP_ArrowLeft:
    case SP_BrowserReload:
    case SP_DialogCancelButton:
    case SP_DialogResetButton:
    case SP_DirHomeIcon:
    case SP_DirIcon:
    case SP_FileDialogContentsView:
    case SP_FileDialogDetailedView:
    case SP_FileDialogListView:
    case SP_FileDialogNewFolder:
    case SP_FileDialogStart:
    case SP_MediaPlay:
    case SP_MediaStop:
    case SP_MediaVolume:
    case SP_MessageBoxCritical:
    case SP_MessageBoxInformation:
    case SP_MessageBoxQuestion:
    case SP_MessageBoxWarning:
        return true;
    default:
        return false;
    }
}

void UseDeferredStyleIcons()
{
    if (!qobject_cast<QApplication *>(QCoreApplication::instance()))
        return;
    QStyle *current = QApplication::style();
    if (qobject_cast<TDeferredIconStyle *>(current))
        return;
    // The proxy takes the current style itself as its base, so every look stays as it was.
    QApplication::setStyle(new TDeferredIconStyle(current));
}
