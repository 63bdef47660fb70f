// The communication setup window driven as a person drives it, for the window tests: the texts a
// person can read in a window, the setup window filled for a local port or a remote transceiver,
// and the dialog-service step that shows the program's own window-backed setup dialog modally
// and fills it once it is up.
#pragma once

#include "app/ui/CommSetupForm.h"
#include "app/ui/WindowServices.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTimer>
#include <QTreeView>

#include <functional>

// Every text a person can read in the window and its children.
inline QStringList VisibleTexts(const QWidget *root)
{
    QStringList texts{root->windowTitle()};
    for (const QWidget *w : root->findChildren<QWidget *>()) {
        if (auto *l = qobject_cast<const QLabel *>(w))
            texts << l->text() << l->toolTip();
        if (auto *b = qobject_cast<const QAbstractButton *>(w))
            texts << b->text() << b->toolTip();
        if (auto *g = qobject_cast<const QGroupBox *>(w))
            texts << g->title();
        if (auto *t = qobject_cast<const QTabWidget *>(w))
            for (int i = 0; i < t->count(); ++i)
                texts << t->tabText(i);
        if (auto *v = qobject_cast<const QTreeView *>(w); v && v->model())
            for (int c = 0; c < v->model()->columnCount(); ++c)
                texts << v->model()->headerData(c, Qt::Horizontal).toString();
    }
    for (const QAction *a : root->findChildren<QAction *>())
        if (!a->isSeparator())
            texts << a->text() << a->toolTip();
    return texts;
}

// What the user chooses: a local port (the port field's text, "COM /dev/pts/3"), else a
// remote transceiver by address and TCP port.
struct TSetupWindowEntry {
    QString comPort;
    QString tcpAddress;
    QString tcpPort;
};

// Fills the window as an installer does and clicks OK. A local port is typed into the port
// field (the list shows only the ports found on the system); a remote one needs "Advance"
// first, then the remote radio, the address and the port. False when a control to use was
// missing or disabled.
inline bool FillSetupWindow(TComDrvSerialSetupForm &form, const TSetupWindowEntry &e)
{
    if (!e.comPort.isEmpty()) {
        auto *local = form.findChild<QRadioButton *>(QStringLiteral("LocalDeviceRadioButton"));
        auto *port = form.findChild<QComboBox *>(QStringLiteral("PortCombo"));
        if (!local || !port)
            return false;
        local->click();
        if (!port->isEnabled() || !port->isEditable())
            return false;
        port->setEditText(e.comPort);
    } else {
        if (auto *more = form.findChild<QPushButton *>(QStringLiteral("AdvanceBitBtn")); more && more->isVisible())
            more->click();
        auto *remote = form.findChild<QRadioButton *>(QStringLiteral("IpDeviceRadioButton"));
        auto *addr = form.findChild<QLineEdit *>(QStringLiteral("TCPAddrEdit"));
        auto *port = form.findChild<QLineEdit *>(QStringLiteral("TCPPortEdit"));
        if (!remote || !addr || !port)
            return false;
        remote->click();
        if (!addr->isEnabled())
            return false;
        port->clear();
        addr->setText(e.tcpAddress);
        port->setText(e.tcpPort);
    }
    auto *ok = form.findChild<QPushButton *>(QStringLiteral("OKButton"));
    if (!ok || !ok->isEnabled())
        return false;
    ok->click();
    return form.result() == QDialog::Accepted;
}

// The setup step for a test's dialog service: the program's own window-backed dialog
// (TWindowDialogs) shows the setup window modally; once it is up it is filled with the entry
// and OK is clicked. texts (optional) receives what the window showed. Not filled within 5 s:
// the window is cancelled.
inline std::function<bool(TComSetupChoice &)> SetupThroughWindow(const TSetupWindowEntry &entry,
                                                                 QStringList *texts = nullptr)
{
    return [entry, texts](TComSetupChoice &choice) {
        bool filled = false;
        QElapsedTimer shown;
        shown.start();
        QTimer poll;
        poll.setInterval(10);
        QObject::connect(&poll, &QTimer::timeout, [&] {
            auto *form = qobject_cast<TComDrvSerialSetupForm *>(QApplication::activeModalWidget());
            if (!form) {
                if (shown.elapsed() > 5000)
                    poll.stop();
                return;
            }
            poll.stop();
            if (texts)
                *texts = VisibleTexts(form);
            filled = FillSetupWindow(*form, entry);
            if (!filled)
                form->reject();
        });
        poll.start();
        TWindowDialogs windows;
        const bool ok = windows.CommSetup(choice);
        return ok && filled;
    };
}
