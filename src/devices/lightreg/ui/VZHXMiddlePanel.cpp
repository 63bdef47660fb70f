/*
 * Shows the device's two pictures and places the groups its owner hands over: settings groups in
 * the order of the calls, the state group first in the bottom row.
 */
#include "devices/lightreg/ui/VZHXMiddlePanel.h"

#include "base/ui/PictureList.h"
#include "ui_VZHXMiddlePanel.h"

#include <QLabel>

// The device's pictures are compiled into the program; registering them once is enough.
static void InitVzhxPictures()
{
    // A local static is initialised on the first call only, however many panels are made.
    static const bool done = [] {
        Q_INIT_RESOURCE(VZHXPictures);
        return true;
    }();
    (void)done;
}

namespace {
constexpr QSize kPictureSize(96, 96);
} // namespace

TVZHXMiddlePanel::TVZHXMiddlePanel(QWidget *parent) : QWidget(parent), ui_(std::make_unique<Ui::TVZHXMiddlePanel>())
{
    ui_->setupUi(this);
    InitVzhxPictures();
    // Must come after the registration above, or the resource paths would not be found.
    static const TPictureList pictures(QStringLiteral(":/lightreg"),
                                       {QStringLiteral("vzhx-back"), QStringLiteral("vzhx-front")}, kPictureSize);
    const std::pair<QLabel *, int> images[] = {{ui_->DeviceImageBack, 0}, {ui_->DeviceImageFront, 1}};
    for (const auto &[label, index] : images)
        label->setPixmap(pictures.Icon(index).pixmap(kPictureSize, devicePixelRatioF()));
}

TVZHXMiddlePanel::~TVZHXMiddlePanel() = default;

// The index is used before it grows: the first group goes to 0, the second to 1.
void TVZHXMiddlePanel::AddSettings(QWidget *group) { ui_->StredLayout->insertWidget(settings_++, group); }

void TVZHXMiddlePanel::SetState(QWidget *group) { ui_->StredBottomLayout->insertWidget(0, group, 1, Qt::AlignBottom); }
