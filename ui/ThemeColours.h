// SPDX-License-Identifier: GPL-3.0-or-later
// The windows' fixed colours (the grid's and the description's blue, the about
// page's teal and purple, the navigator's black arrows) on the desktop's palette:
// kept exactly on a light palette, and on a dark one lightened in their own hue
// until they read against what they are drawn on; and the system's colours of the
// about page's large lines, kept wherever they read and else changed likewise.
#pragma once

#include <QColor>
#include <QPalette>

#include <functional>

class QWidget;

namespace ThemeColours {

// The contrast text needs against its background (WCAG AA for normal text).
constexpr double kReadable = 4.5;
// The contrast large text needs (WCAG AA: 24 px, or 18.67 px bold, and larger).
constexpr double kReadableLarge = 3.0;

// WCAG relative luminance of a colour, 0 (black) to 1 (white).
double Luminance(const QColor &colour);
// WCAG contrast ratio of two colours, 1 to 21.
double Contrast(const QColor &a, const QColor &b);

// Whether the palette is a dark one: its window colour is darker than mid grey.
bool IsDark(const QPalette &palette);

// `fixed` as drawn on `background` under `palette`: unchanged on a light palette;
// on a dark one the colour of the same hue and saturation, lightened just enough
// to reach `contrast` against `background` (or as far as it goes).
QColor OnPalette(const QColor &fixed, const QPalette &palette, const QColor &background, double contrast = kReadable);

// `colour` itself where it reaches `contrast` against `background`; else the
// colour of the same hue and saturation, lighter on a dark ground and darker on a
// light one, changed just enough to reach it (or as far as it goes).
QColor Readable(const QColor &colour, const QColor &background, double contrast = kReadable);

// What a style fills with for `role` (Window or Button) in `group`: on a dark
// palette tab pages and button faces are drawn lighter than the palette's window
// and button colours (Fusion's by up to two fifths), and the lightest of these is
// the ground a fixed colour must read on. Other roles, and light palettes, as set.
QColor Ground(const QPalette &palette, QPalette::ColorGroup group, QPalette::ColorRole role);

// Gives `widget`'s `role` the colour `fixed` as OnPalette makes it against the
// Ground of the widget's own `background` role, now and whenever its palette changes (the
// desktop switching its theme).
void Keep(QWidget *widget, QPalette::ColorRole role, const QColor &fixed, QPalette::ColorRole background);

// Draws `widget`'s text in the palette's `source` colour where that reaches
// `contrast` against the Ground of its `background` role, else in the Readable
// colour of its hue; now and whenever its palette changes.
void KeepReadable(QWidget *widget, QPalette::ColorRole source, QPalette::ColorRole background, double contrast);

// Calls `update` now and whenever `widget`'s palette changes.
void Follow(QWidget *widget, std::function<void()> update);

} // namespace ThemeColours
