/*
 * Lets the user edit the conversion table of one channel as a grid, two edits and a chart. The
 * constructor loads table_ from the setup model's configuration bytes, the button and grid
 * handlers change table_ and call Changed(), and updateWidgets() draws the widgets afresh from
 * table_. typed_ marks the edit whose text is not yet in the table; StoreEdit() puts it into the
 * selected point, so it has to run before the selection moves. WriteSettings() copies the finished
 * table back to the setup model.
 */
#include "devices/sensors/ui/TAnalogTabelForm.h"

#include "base/LanguageTexts.h"
#include "base/Services.h"
#include "base/ui/ControlHelpers.h"
#include "base/ui/LineChartView.h"
#include "devices/sensors/AnalogSetupModel.h"
#include "model/AppSetup.h"
#include "ui_TAnalogTabelForm.h"

#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>
#include <cstring>

namespace {

QString T(const char *path) { return LngText(QLatin1String(path)); }

// The unit comes as plain text; "ohm" is shown as the Greek capital omega, other units as they
// are.
QString UnitText(const TAnalogInputUnit &u)
{
    const QString unit = QLatin1String(u.Unit);
    return unit == QLatin1String("ohm") ? QString(QChar(0x03A9)) : unit;
}

} // namespace

// The channel index is clamped to 0 or 1, so it can index the per-channel arrays and 1 - chIndex_
// is the other channel. The setup model is held by reference and must outlive the window.
TTAnalogTabelForm::TTAnalogTabelForm(TAnalogSetupModel &setup, int32_t chIndex, QWidget *parent)
    : TDeviceDialog(parent), ui_(std::make_unique<Ui::TTAnalogTabelForm>()), setup_(setup),
      chIndex_(std::clamp(chIndex, 0, 1))
{
    ui_->setupUi(this);
    AskCollision = [this](const QString &text) {
        return Prompt().Ask(TPromptKind::Question, windowTitle(), text, TPromptAnswer::Yes) == TPromptAnswer::Yes;
    };
    SetTexts();
    // The table is loaded before the signals are connected, because the handlers work on table_
    // and its selection.
    LoadTable();
    ConnectControls();
    InitDialog();
    SetBitBtnGlyph(ui_->OKButton, QStringLiteral("BTN_OK"), 1, QStringLiteral("Buttons/OK"));
    SetBitBtnGlyph(ui_->CancelButton, QStringLiteral("BTN_CANCEL"), 1, QStringLiteral("Buttons/Cancel"));
    // The question about a shared table waits a second instead of being asked inside the
    // constructor, where reject() would come before the window runs. With this as the context
    // object, the call is dropped if the window is destroyed first.
    QTimer::singleShot(1000, this, [this] { StartTimerTimer(); });
}

// Defined here because the unique_ptr needs the complete Ui type to delete it, and the header only
// declares that type.
TTAnalogTabelForm::~TTAnalogTabelForm() = default;

// The captions, the point grid's columns and the chart.
void TTAnalogTabelForm::SetTexts()
{
    setWindowTitle(T("TANALOG/Analog/Config/Tables/Title"));
    ui_->AdvanceBitBtn->setText(T("Buttons/Advance"));
    ui_->AdvanceBitBtn->setVisible(AppSetup.DbgMode);
    ui_->PointGroup->setTitle(T("TANALOG/Analog/Config/Tables/TableData"));
    ui_->PointGridLabel->setText(T("TANALOG/Analog/Config/Tables/Points"));
    ui_->ValueXLabel->setText(T("TANALOG/Analog/Config/Tables/InputValue"));
    ui_->ValueYLabel->setText(T("TANALOG/Analog/Config/Tables/OutputValue"));
    ui_->PointNextBtn->setText(T("TANALOG/Analog/Config/Tables/BtnNext"));
    ui_->PointAddBtn->setText(T("TANALOG/Analog/Config/Tables/BtnAdd"));
    ui_->PointDelBtn->setText(T("TANALOG/Analog/Config/Tables/BtnDel"));
    ui_->PointClearAllBtn->setText(T("TANALOG/Analog/Config/Tables/BtnClearAll"));
    ui_->GraphGroup->setTitle(T("TANALOG/Analog/Config/Tables/Graph"));
    // The columns must exist before the labels are set: Qt ignores labels beyond the column count.
    ui_->PointGrid->setColumnCount(3);
    ui_->PointGrid->setHorizontalHeaderLabels(
        {QStringLiteral("#"), T("TANALOG/Analog/Config/Tables/ColInput"), T("TANALOG/Analog/Config/Tables/ColOutput")});
    ui_->PointGrid->verticalHeader()->hide();
    ui_->PointGrid->horizontalHeader()->setStretchLastSection(true);
    // A column the user narrowed by hand comes back to its widest text, heading included.
    connect(ui_->PointGrid->horizontalHeader(), &QHeaderView::sectionDoubleClicked, this, [this](int col) {
        const QTableWidgetItem *head = ui_->PointGrid->horizontalHeaderItem(col);
        GridAutoSizeCol(ui_->PointGrid, col, 0, head ? head->text() : QString());
    });
    chart_ = new TLineChartView(ui_->Chart1);
    chart_->setObjectName(QStringLiteral("Series1"));
    auto *chartLayout = new QVBoxLayout(ui_->Chart1);
    chartLayout->setContentsMargins(0, 0, 0, 0);
    chartLayout->addWidget(chart_);
}

// Fills table_ from the setup model, tells whether the other channel works with the same table,
// and sets collision_ for StartTimerTimer().
void TTAnalogTabelForm::LoadTable()
{
    // The table of the channel's transformation; table 1 takes 16 points only while no channel
    // uses table 2.
    const int32_t used = setup_.TableUsed(chIndex_);
    // TableUsed() counts from 0, so 1 is table 2. A negative result means no table, and the first
    // one is loaded then.
    const bool table2 = setup_.TableUsed(0) == 1 || setup_.TableUsed(1) == 1;
    table_.Load(setup_.CfgBytesCopy(), used < 0 ? 0 : used, setup_.NastaveniKanalu[size_t(chIndex_)][2], table2);
    const int32_t other = 1 - chIndex_;
    const bool shared = setup_.Present(other) && setup_.TableUsed(other) == setup_.TableUsed(chIndex_);
    ui_->ChUsedLabel->setText(
        T(shared ? "TANALOG/Analog/Config/Tables/MoreCh" : "TANALOG/Analog/Config/Tables/OnlyOneCh"));
    if (shared) {
        QPalette pal = ui_->ChUsedLabel->palette();
        pal.setColor(QPalette::WindowText, Qt::red);
        ui_->ChUsedLabel->setPalette(pal);
        // Byte 2 of the two channels' settings is compared in its low three bits. 0x0A and 0x12
        // both give 2 and agree; 0x0A and 0x0B give 2 and 3, which is a collision.
        collision_ = (setup_.NastaveniKanalu[0][2] & 7) != (setup_.NastaveniKanalu[1][2] & 7);
    }
}

// A typed value is stored 2.5 s after the last key or when its edit is left; Enter goes on to the
// output value, then to the next point or a new one.
void TTAnalogTabelForm::ConnectControls()
{
    editTimer_ = new QTimer(this);
    editTimer_->setObjectName(QStringLiteral("ValueEditTimer"));
    editTimer_->setSingleShot(true);
    editTimer_->setInterval(2500);
    connect(editTimer_, &QTimer::timeout, this, [this] { StoreEdit(); });
    for (QLineEdit *e : {ui_->ValueXEdit, ui_->ValueYEdit}) {
        // textEdited comes from the user's typing and not from setText(), so the refresh in
        // updateWidgets() does not start the timer.
        connect(e, &QLineEdit::textEdited, this, [this, e] {
            typed_ = e;
            editTimer_->start();
        });
        // editingFinished also comes when nothing was typed, or after the timer has already stored
        // the text; typed_ no longer points to this edit then and nothing is stored twice.
        connect(e, &QLineEdit::editingFinished, this, [this, e] {
            if (typed_ == e)
                StoreEdit();
        });
    }
    // No StoreEdit() is needed here: moving the focus away makes the input edit emit
    // editingFinished, which stores it.
    connect(ui_->ValueXEdit, &QLineEdit::returnPressed, this, [this] { ui_->ValueYEdit->setFocus(); });
    connect(ui_->ValueYEdit, &QLineEdit::returnPressed, this, [this] {
        StoreEdit();
        // Next is disabled on the last point, so Enter there adds a point as long as the table
        // takes one.
        if (ui_->PointNextBtn->isEnabled())
            ui_->PointNextBtn->click();
        else if (ui_->PointAddBtn->isEnabled())
            ui_->PointAddBtn->click();
    });
    connect(ui_->PointGrid, &QTableWidget::currentCellChanged, this, [this](int row) {
        // filling_ shuts out the cell change that updateWidgets() makes itself. The row check also
        // rejects -1 and the blank row shown for an empty table.
        if (!filling_ && row >= 0 && row < table_.ValuesCount) {
            // The typed text belongs to the point selected so far, so it is stored before Selected
            // changes.
            StoreEdit();
            table_.Selected = row;
            Changed();
        }
    });
    connect(ui_->PointNextBtn, &QPushButton::clicked, this, [this] {
        StoreEdit();
        if (table_.Selected + 1 < table_.ValuesCount)
            ++table_.Selected;
        Changed();
        ui_->ValueXEdit->setFocus();
    });
    connect(ui_->PointAddBtn, &QPushButton::clicked, this, [this] {
        StoreEdit();
        table_.Add();
        Changed();
        ui_->ValueXEdit->setFocus();
    });
    connect(ui_->PointDelBtn, &QPushButton::clicked, this, [this] {
        table_.Delete();
        Changed();
    });
    connect(ui_->PointClearAllBtn, &QPushButton::clicked, this, [this] {
        table_.ClearAll();
        Changed();
    });
    connect(ui_->AdvanceBitBtn, &QPushButton::clicked, this, [this] {
        // The tag is the switch that updateWidgets() reads to show the selected point's raw values
        // in hexadecimal. The button hides itself, so the view stays on until the window closes.
        SetControlTag(ui_->AdvanceBitBtn, 1);
        ui_->AdvanceBitBtn->hide();
        Changed();
    });
}

void TTAnalogTabelForm::StartTimerTimer()
{
    if (collision_ && !AskCollision(T("TANALOG/Analog/Config/Tables/ChCollision")))
        reject();
}

// Five significant digits, with the unit added only if the input has a scale: 1234.56 in ohms
// becomes "1234.6 Ω", and an unscaled input is a bare number.
QString TTAnalogTabelForm::InputText(int32_t i) const
{
    const TAnalogInputUnit u = table_.Unit();
    QString text = QString::number(table_.InputInUnits(i), 'g', 5);
    if (u.RawPerUnit > 0)
        text += QLatin1Char(' ') + UnitText(u);
    return text;
}

// Takes the typed text into the selected point. It may be called at any time: without a typed edit
// or a selected point it just stops the timer and forgets the edit.
void TTAnalogTabelForm::StoreEdit()
{
    editTimer_->stop();
    QLineEdit *e = typed_;
    // Cleared before Changed(), because updateWidgets() leaves the edit in typed_ alone and would
    // not show the value really stored.
    typed_ = nullptr;
    if (!e || table_.Selected < 0)
        return;
    bool ok = false;
    // A decimal comma is accepted as well as a point: "1,5" is read as 1.5. Text that is no number
    // leaves ok false, and 0 is stored.
    const double v = QString(e->text()).trimmed().replace(QLatin1Char(','), QLatin1Char('.')).toDouble(&ok);
    const bool taken = e == ui_->ValueXEdit ? table_.SetInput(table_.Selected, ok ? v : 0.0)
                                            : table_.SetOutput(table_.Selected, ok ? v : 0.0);
    Changed();
    // Out of range or not a number: the limit (or 0) was stored and the edit says so.
    QPalette pal = e->palette();
    pal.setColor(QPalette::Base, ok && taken ? palette().color(QPalette::Base) : EditErrorColor());
    e->setPalette(pal);
}

void TTAnalogTabelForm::updateWidgets()
{
    // Held until the end of the method, since setCurrentCell() below would otherwise be taken for
    // a choice by the user.
    filling_ = true;
    const int32_t n = table_.ValuesCount;
    const TAnalogInputUnit u = table_.Unit();
    // An empty table keeps one blank row, and the grid is disabled.
    ui_->PointGrid->setRowCount(std::max(n, 1));
    ui_->PointGrid->setEnabled(n > 0);
    for (int32_t i = 0; i < std::max(n, 1); ++i) {
        QString input, output;
        if (n > 0) {
            input = InputText(i);
            // The end points also stand for all inputs beyond them. A single point is both first
            // and last and gets "<= ".
            if (i == 0)
                input = QStringLiteral("<= ") + input;
            else if (i == n - 1)
                input = QStringLiteral(">= ") + input;
            output = QString::number(double(table_.YValues[size_t(i)]), 'g', 7);
        }
        const QString cells[3] = {n > 0 ? QString::number(i + 1) : QString(), input, output};
        for (int k = 0; k < 3; ++k) {
            auto *item = ui_->PointGrid->item(i, k);
            if (!item)
                ui_->PointGrid->setItem(i, k, item = new QTableWidgetItem);
            item->setText(cells[k]);
        }
    }
    ui_->PointGrid->resizeColumnsToContents();
    if (n > 0 && table_.Selected >= 0)
        ui_->PointGrid->setCurrentCell(std::min(table_.Selected, n - 1), 0);

    // The chart: flat before the first point and after the last.
    const QString unit = u.RawPerUnit > 0 ? QStringLiteral(" [") + UnitText(u) + QLatin1Char(']') : QString();
    // The right end of the X axis in the channel's units: a full scale of 50000 raw at 5000 raw
    // per unit gives 10. Without a scale the axis covers the raw 16-bit range.
    const double full = u.RawPerUnit > 0 ? u.FullScaleRaw / u.RawPerUnit : 65535.0;
    QList<QPointF> points;
    double lo = 0, hi = 1;
    if (n > 0) {
        points << QPointF(0.0, double(table_.YValues[0]));
        for (int32_t i = 0; i < n; ++i)
            points << QPointF(table_.InputInUnits(i), double(table_.YValues[size_t(i)]));
        points << QPointF(full, double(table_.YValues[size_t(n - 1)]));
        lo = hi = points.front().y();
        for (const QPointF &p : points) {
            lo = std::min(lo, p.y());
            hi = std::max(hi, p.y());
        }
        // A tenth of the span is left free above and below: outputs from 0 to 50 give an axis from
        // -5 to 55. A flat table has no span and gets 1 each way, so 20 gives 19 to 21.
        const double margin = hi > lo ? (hi - lo) / 10 : 1;
        lo -= margin;
        hi += margin;
    }
    chart_->Clear();
    chart_->SetXAxis(u.RawPerUnit > 0 ? T("TANALOG/Analog/Config/Tables/InputValue") + unit : QString(), 0, full,
                     false);
    chart_->SetYAxis(T("TANALOG/Analog/Config/Tables/GraphY"), lo, hi);
    chart_->SetPoints(chart_->AddSeries(T("TANALOG/Analog/Config/Tables/OutputValue"), QColor(0, 90, 200), 2), points);

    const int32_t s = table_.Selected;
    const bool point = s >= 0 && s < n;
    ui_->PointNextBtn->setEnabled(point && s < n - 1);
    ui_->PointAddBtn->setEnabled(table_.CanAdd());
    ui_->PointDelBtn->setEnabled(point);
    ui_->ValueXEdit->setEnabled(point);
    ui_->ValueYEdit->setEnabled(point);
    // The edit being typed in keeps its text; a refresh would otherwise replace a half-written
    // number.
    if (typed_ != ui_->ValueXEdit)
        ui_->ValueXEdit->setText(point ? QString::number(table_.InputInUnits(s), 'g', 5) : QString());
    if (typed_ != ui_->ValueYEdit)
        ui_->ValueYEdit->setText(point ? QString::number(double(table_.YValues[size_t(s)]), 'g', 7) : QString());
    const bool advance = ControlTag(ui_->AdvanceBitBtn) == 1 && point;
    if (advance) {
        uint32_t bits = 0;
        // The float's bits are copied unchanged to be shown as hexadecimal: 1.0 appears as
        // 0x3F800000.
        std::memcpy(&bits, &table_.YValues[size_t(s)], 4);
        // toUpper() is meant for the digits but also turns the prefix into 0X, so the prefix is
        // put back afterwards.
        ui_->ValueXLabel->setText(QStringLiteral("X= 0x%1")
                                      .arg(table_.XValues[size_t(s)], 4, 16, QLatin1Char('0'))
                                      .toUpper()
                                      .replace(QStringLiteral("X= 0X"), QStringLiteral("X= 0x")));
        ui_->ValueYLabel->setText(QStringLiteral("Y= 0x%1")
                                      .arg(bits, 8, 16, QLatin1Char('0'))
                                      .toUpper()
                                      .replace(QStringLiteral("Y= 0X"), QStringLiteral("Y= 0x")));
    } else {
        ui_->ValueXLabel->setText(T("TANALOG/Analog/Config/Tables/InputValue") + unit);
        ui_->ValueYLabel->setText(T("TANALOG/Analog/Config/Tables/OutputValue"));
    }
    filling_ = false;
}

QString TTAnalogTabelForm::WriteSettings(const TWriteProgress &)
{
    // A value typed less than 2.5 s ago may still be waiting for the timer; it is stored first so
    // that OK does not lose it.
    StoreEdit();
    // The table is written into a fresh copy of the configuration, which then replaces the model's
    // bytes as a whole. The empty string returned reports no error.
    TBytes cfg = setup_.CfgBytesCopy();
    table_.Write(cfg);
    setup_.SetCfgBytes(cfg);
    setup_.ChangeCfgMem = true;
    return QString();
}
