// The program's fonts: Tahoma at 11 pixels for the windows and their controls,
// the desktop's own fonts for what the desktop draws (menus, message boxes,
// tooltips, the main window's status bar).
#pragma once

class QFont;
class QFontMetricsF;
class QRectF;
class QString;

namespace AppFont {

// Registers Tahoma when the system carries a copy and makes it the application
// font, else the nearest sans-serif at hand. Call once, before any widget exists.
void Install();

// As Install on a machine without Tahoma, `family` standing in for it: for
// pictures and tests of that case. Unregisters a Tahoma registered before.
void InstallStandIn(const QString &family);

// Tahoma at a character height in pixels: the application font's family, which
// is Tahoma's stand-in where Tahoma is missing.
QFont Tahoma(int pixelSize, bool bold = false);

// The desktop's tooltip font, as it was before Install changed the application font.
QFont TooltipFont();

// How many pixels the marks of accented capitals (Á, Ő, Ű) rise above the
// font's ascent, which is where a text box's top edge would cut them.
int AccentRise(const QFont &font);
// The same for a text whose ink, as `metrics` draw it, is `ink`.
int AccentRise(const QFontMetricsF &metrics, const QRectF &ink);

} // namespace AppFont
