#include "ui/desktop/window_state_keeper.h"

#include <QEvent>
#include <QScreen>
#include <QWidget>

namespace {

constexpr const char* kMaximised = "maximized";
constexpr const char* kNormal = "normal";

} // namespace

WindowStateKeeper::WindowStateKeeper(QWidget& window, pagewren::AppSettings& settings,
                                     std::string statePath)
    : QObject(&window), window_(window), settings_(settings), statePath_(std::move(statePath))
{
    window.installEventFilter(this);
}

bool WindowStateKeeper::maximised() const
{
    return window_.windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen);
}

void WindowStateKeeper::resized()
{
    if (!maximised())
        recordNormal(window_.size());
}

void WindowStateKeeper::recordNormal(QSize size)
{
    if (size != normal_) {
        beforeNormal_ = normal_;
        normal_ = size;
    }
    settings_.WindowWidth = size.width();
    settings_.WindowHeight = size.height();
}

// Whether `size` takes the screen's free area, as a maximised window's does
// (the frame aside).
static bool fillsTheScreen(const QWidget& window, QSize size)
{
    const QScreen* screen = window.screen();
    if (!screen)
        return false;
    const QRect area = screen->availableGeometry();
    constexpr int kFrameWidth = 80;
    constexpr int kFrameHeight = 160;
    return size.width() >= area.width() - kFrameWidth &&
           size.height() >= area.height() - kFrameHeight;
}

bool WindowStateKeeper::eventFilter(QObject* watched, QEvent* event)
{
    // Desktops differ in what comes first. Where the maximised size arrived
    // before the state, it was recorded as the normal size: the one before
    // it is. Where the state comes first, the window still has its normal
    // size here, and the maximised one is not recorded when it arrives.
    if (watched == &window_ && event->type() == QEvent::WindowStateChange && maximised() &&
        normal_ == window_.size() && beforeNormal_.isValid() &&
        fillsTheScreen(window_, window_.size())) {
        normal_ = beforeNormal_;
        settings_.WindowWidth = normal_.width();
        settings_.WindowHeight = normal_.height();
    }
    return QObject::eventFilter(watched, event);
}

bool WindowStateKeeper::closedMaximised() const
{
    return pagewren::readSideValue(statePath_) == kMaximised;
}

void WindowStateKeeper::writeState() const
{
    pagewren::writeSideValue(statePath_, maximised() ? kMaximised : kNormal);
}
