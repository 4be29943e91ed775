// Where the program's windows open.
#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>

#include <algorithm>

namespace WindowPlacement {

// The top-left corner of a frame of `frame` centred on `area`, kept inside the
// area's top and left edges when the frame is the larger.
inline QPoint Centred(const QRect &area, const QSize &frame)
{
    return {std::max(area.left(), area.left() + (area.width() - frame.width()) / 2),
            std::max(area.top(), area.top() + (area.height() - frame.height()) / 2)};
}

} // namespace WindowPlacement
