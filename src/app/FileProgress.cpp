// What the load and save progress panel shows.
#include "app/FileProgress.h"

#include "base/Services.h"
#include "model/AppSetup.h"
#include "model/Element.h"
#include "project/ProjectFile.h"

#include <algorithm>

namespace {

// A file operation shorter than this shows no progress.
constexpr uint32_t kShowAfterMs = 2000;
// Totals up to this are asked about every ten items from the start, larger ones at once.
constexpr int32_t kSmallTotal = 500;

} // namespace

int32_t TFileProgress::Step(TZRF8ProjectFile *project, TEIOClass *item, int32_t count)
{
    if (!project)
        return -1;
    const int32_t total = project->resultInt;
    // A file whose element count understates its list must not show more than everything.
    const int64_t percent = total <= 0 ? 100 : std::clamp<int64_t>(int64_t(count) * 100 / total, 0, 100);
    if (!item) {
        if (count != 0) {
            Hide();
            return -1;
        }
        return total <= kSmallTotal ? 10 : 1;
    }
    const uint32_t elapsed = Clock().msec() - project->startTick;
    const bool developer = IsDbgFcnEnabled();
    bool changed = false;
    if ((!Visible && elapsed > kShowAfterMs) || developer) {
        changed = !Visible || DetailVisible != developer;
        Visible = true;
        DetailVisible = developer;
    }
    if (!Visible)
        return 10;
    const QString caption = QString::number(percent) + QStringLiteral(" %");
    QString detail;
    if (DetailVisible) {
        const auto *e = dynamic_cast<const TZRF8Element *>(item);
        const QString id = e ? QString::asprintf("%06X", unsigned(e->ID) & 0xFFFFFFu) : QString();
        detail = id + QStringLiteral("  ") + QString::number(count) + QStringLiteral(" / ") + QString::number(total) +
                 QStringLiteral("   ") + QString::number(elapsed);
    }
    changed = changed || caption != Caption || detail != Detail;
    Caption = caption;
    Detail = detail;
    if (changed)
        Changed();
    // Asked again every twentieth of the way; at least every item, or the panel would stand
    // still on a small project shown from the start.
    return std::max(total / 20, 1);
}

void TFileProgress::Hide()
{
    if (!Visible)
        return;
    Visible = false;
    DetailVisible = false;
    Changed();
}

void TFileProgress::Changed()
{
    if (OnChange)
        OnChange();
}
