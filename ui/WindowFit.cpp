// SPDX-License-Identifier: GPL-3.0-or-later
#include "WindowFit.h"

#include "WindowPlacement.h"

#include <algorithm>
#include <cmath>

namespace WindowFit {

namespace {

bool Fits(const QSize &window, const QMargins &frame, const QSize &area, double scale)
{
    const QSize size = DeviceSize(window, scale).grownBy(frame);
    return size.width() <= area.width() && size.height() <= area.height();
}

} // namespace

QSize DeviceSize(const QSize &window, double scale)
{
    return {int(std::lround(window.width() * scale)), int(std::lround(window.height() * scale))};
}

double Scale(const QSize &window, const QMargins &frame, const QSize &area, double desktop)
{
    if (window.isEmpty() || Fits(window, frame, area, desktop))
        return desktop;
    const double floor = std::min(1.0, desktop);
    const double room = std::min(double(area.width() - frame.left() - frame.right()) / window.width(),
                                 double(area.height() - frame.top() - frame.bottom()) / window.height());
    // The largest step at or below what the room allows, a step lower where the
    // rounding of the window's size takes a pixel too many.
    double scale = std::floor(room / kStep + 1e-9) * kStep;
    if (scale >= desktop)
        scale = std::floor(desktop / kStep - 1e-9) * kStep;
    while (scale > floor && !Fits(window, frame, area, scale))
        scale -= kStep;
    return std::max(floor, scale);
}

QRect Frame(const QSize &window, const QMargins &frame, const QRect &area, double scale)
{
    const QSize size = DeviceSize(window, scale).grownBy(frame);
    return {WindowPlacement::Centred(area, size), size};
}

} // namespace WindowFit
