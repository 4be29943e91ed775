// SPDX-License-Identifier: GPL-3.0-or-later
// One-pixel lines (frames, bevels, the grid's lines) as whole device pixels. At a
// fractional device pixel ratio (1.25, 1.5) a line one pixel wide covers a pixel
// and a part; drawn as it falls it comes out one or two device pixels thick, or
// not at all at a widget's edge. Drawn here, every such line is as thick as the
// ratio rounded (1 at 1.25, 2 at 1.5) and lies inside the widget.
#pragma once

#include <QColor>
#include <QRect>

class QPainter;
class QTableView;

namespace PixelLines {

// Whether `ratio` is no whole number, where lines need drawing here.
bool Fractional(qreal ratio);

// How an edge keeps inside what it borders: a frame's top and left lines begin
// where the widget begins, its bottom and right ones end where it ends.
enum TAnchor { Start, Middle, End };

// Fills the one-pixel line `line` (logical, one pixel high or wide) in whole
// device pixels of `painter`'s device: `thickness` of them, or as many as the
// ratio rounded where it is 0.
void Fill(QPainter *painter, const QRect &line, const QColor &colour, TAnchor anchor = Middle, int thickness = 0);

// A one-pixel frame around `rect`: top and left in `topLeft`, bottom and right in
// `bottomRight`, each line whole and `thickness` device pixels thick (0: the ratio
// rounded).
void Frame(QPainter *painter, const QRect &rect, const QColor &topLeft, const QColor &bottomRight, int thickness = 0);

// A table view's lines between its columns and under its rows, whole, in the
// style's grid colour, over what the view has drawn of its viewport without them.
void TableLines(QTableView &view);

} // namespace PixelLines
