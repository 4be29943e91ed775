// The program's identity on the desktop: the id that its desktop entry, metainfo
// and icon are installed under, and the icon that its windows show.
#pragma once

class QString;

namespace AppIdentity {

// The reverse-DNS id, the desktop entry's name without ".desktop".
QString DesktopId();

// Gives the application its desktop file name, so that the desktop matches its
// windows to the installed entry, and the window icon that every window without
// one of its own (both of ours) and the taskbar button show. Call once the
// QApplication exists.
void Install();

} // namespace AppIdentity
