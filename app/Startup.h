// SPDX-License-Identifier: GPL-3.0-or-later
// The program's start up to its main window, in one place for main(), the start-up
// benchmark and the screenshot tool, so that what is measured and drawn is what ships.
#pragma once

#include "FontWarmUp.h"

#include <QString>

class TStartup {
public:
    // The settings of the whole process, made before the application object exists,
    // and the font configuration's reading started on another core. Until Look, a
    // start with no display to connect to ends with one line and exit code 1.
    TStartup();

    TStartup(const TStartup &) = delete;
    TStartup &operator=(const TStartup &) = delete;

    // Once the application object exists: the style, the desktop identity, Qt's own
    // texts in the desktop's language and what screen readers are told; none of them
    // needs a font.
    void Look();
    // The program's own accessible interfaces, installed once for the process.
    static void Accessibility();
    // The fonts, once their configuration is read: Tahoma, or `standIn` in its place.
    void Fonts(const QString &standIn = {});

private:
    TFontWarmUp m_fontWarmUp;
};
