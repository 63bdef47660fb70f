// The communication status window.
#include "app/ui/CommStatusForm.h"
#include "ui_CommStatusForm.h"

#include "base/DateTime.h"
#include "base/LanguageTexts.h"
#include "link/ComKernelSignals.h"
#include "link/CommunicationKernel.h"
#include "link/Driver.h"
#include "link/DriverThread.h"

#include <QGuiApplication>
#include <QHeaderView>
#include <QScreen>

#include <mutex>

namespace {

// The digit count is a minimum: a shorter value is filled with zeros (10 with two digits gives
// "0A"), a longer one is not cut, so callers mask what must stay within its field.
QString Hex(uint32_t v, int digits) { return QStringLiteral("%1").arg(v, digits, 16, QLatin1Char('0')).toUpper(); }

QString Flag(bool b) { return b ? QStringLiteral("(TRUE)") : QStringLiteral("(FALSE)"); }

// An object's address in hex, as wide as a pointer (all zeros for none).
QString Address(const void *p)
{
    return QStringLiteral("%1").arg(quintptr(p), int(sizeof(void *) * 2), 16, QLatin1Char('0')).toUpper();
}

// The gap between the two limits keeps the rewrite rare: a log of 151 lines is cut to 100, and the
// next cut comes only after it has grown by more than 50 lines.
constexpr int kMemoMaxLines = 150, kMemoKeptLines = 100;

} // namespace

// The window keeps only a reference to the kernel behind the signals object and reads it in the
// monitor steps, so the kernel has to outlive the window.
TComDrvStatusForm::TComDrvStatusForm(TComKernelSignals &kernel, QWidget *parent)
    : QDialog(parent, Qt::Tool | Qt::WindowStaysOnTopHint), ui_(std::make_unique<Ui::TComDrvStatusForm>()),
      k_(kernel.Kernel())
{
    ui_->setupUi(this);
    ui_->LogMemo->hide();
    // Keys as wide as the longest (a driver row with its object's address), one line a row.
    QTableWidget *values = ui_->ValueListEditor;
    values->setColumnWidth(
        0, values->fontMetrics().horizontalAdvance(QStringLiteral("Drv-TCP/IP ") + Address(nullptr)) + 16);
    values->verticalHeader()->setDefaultSectionSize(values->fontMetrics().height() + 6);
    // The click only disables the button. The disabled state is the message: the next
    // StatusMonitor step finds it, clears the kernel's flag, enables the button again and hides
    // the window.
    connect(ui_->OKButton, &QPushButton::clicked, this, [this] { ui_->OKButton->setEnabled(false); });
    connect(ui_->AdvanceBitBtn, &QPushButton::clicked, ui_->AdvanceBitBtn, &QWidget::hide);
    // The log is cleared on hiding as well as on showing, so each opening through this button
    // starts empty.
    connect(ui_->LogMemoButton, &QPushButton::clicked, this, [this] {
        ui_->LogMemo->setVisible(!ui_->LogMemo->isVisible());
        ui_->LogMemo->clear();
    });
    // Ticking the reverse box does not touch the kernel here; the next monitor step takes the tick
    // and flips OnLogDataEnabled. The button then hides itself, so this runs once per window.
    connect(ui_->DebugWithLogButton, &QPushButton::clicked, this, [this] {
        ui_->LogMemo->setVisible(!ui_->LogMemo->isVisible());
        ui_->ReverseLogCheckBox->setChecked(true);
        if (QScreen *s = screen()) {
            const QRect g = s->availableGeometry();
            // Puts the window at the right edge, nearly full height. With an available area of
            // 1920 x 1040 at 0,0 and a width of 600 this gives x = 1919 - 600 = 1319 and a height
            // of 940.
            setGeometry(g.right() - width(), g.top(), width(), g.height() - 100);
        }
        ui_->DebugWithLogButton->hide();
    });
    connect(&kernel, &TComKernelSignals::statusMonitor, this, &TComDrvStatusForm::StatusMonitor);
    ApplyTexts();
}

// Defined here and not in the header because the unique_ptr needs the complete Ui type to delete
// it, and the header only declares that type.
TComDrvStatusForm::~TComDrvStatusForm() = default;

void TComDrvStatusForm::ApplyTexts() { setWindowTitle(LngText("CommStatus/Title")); }

QString TComDrvStatusForm::Value(const QString &key) const
{
    // The key has to match exactly, with trailing spaces ("OnStatus ") and, for driver rows, the
    // object's address.
    const auto it = rows_.constFind(key);
    if (it == rows_.constEnd())
        return QString();
    const QTableWidgetItem *item = ui_->ValueListEditor->item(*it, 1);
    return item ? item->text() : QString();
}

// Finds the row by its key or appends a new one. rows_ holds plain row numbers, which stay right
// because rows are only ever appended here; sorting, removing or inserting above would make them
// point at other rows.
void TComDrvStatusForm::SetRow(const QString &key, const QString &value)
{
    QTableWidget *t = ui_->ValueListEditor;
    auto it = rows_.find(key);
    if (it == rows_.end()) {
        const int row = t->rowCount();
        t->insertRow(row);
        t->setItem(row, 0, new QTableWidgetItem(key));
        t->setItem(row, 1, new QTableWidgetItem(QStringLiteral("?")));
        it = rows_.insert(key, row);
    }
    QTableWidgetItem *item = t->item(*it, 1);
    // An unchanged text is left alone, so a monitor step with no news does not make the table
    // repaint.
    if (item->text() != value)
        item->setText(value);
}

void TComDrvStatusForm::StatusMonitor()
{
    // OK is handled before the visibility check below, so one step both clears the flag and hides
    // the window.
    if (!ui_->OKButton->isEnabled()) {
        k_.ComDrvStatusVisible = false;
        ui_->OKButton->setEnabled(true);
    }
    // The window is placed only on the change from hidden to shown; while it stays open, it
    // remains where the user has moved it.
    if (isVisible() != k_.ComDrvStatusVisible) {
        if (k_.ComDrvStatusVisible) {
            if (QScreen *s = QGuiApplication::primaryScreen()) {
                const QRect g = s->availableGeometry();
                move(g.right() - width() - 100, g.bottom() - height() - 100);
            }
            show();
        } else {
            hide();
        }
    }
    // A hidden window stops here, so its rows keep their last values and ticked boxes wait until
    // it is shown.
    if (!isVisible())
        return;
    // The boxes come first so that the rows written below already show the flipped flags.
    TakeReverseBoxes();
    ShowThreadAndDrivers();
    ShowKernelRows();
    ShowFrameRows();
    ShowRegisters();
    TrimLog();
}

// A ticked reverse box flips its kernel flag once and clears itself.
void TComDrvStatusForm::TakeReverseBoxes()
{
    auto toggle = [](QCheckBox *box, bool &flag) {
        if (box->isChecked()) {
            box->setChecked(false);
            flag = !flag;
        }
    };
    toggle(ui_->ReverseSnifferCheckBox, k_.GoSnifferMode);
    toggle(ui_->ReverseLogCheckBox, k_.OnLogDataEnabled);
    toggle(ui_->ReverseIdentyfyCheckBox, k_.OnlyIdentifyDevice);
}

void TComDrvStatusForm::ShowThreadAndDrivers()
{
    TRF868ComDrvThread *thread = k_.Thread();
    // With no thread the label keeps its last text.
    if (thread) {
        const QString text = QStringLiteral("DrvThread ") + Address(thread) + QStringLiteral("=") +
                             TRF868ComDrvThread::ThreadStateText(thread->GetThreadState()) +
                             QStringLiteral(", ActDrv = $") + Address(thread->GetActiveDriver()) +
                             QStringLiteral(", Step = ") + Hex(thread->ThreadStep() & 0xFFFF, 4);
        if (ui_->ThreadStateLabel->text() != text)
            ui_->ThreadStateLabel->setText(text);
    }
    // The three driver objects: their interface (port or socket) while one is open, and
    // whether the driver thread holds the driver.
    static const char *const driverNames[3] = {"Drv-base ", "Drv-SERIAL ", "Drv-TCP/IP "};
    // The index picks both the driver and its name, so the order of driverNames has to follow the
    // kernel's numbering. A missing driver still gets a row, with a zero address and an empty
    // value.
    for (int i = 0; i < 3; ++i) {
        const TRF868ComDrv *drv = k_.DriverAccess(i, 0);
        QString value;
        if (drv) {
            // The driver thread creates and frees the interface under the record's lock.
            std::lock_guard<std::recursive_mutex> lock(k_.Data().Lock);
            // The lock covers only the building of the text; it is released at the end of this
            // block, before SetRow touches the table.
            value = QStringLiteral("Interface = $") + Address(drv->GetInterfaceAddress());
            if (drv->ThreadHolds())
                value += QStringLiteral(", Lock in THREAD");
        }
        // The address is part of the key: if a driver object were replaced by one at another
        // address, a new row would appear and the old one would keep its last text.
        SetRow(QLatin1String(driverNames[i]) + Address(drv), value);
    }
}

void TComDrvStatusForm::ShowKernelRows()
{
    SetRow(QStringLiteral("DrvSetupString"), k_.GetSetupString());
    SetRow(QStringLiteral("OnStatus "), DrvStateToStr(k_.LastReducedState()) + QStringLiteral(", errcode = ") +
                                            QString::number(k_.LastReportedError()));
    SetRow(QStringLiteral("Drv-GoSnifferMode"),
           Flag(k_.GoSnifferMode) + QStringLiteral(" ") + Hex(uint32_t(k_.IsSnifferMode()) & 0xFF, 2));
    SetRow(QStringLiteral("Drv-OnLogDataEnabled"), Flag(k_.OnLogDataEnabled));
    SetRow(QStringLiteral("Drv-OnlyIdenfity"), Flag(k_.OnlyIdentifyDevice));
    SetRow(QStringLiteral("Drv-MonitorPeriod"), QString::number(k_.MonitorPeriod));
    // Latencies 4 and 6 stand in front, 1 to 3 in the brackets.
    SetRow(QStringLiteral("TxLatency "), QStringLiteral("%1ms / %2ms (%3ms,%4ms,%5ms)")
                                             .arg(k_.GetTxLatency(4))
                                             .arg(k_.GetTxLatency(6))
                                             .arg(k_.GetTxLatency(1))
                                             .arg(k_.GetTxLatency(2))
                                             .arg(k_.GetTxLatency(3)));
    const int32_t id = k_.GetDeviceID();
    const int32_t cfgi = k_.GetCfgByte(4);
    // Negative values mean not known and become question marks. An identifier of 0x1234 shows as
    // "$001234", a configuration byte of 12 as "$0C(12)".
    SetRow(QStringLiteral("HW/FW/ID/IDNum/CFGI"),
           k_.GetPcbHwName() + QStringLiteral("/") + Hex(uint32_t(k_.GetFW()) & 0xFF, 2) + QStringLiteral("/$") +
               (id >= 0 ? Hex(uint32_t(id), 6) : QStringLiteral("??????")) + QStringLiteral("/") +
               QString::number(k_.GetIDNum()) + QStringLiteral("/") +
               (cfgi >= 0 ? QStringLiteral("$") + Hex(uint32_t(cfgi), 2) + QStringLiteral("(%1)").arg(cfgi)
                          : QStringLiteral("?")));
}

void TComDrvStatusForm::ShowFrameRows()
{
    // The slot pair of every frame type (the drivers share one record), and when the program
    // last took a frame of that type.
    const TRF868ComDrv *base = k_.DriverAccess(0, 0);
    // Frame types count from 1: the time array is indexed by the type itself, the character table
    // by the type less one.
    for (int ft = 1; ft <= kFrameTypeCount; ++ft) {
        const double taken = k_.GetFrameTimes[size_t(ft)];
        SetRow(QStringLiteral("FramesBuff[") + QLatin1Char(kFrameTypeChars[ft - 1]) + QLatin1Char(']'),
               (base ? base->GetStateFramesBuff(ft) : QStringLiteral("[],[]")) + QStringLiteral(", (") +
                   (taken > 0 ? DateTimeToQDateTime(taken).toString(QStringLiteral("HH:mm:ss.zzz"))
                              : QStringLiteral("-")) +
                   QLatin1Char(')'));
    }
}

void TComDrvStatusForm::ShowRegisters()
{
    QString regs;
    // Register -1 appears only in the summary line; the rows start at 0. Row names are
    // hexadecimal, so the last one, 23, is "Registr S17".
    for (int r = -1; r <= 23; ++r) {
        const int32_t v = k_.GetCfgByte(r);
        regs += v >= 0     ? QStringLiteral(" ") + Hex(uint32_t(v), 2)
                : v == -16 ? QStringLiteral(" ??")
                : v == -1  ? QStringLiteral(" RD")
                           : QStringLiteral(" --");
        if (r >= 0)
            SetRow(QStringLiteral("Registr S") + Hex(uint32_t(r), 2).right(2),
                   v >= 0     ? QStringLiteral("[") + Hex(uint32_t(v), 2) + QStringLiteral("]")
                   : v == -16 ? QStringLiteral("[??]")
                              : QStringLiteral("[--]"));
    }
    const QString sregs = QStringLiteral("S-Regs:") + regs;
    if (ui_->SRegDrvStateLabel->text() != sregs)
        ui_->SRegDrvStateLabel->setText(sregs);
    const QString drv = QStringLiteral("DrvState =") + DrvStateToStr(int32_t(k_.DrvState())) +
                        QStringLiteral(", errcode = ") + QString::number(k_.ErrCode()) + QStringLiteral(" [") +
                        QString::number(k_.GetDrvTime()) + QStringLiteral("ms]");
    if (ui_->DrvStateLabel->text() != drv)
        ui_->DrvStateLabel->setText(drv);
}

void TComDrvStatusForm::TrimLog()
{
    QPlainTextEdit *memo = ui_->LogMemo;
    // Only a visible log is trimmed. The first lines are kept and the cut is made at the end of
    // the text.
    if (memo->isVisible() && memo->blockCount() > kMemoMaxLines) {
        QStringList lines = memo->toPlainText().split(QLatin1Char('\n'));
        memo->setPlainText(lines.mid(0, kMemoKeptLines).join(QLatin1Char('\n')));
    }
}
