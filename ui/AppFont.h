// The program's fonts: Tahoma at 11 pixels for the windows and their controls,
// the desktop's own fonts for what the desktop draws (menus, message boxes,
// tooltips, the main window's status bar).
#pragma once

class QFont;

namespace AppFont {

// Registers Tahoma when the system carries a copy and makes it the application
// font, else the nearest sans-serif at hand. Call once, before any widget exists.
void Install();

// The desktop's tooltip font, as it was before Install changed the application font.
QFont TooltipFont();

} // namespace AppFont
