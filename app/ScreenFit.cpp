// SPDX-License-Identifier: GPL-3.0-or-later
#include "ScreenFit.h"

#include "WindowFit.h"

#include <QApplication>
#include <QEvent>
#include <QPointer>
#include <QScreen>
#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <qpa/qplatformscreen.h>
#include <qpa/qplatformwindow.h>
#include <qpa/qwindowsysteminterface.h>
#include <qpa/qwindowsysteminterface_p.h>

// Qt offers no public way to draw one screen at a scale of the program's own
// choosing; this is what QT_SCREEN_SCALE_FACTORS sets, done at run time.
#include <private/qhighdpiscaling_p.h>

#include <cmath>
#include <functional>
#include <utility>

namespace {

// What the window manager adds until the window is first shown: a title bar and
// a thin border, as most desktops draw them at scale 1.
const QMargins kAssumedFrame(1, 24, 1, 1);

// QT_SCALE_FACTOR, which multiplies every screen's scale, as Qt reads it.
double GlobalFactor()
{
    bool ok = false;
    const double factor = qEnvironmentVariable("QT_SCALE_FACTOR").toDouble(&ok);
    return ok && factor > 0 ? factor : 1.0;
}

// The desktop's dots per inch over the platform's base, rounded by Qt's own rule.
double DpiFactor(const QScreen *screen)
{
    const QPlatformScreen *platform = screen->handle();
    if (!platform)
        return 1;
    return QHighDpiScaling::roundScaleFactor(platform->logicalDpi().first
                                             / qMax(1.0, platform->logicalBaseDpi().first));
}

// How many device pixels a platform pixel of `screen` holds (2 on some dense
// offscreen and Wayland screens, 1 on X11).
double PlatformRatio(const QScreen *screen)
{
    return screen->handle() ? screen->handle()->devicePixelRatio() : 1.0;
}

// The screen's work area in device pixels.
QSize DeviceArea(const QScreen *screen)
{
    const QRect native = screen->handle() ? screen->handle()->availableGeometry() : screen->availableGeometry();
    const double ratio = PlatformRatio(screen);
    return {int(std::lround(native.width() * ratio)), int(std::lround(native.height() * ratio))};
}

// Tells a window that its screen's scale changed, which sends its widgets new fonts
// and pictures and draws it again.
void ScaleChanged(QWindow *window)
{
#if QT_VERSION >= QT_VERSION_CHECK(6, 6, 0)
    // Qt keeps each window's ratio and renews it only when told.
    QWindowSystemInterface::handleWindowDevicePixelRatioChanged<QWindowSystemInterface::SynchronousDelivery>(window);
#else
    QMetaObject::invokeMethod(window, "handleScreenChange");
#endif
}

// Calls back with a screen whose dots per inch the desktop changed, once Qt has
// taken them in. Qt 6.4 sends logicalDotsPerInchChanged for every such change,
// Qt 6.8 only where the screen's logical figure changes, which it does not once
// the scale is set here.
class TDpiEvents : public QWindowSystemEventHandler {
public:
    explicit TDpiEvents(std::function<void(QScreen *)> changed) : m_changed(std::move(changed))
    {
        QWindowSystemInterfacePrivate::installWindowSystemEventHandler(this);
    }

    bool sendEvent(QWindowSystemInterfacePrivate::WindowSystemEvent *event) override
    {
        QPointer<QScreen> screen;
        if (event->type == QWindowSystemInterfacePrivate::ScreenLogicalDotsPerInch)
            screen = static_cast<QWindowSystemInterfacePrivate::ScreenLogicalDotsPerInchEvent *>(event)->screen;
        const bool sent = QWindowSystemEventHandler::sendEvent(event);
        if (screen)
            m_changed(screen);
        return sent;
    }

private:
    std::function<void(QScreen *)> m_changed;
};

} // namespace

// Each screen's scale as the desktop gave it, for the whole run: once a screen is
// drawn at a fitted scale, its own ratio no longer tells.
QHash<QScreen *, TScreenFit::TDesktop> TScreenFit::s_desktops;
// The window manager's frame, the same for every window the program opens.
QMargins TScreenFit::s_frame = kAssumedFrame;
QList<TScreenFit *> TScreenFit::s_fits;

TScreenFit *TScreenFit::Follow(QWidget *window)
{
    return new TScreenFit(window);
}

TScreenFit::TScreenFit(QWidget *window) : QObject(window), m_window(window)
{
    static TDpiEvents dpiEvents([](QScreen *screen) {
        for (TScreenFit *fit : std::as_const(s_fits))
            fit->Refit(screen);
    });
    s_fits.append(this);
    window->installEventFilter(this);
    for (QScreen *screen : QGuiApplication::screens())
        Watch(screen);
    connect(qApp, &QGuiApplication::screenAdded, this, &TScreenFit::Watch);
    connect(qApp, &QGuiApplication::screenRemoved, this, [](QScreen *screen) { s_desktops.remove(screen); });
}

TScreenFit::~TScreenFit()
{
    s_fits.removeOne(this);
}

void TScreenFit::Watch(QScreen *screen)
{
    if (!s_desktops.contains(screen))
        s_desktops.insert(screen, {screen->devicePixelRatio(), DpiFactor(screen)});
    const auto refit = [this, screen] { Refit(screen); };
    connect(screen, &QScreen::geometryChanged, this, refit);
    connect(screen, &QScreen::availableGeometryChanged, this, refit);
    connect(screen, &QScreen::logicalDotsPerInchChanged, this, refit);
    connect(screen, &QScreen::physicalDotsPerInchChanged, this, refit);
    Refit(screen);
}

double TScreenFit::DesktopScale(QScreen *screen) const
{
    const auto known = s_desktops.constFind(screen);
    if (known == s_desktops.cend())
        return screen->devicePixelRatio();
    // The scale the desktop has given the screen since, as its dots per inch tell.
    return known->scale * DpiFactor(screen) / known->dpiFactor;
}

double TScreenFit::FittedScale(QScreen *screen) const
{
    return WindowFit::Scale(WindowSize(), s_frame, DeviceArea(screen), DesktopScale(screen));
}

QSize TScreenFit::WindowSize() const
{
    // Its fixed size: what it shows for a moment while the platform catches up with a new scale may differ.
    return m_window->minimumSize() == m_window->maximumSize() ? m_window->minimumSize() : m_window->size();
}

void TScreenFit::Refit(QScreen *screen)
{
    if (!s_desktops.contains(screen))
        return;
    const double scale = FittedScale(screen);
    if (std::abs(scale - screen->devicePixelRatio()) < 1e-6)
        return;

    // The windows on the screen keep their logical geometry: each is told its new
    // native size, and then that its screen changed, which sends its widgets new
    // fonts and pictures and draws it again.
    struct TShown {
        QPointer<QWidget> widget;
        QRect geometry;
    };
    QList<TShown> shown;
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        QWindow *window = widget->windowHandle();
        if (window && window->handle() && window->screen() == screen)
            shown.append({widget, widget == m_window ? QRect(widget->pos(), WindowSize()) : widget->geometry()});
    }
    QHighDpiScaling::setScreenFactor(screen, scale / (GlobalFactor() * PlatformRatio(screen)));
    for (const TShown &each : shown) {
        if (!each.widget)
            continue;
        QWindow *window = each.widget->windowHandle();
        window->handle()->setGeometry(QHighDpi::toNativeWindowGeometry(each.geometry, window));
        ScaleChanged(window);
        if (each.widget == m_window && m_window->isVisible())
            Centre();
    }
}

void TScreenFit::RefitAll()
{
    for (QScreen *screen : QGuiApplication::screens())
        Refit(screen);
}

void TScreenFit::FrameMayHaveChanged()
{
    const QWindow *window = m_window->windowHandle();
    if (!window || !window->handle() || !window->isVisible())
        return;
    const double ratio = PlatformRatio(window->screen());
    const QMargins native = window->handle()->frameMargins();
    const QMargins frame(int(std::lround(native.left() * ratio)), int(std::lround(native.top() * ratio)),
                         int(std::lround(native.right() * ratio)), int(std::lround(native.bottom() * ratio)));
    // No frame at all is what the window has before the window manager framed it
    // (and what a platform without one reports): the assumption stays.
    if (frame.isNull())
        return;
    const bool first = !m_frameSeen;
    m_frameSeen = true;
    if (frame != s_frame) {
        s_frame = frame;
        RefitAll();
    }
    // The window was placed before its frame was known; once it is, the frame goes
    // inside the work area, centred.
    if (first)
        Centre();
}

void TScreenFit::Centre()
{
    QScreen *screen = m_window->screen();
    const QWindow *window = m_window->windowHandle();
    if (!screen || !screen->handle() || !window || !window->handle())
        return;
    // Worked out in the platform's pixels, where the frame is whole, and taken back
    // to the nearest logical position that leaves it inside the area.
    const double factor = QHighDpiScaling::factor(screen);
    const QRect area = screen->handle()->availableGeometry();
    const QRect frame = WindowFit::Frame(WindowSize(), window->handle()->frameMargins(), area, factor);
    const auto logical = [factor](int native, int origin, int low, int high) {
        int at = int(std::lround((native - origin) / factor));
        while (at > 0 && origin + std::lround(at * factor) > high)
            --at;
        while (origin + std::lround(at * factor) < low)
            ++at;
        return origin + at;
    };
    const QRect native = screen->handle()->geometry();
    m_window->move(logical(frame.left(), native.left(), area.left(), area.right() + 1 - frame.width()),
                   logical(frame.top(), native.top(), area.top(), area.bottom() + 1 - frame.height()));
}

bool TScreenFit::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_window) {
        switch (event->type()) {
        case QEvent::Show:
        case QEvent::Move:
        case QEvent::WindowActivate:
            // The window manager tells its frame after the window is mapped: looked at
            // once the events of the moment are done.
            QTimer::singleShot(0, this, &TScreenFit::FrameMayHaveChanged);
            break;
        default:
            break;
        }
    }
    return QObject::eventFilter(watched, event);
}
