// SPDX-License-Identifier: GPL-3.0-or-later
// The scale a fixed-size window is drawn at so that it fits its screen's work
// area, frame included: the desktop's where that fits, else the largest that
// does, never below 1 nor above the desktop's. Pure arithmetic in device pixels.
#pragma once

#include <QMargins>
#include <QRect>
#include <QSize>

namespace WindowFit {

// Scales are chosen in 32nds, which binary floating point holds exactly, so that
// no size in device pixels drifts by a rounding (the paint devices' ratio is
// kept in 65536ths).
constexpr double kStep = 1.0 / 32;

// The window's device size at `scale`, as the windowing layer rounds it.
QSize DeviceSize(const QSize &window, double scale);

// The scale to draw a window of `window` logical pixels (its size at 96 DPI)
// at on a work area of `area` device pixels, whose window manager adds `frame`
// device pixels around it, where the desktop's scale is `desktop`.
double Scale(const QSize &window, const QMargins &frame, const QSize &area, double desktop);

// The window's frame in device pixels at `scale`, centred in `area` and kept
// inside its top and left edges.
QRect Frame(const QSize &window, const QMargins &frame, const QRect &area, double scale);

} // namespace WindowFit
