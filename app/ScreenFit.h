// SPDX-License-Identifier: GPL-3.0-or-later
// Keeps the fixed-size main window inside its screen's work area: each screen
// is drawn at the scale at which the window fits it (WindowFit), the desktop's
// wherever that fits, on start and again when screens come and go, change their
// size or scale, or the window manager's frame turns out other than assumed.
// The scale is the screen's, so the detail window and the message boxes drawn
// on it follow as well.
#pragma once

#include <QHash>
#include <QList>
#include <QMargins>
#include <QObject>

class QScreen;
class QWidget;

class TScreenFit : public QObject {
public:
    // Follows `window` (its size fixed, not yet shown) for as long as it lives.
    static TScreenFit *Follow(QWidget *window);
    ~TScreenFit() override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    explicit TScreenFit(QWidget *window);

    struct TDesktop {
        double scale = 1;     // the screen's scale when first seen, before any fit
        double dpiFactor = 1; // the desktop's dots per inch over the base then, as Qt rounds it
    };

    // The desktop's own scale for `screen`, and the one the window is drawn at there.
    double DesktopScale(QScreen *screen) const;
    double FittedScale(QScreen *screen) const;
    QSize WindowSize() const;
    void Watch(QScreen *screen);
    void Refit(QScreen *screen);
    void RefitAll();
    void FrameMayHaveChanged();
    void Centre();

    QWidget *m_window;
    bool m_frameSeen = false;
    static QHash<QScreen *, TDesktop> s_desktops;
    static QMargins s_frame;           // the window manager's, in device pixels, as last seen or assumed
    static QList<TScreenFit *> s_fits; // every window followed
};
