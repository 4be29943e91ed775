// SPDX-License-Identifier: GPL-3.0-or-later
#include "AppStyle.h"

#include "DeferredIcon.h"
#include "PixelLines.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QPointer>
#include <QStyleOptionFrame>
#include <QWidget>

QIcon TAppStyle::standardIcon(StandardPixmap which, const QStyleOption *option, const QWidget *widget) const
{
    if (which != SP_ToolBarHorizontalExtensionButton && which != SP_ToolBarVerticalExtensionButton)
        return QProxyStyle::standardIcon(which, option, widget);
    // No option is kept: the bar passes none, and it would not outlive this call.
    return DeferredIcon([style = QPointer<const QStyle>(baseStyle()), which, widget = QPointer<const QWidget>(widget)] {
        return style ? style->standardIcon(which, nullptr, widget) : QIcon();
    });
}

namespace {

// A scroll area at a fractional device pixel ratio, whose frame is drawn here.
bool WholeFrameArea(const QWidget *widget)
{
    return qobject_cast<const QAbstractScrollArea *>(widget) && PixelLines::Fractional(widget->devicePixelRatioF());
}

} // namespace

int TAppStyle::pixelMetric(PixelMetric metric, const QStyleOption *option, const QWidget *widget) const
{
    const int value = QProxyStyle::pixelMetric(metric, option, widget);
    return metric == PM_DefaultFrameWidth && value == 1 && WholeFrameArea(widget) ? 2 : value;
}

void TAppStyle::drawPrimitive(PrimitiveElement element, const QStyleOption *option, QPainter *painter,
                              const QWidget *widget) const
{
    const auto *frame = qstyleoption_cast<const QStyleOptionFrame *>(option);
    if (element != PE_Frame || !frame || !painter->device()
        || !PixelLines::Fractional(painter->device()->devicePixelRatio()) || frame->rect.width() < 3
        || frame->rect.height() < 3) {
        QProxyStyle::drawPrimitive(element, option, painter, widget);
        return;
    }
    // The base style's frame drawn small at ratio 1 gives the colours of its edges.
    QStyleOptionFrame small = *frame;
    small.rect = QRect(0, 0, 8, 8);
    QImage sample(8, 8, QImage::Format_ARGB32_Premultiplied);
    sample.fill(Qt::transparent);
    {
        QPainter samplePainter(&sample);
        baseStyle()->drawPrimitive(element, &small, &samplePainter, widget);
    }
    const QColor top = sample.pixelColor(4, 0), left = sample.pixelColor(0, 4);
    const QColor bottom = sample.pixelColor(4, 7), right = sample.pixelColor(7, 4);
    const bool onePixel = sample.pixelColor(4, 1).alpha() == 0 && sample.pixelColor(4, 6).alpha() == 0;
    if (!onePixel || top != left || bottom != right) { // a wider or shaded frame, left as the style draws it
        QProxyStyle::drawPrimitive(element, option, painter, widget);
        return;
    }
    // A scroll area's wider frame: its inner pixel in the content's colour.
    if (WholeFrameArea(widget))
        painter->fillRect(frame->rect.adjusted(1, 1, -1, -1), frame->palette.brush(QPalette::Base));
    // One device pixel, as the style draws it at ratio 2.
    PixelLines::Frame(painter, frame->rect, top, bottom, 1);
}

namespace AppStyle {

void Install()
{
    // The proxy takes the current style as its base, and the application the proxy.
    QApplication::setStyle(new TAppStyle(QApplication::style()));
}

} // namespace AppStyle
