// SPDX-License-Identifier: GPL-3.0-or-later
// The desktop's widget style, with its one-pixel frames whole at fractional
// device pixel ratios and with the pictures of the menu bar's overflow button
// made when that button is first drawn. A menu bar asks for them as it is built,
// and they would be the first pictures of the run, whose reading is costly; the
// button shows only when the menus do not fit, which one menu always does.
#pragma once

#include <QProxyStyle>

class TAppStyle : public QProxyStyle {
public:
    using QProxyStyle::QProxyStyle;

    QIcon standardIcon(StandardPixmap which, const QStyleOption *option = nullptr,
                       const QWidget *widget = nullptr) const override;
    // A one-pixel frame (the grid's, the description box's) at a fractional device
    // pixel ratio as whole device pixels, in the colours the base style gives it.
    void drawPrimitive(PrimitiveElement element, const QStyleOption *option, QPainter *painter,
                       const QWidget *widget = nullptr) const override;
    // A scroll area's frame a pixel wider there: its content would otherwise cover
    // the device pixels the frame's bottom and right lines need.
    int pixelMetric(PixelMetric metric, const QStyleOption *option = nullptr,
                    const QWidget *widget = nullptr) const override;
};

namespace AppStyle {

// Wraps the application's style, whichever the desktop or the command line chose.
// Call before any widget exists.
void Install();

} // namespace AppStyle
