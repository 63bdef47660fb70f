// The one object through which the windows follow the application's kernels: it takes the
// kernels' hooks and re-emits them as Qt signals, so the main window can later listen to the
// kernels' own signal surface instead without other changes.
#pragma once

#include <QObject>
#include <QString>

class TAppKernels;
class TZRF8Element;

class TKernelEvents : public QObject {
    Q_OBJECT
public:
    explicit TKernelEvents(TAppKernels &kernels, QObject *parent = nullptr);
    // Lets go of the kernels' hooks.
    ~TKernelEvents() override;

signals:
    // The link was opened (4), closed (6) or failed (7).
    void linkStatus(int state, int errCode);
    // A line of the communication text log.
    void textLog(const QString &line);
    // The command engine reported a change of a device (or of none).
    void engineChange(int changeType, TZRF8Element *element);
    // The project changed (element ID, or 0).
    void projectChanged(int elementId);

private:
    TAppKernels &k_;
};
