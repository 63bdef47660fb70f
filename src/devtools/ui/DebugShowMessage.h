// The small modal window that shows a long debug text.
#pragma once

#include <QDialog>
#include <memory>

namespace Ui {
class TZRF8DebugShowMessage;
}

class TZRF8DebugShowMessage : public QDialog {
    Q_OBJECT
public:
    explicit TZRF8DebugShowMessage(QWidget *parent = nullptr);
    ~TZRF8DebugShowMessage() override;
    void SetText(const QString &text);
    QString Text() const;

private:
    std::unique_ptr<Ui::TZRF8DebugShowMessage> ui_;
};

// Shows the text modally; the window's own caption when none is given.
void ShowDebugText(const QString &text, const QString &caption, QWidget *parent);
