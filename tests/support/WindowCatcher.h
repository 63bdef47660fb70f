// Catching the dialogs a window test makes the program show.
#pragma once

#include <QApplication>
#include <QDialog>
#include <QFileDialog>
#include <QInputDialog>
#include <QMessageBox>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QTimer>

#include <functional>
#include <utility>

// Catches each dialog the program shows, once it has shown: `inspect` runs on it from the event
// loop (inside the dialog's own loop for a modal one), then the dialog is cancelled unless
// `inspect` closed it itself (with OK, say). Boxes and file or input dialogs are only closed.
class TWindowCatcher : public QObject {
public:
    explicit TWindowCatcher(std::function<void(QDialog &)> inspect) : inspect_(std::move(inspect))
    {
        qApp->installEventFilter(this);
    }
    ~TWindowCatcher() override { qApp->removeEventFilter(this); }

protected:
    bool eventFilter(QObject *o, QEvent *e) override
    {
        auto *d = qobject_cast<QDialog *>(o);
        if (e->type() != QEvent::Show || !d || !d->isWindow() || handled_.contains(d))
            return false;
        handled_.insert(d);
        connect(d, &QObject::destroyed, this, [this, d] { handled_.remove(d); });
        QPointer<QDialog> p(d);
        QTimer::singleShot(0, this, [this, p] {
            if (!p || !p->isVisible())
                return;
            if (!qobject_cast<QMessageBox *>(p) && !qobject_cast<QFileDialog *>(p) && !qobject_cast<QInputDialog *>(p))
                inspect_(*p);
            if (p && p->isVisible())
                p->reject();
        });
        return false;
    }

private:
    std::function<void(QDialog &)> inspect_;
    QSet<QObject *> handled_;
};
