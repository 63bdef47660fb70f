/*
 * Displays a text in a fixed-width memo inside a dialog. ShowDebugText builds the dialog on the
 * stack, sets caption and text, and returns when the user closes it.
 */
#include "devtools/ui/DebugShowMessage.h"

#include "base/LanguageTexts.h"
#include "devtools/ui/ModalRunner.h"
#include "ui_DebugShowMessage.h"

#include <QFontDatabase>
#include <QPushButton>

TZRF8DebugShowMessage::TZRF8DebugShowMessage(QWidget *parent)
    : QDialog(parent), ui_(std::make_unique<Ui::TZRF8DebugShowMessage>())
{
    ui_->setupUi(this);
    ui_->Memo1->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    setWindowTitle(LngText(QStringLiteral("DevTools/DebugTitle")));
    // button() returns null if the box has no Close button. Close has the reject role, so the
    // connection below ends the dialog.
    if (QPushButton *close = ui_->Buttons->button(QDialogButtonBox::Close))
        close->setText(LngText(QStringLiteral("Buttons/Close")));
    connect(ui_->Buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

TZRF8DebugShowMessage::~TZRF8DebugShowMessage() = default;

void TZRF8DebugShowMessage::SetText(const QString &text)
{
    ui_->Memo1->clear();
    QString lines = text;
    // CRLF pairs must be replaced before single CRs; in the other order "a\r\nb" would get two
    // line breaks.
    lines.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
    ui_->Memo1->setPlainText(lines);
}

QString TZRF8DebugShowMessage::Text() const { return ui_->Memo1->toPlainText(); }

void ShowDebugText(const QString &text, const QString &caption, QWidget *parent)
{
    TZRF8DebugShowMessage window(parent);
    if (!caption.isEmpty())
        window.setWindowTitle(caption);
    window.SetText(text);
    RunModal(window);
}
