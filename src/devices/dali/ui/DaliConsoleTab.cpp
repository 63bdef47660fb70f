#include "devices/dali/ui/DaliConsoleTab.h"

#include "base/LanguageTexts.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSlider>
#include <QSpinBox>
#include <QVBoxLayout>

namespace {

QString T(const char *path) { return LngText(QLatin1String(path)); }

QString hex2(int32_t v) { return QStringLiteral("%1").arg(v & 0xFF, 2, 16, QLatin1Char('0')).toUpper(); }

} // namespace

TDaliConsoleTab::TDaliConsoleTab(TZRF8Object *controller, QWidget *parent) : QWidget(parent), controller_(controller)
{
    setObjectName(QStringLiteral("tsDaliCmd"));
    auto *lay = new QHBoxLayout(this);
    auto list = [&](const char *name, const QStringList &rows) {
        auto *l = new QListWidget(this);
        l->setObjectName(QLatin1String(name));
        l->setProperty("tag", 1);
        l->addItems(rows);
        l->setMinimumWidth(170);
        lay->addWidget(l, 1);
        connect(l, &QListWidget::currentRowChanged, this, [this] { RcmDaliSend(0); });
        connect(l, &QListWidget::itemDoubleClicked, this, [this, l] { RcmDaliSend(l->property("tag").toInt()); });
        return l;
    };
    addresses_ = list("RcmDaliAddressListBox", TDaliConsole::AddressRows());
    commands_ = list("RcmDaliCmdListBox", TDaliConsole::CommandRows());
    lay->setStretch(1, 2);

    right_ = new QWidget(this);
    right_->setObjectName(QStringLiteral("RcmDaliRightPanel"));
    auto *grid = new QGridLayout(right_);
    lay->addWidget(right_, 2);
    auto spin = [&](const char *name, int max) {
        auto *s = new QSpinBox(right_);
        s->setObjectName(QLatin1String(name));
        s->setRange(0, max);
        return s;
    };
    auto slider = [&](const char *name) {
        auto *s = new QSlider(Qt::Horizontal, right_);
        s->setObjectName(QLatin1String(name));
        s->setRange(0, 255);
        return s;
    };
    auto button = [&](const char *name, const QString &text, int tag) {
        auto *b = new QPushButton(text, right_);
        b->setObjectName(QLatin1String(name));
        b->setProperty("tag", tag);
        b->setAutoDefault(false);
        connect(b, &QPushButton::clicked, this, [this, b] { RcmDaliSend(b->property("tag").toInt()); });
        return b;
    };
    arc_ = spin("RcmDaliARCSpinEdit", 255);
    arcBar_ = slider("RcmDaliARCTrackBar");
    dtr_ = spin("RcmDaliDTRSpinEdit", 255);
    dtrBar_ = slider("RcmDaliDTRTrackBar");
    search_ = spin("RcmDaliSearchAddrSpinEdit", 0xFFFFFF);
    search_->setDisplayIntegerBase(16);
    sequence_ = spin("RcmDaliSendSpinEdit", 31);
    grid->addWidget(new QLabel(QStringLiteral("ARC"), right_), 0, 0);
    grid->addWidget(arc_, 0, 1);
    grid->addWidget(arcBar_, 0, 2);
    grid->addWidget(button("RcmDaliARCButton", T("DALIConfig/RcmSet"), 2), 0, 3);
    grid->addWidget(new QLabel(QStringLiteral("DTR"), right_), 1, 0);
    grid->addWidget(dtr_, 1, 1);
    grid->addWidget(dtrBar_, 1, 2);
    grid->addWidget(button("RcmDaliDTRButton", T("DALIConfig/RcmSet"), 3), 1, 3);
    grid->addWidget(new QLabel(QStringLiteral("SearchAddr"), right_), 2, 0);
    grid->addWidget(search_, 2, 1, 1, 2);
    grid->addWidget(sequence_, 3, 1);
    grid->addWidget(button("RcmDaliSendButton", T("DALIConfig/RcmSend"), 1), 3, 2, 1, 2);
    log_ = new QPlainTextEdit(right_);
    log_->setObjectName(QStringLiteral("RcmDaliLogMemo"));
    log_->setReadOnly(true);
    grid->addWidget(log_, 4, 0, 1, 4);
    grid->setRowStretch(4, 1);
    pairValue(arc_, arcBar_, QStringLiteral("ARC"));
    pairValue(dtr_, dtrBar_, QStringLiteral("DTR"));
    connect(search_, &QSpinBox::valueChanged, this, [this] { RcmDaliSend(0); });
    RcmDaliSend(0);
}

void TDaliConsoleTab::pairValue(QSpinBox *spin, QSlider *slider, const QString &name)
{
    connect(slider, &QSlider::valueChanged, this, [spin](int v) {
        if (!spin->hasFocus())
            spin->setValue(v);
    });
    connect(spin, &QSpinBox::valueChanged, this, [this, spin, slider, name](int v) {
        const QSignalBlocker quiet(slider);
        slider->setValue(v);
        const QString hint = QStringLiteral("|") + name + QStringLiteral(" = ") + hex2(v) + QStringLiteral("h");
        spin->setToolTip(hint);
        slider->setToolTip(hint);
        RcmDaliSend(0);
    });
}

void TDaliConsoleTab::RcmDaliSend(int32_t action)
{
    if (addresses_->currentRow() < 0)
        addresses_->setCurrentRow(0);
    if (commands_->currentRow() < 0)
        commands_->setCurrentRow(0);
    console_.ArcValue = arc_->value();
    console_.DtrValue = dtr_->value();
    console_.SearchAddr = search_->value();
    console_.Sequence = sequence_->value();
    const QString addr = addresses_->currentItem() ? addresses_->currentItem()->text() : QString();
    const QString cmd = commands_->currentItem() ? commands_->currentItem()->text() : QString();
    search_->setToolTip(QStringLiteral("|SearchAddr = ") +
                        QStringLiteral("%1").arg(search_->value(), 6, 16, QLatin1Char('0')).toUpper() +
                        QStringLiteral("h"));
    const uint16_t word = console_.Word(addr, cmd, action);
    search_->setEnabled(TDaliConsole::UsesSearchAddr(word));
    const QString hint = console_.Hint(word);
    for (QWidget *w :
         {static_cast<QWidget *>(addresses_), static_cast<QWidget *>(commands_), static_cast<QWidget *>(right_)})
        w->setToolTip(hint);
    if (action > 0 && console_.Send(controller_, addr, cmd, action)) {
        const QSignalBlocker quiet(sequence_);
        sequence_->setValue(console_.Sequence);
        log_->appendPlainText(console_.Log.last());
    }
}
