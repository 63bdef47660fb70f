// Icons made when they are first drawn, measured or asked about instead of when a window is
// built: the style decodes every size of a standard icon from its picture files at once, and
// most of the icons a window's pages and menus carry are not on screen when the window first
// shows. (The picture lists draw their own pictures on first use, see PictureList.h.)
#pragma once

#include <QIcon>
#include <QProxyStyle>

#include <functional>

// An icon that stands for make()'s icon: the first use calls make() and every use from then on
// answers as that icon does, for this icon and its copies alike. notNull: make() never gives an
// empty icon, so the question whether the icon is empty (which a tool button's layout asks of
// every button, shown or not) is answered without making it.
QIcon DeferredIcon(std::function<QIcon()> make, bool notNull = false);

// A proxy over a style whose standard icons are deferred icons of that style's own icons, so
// what is drawn stays the same. An icon asked for with a style option is made with a copy of the
// option's common part (its direction, which may differ from the application's, its state).
class TDeferredIconStyle final : public QProxyStyle {
    Q_OBJECT
public:
    // base: the style whose icons are deferred, owned from now on (nullptr: the application's
    // default style).
    explicit TDeferredIconStyle(QStyle *base = nullptr);

    QIcon standardIcon(StandardPixmap which, const QStyleOption *option = nullptr,
                       const QWidget *widget = nullptr) const override;

    // The icons the program's windows ask for that the style draws from its own pictures, so they
    // are never empty (a test holds the style to it); the others are made when asked whether they
    // are empty.
    static bool Pictured(StandardPixmap which);
};

// Makes the application's style defer its standard icons, once: a later call, or one while the
// style already defers them, changes nothing. The program's run calls it before its windows are
// built.
void UseDeferredStyleIcons();
