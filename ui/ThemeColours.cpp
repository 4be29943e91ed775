// SPDX-License-Identifier: GPL-3.0-or-later
#include "ThemeColours.h"

#include <QEvent>
#include <QObject>
#include <QWidget>

#include <algorithm>
#include <cmath>
#include <utility>

namespace {

double Linear(double channel)
{
    return channel <= 0.04045 ? channel / 12.92 : std::pow((channel + 0.055) / 1.055, 2.4);
}

// Runs its function on each palette change of the widget it watches; a child of
// that widget, so it goes with it.
class TPaletteWatcher : public QObject {
public:
    TPaletteWatcher(QWidget *widget, std::function<void()> update) : QObject(widget), m_update(std::move(update))
    {
        widget->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::PaletteChange && watched == parent())
            m_update();
        return false;
    }

private:
    std::function<void()> m_update;
};

} // namespace

namespace ThemeColours {

double Luminance(const QColor &colour)
{
    const QColor rgb = colour.toRgb();
    return 0.2126 * Linear(rgb.redF()) + 0.7152 * Linear(rgb.greenF()) + 0.0722 * Linear(rgb.blueF());
}

double Contrast(const QColor &a, const QColor &b)
{
    const double la = Luminance(a);
    const double lb = Luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

bool IsDark(const QPalette &palette)
{
    // Mid grey's luminance: a window colour below it carries light text.
    return Luminance(palette.color(QPalette::Window)) < 0.2;
}

QColor OnPalette(const QColor &fixed, const QPalette &palette, const QColor &background, double contrast)
{
    if (!IsDark(palette))
        return fixed;
    return Readable(fixed, background, contrast);
}

QColor Readable(const QColor &colour, const QColor &background, double contrast)
{
    if (Contrast(colour, background) >= contrast)
        return colour;
    // The edge pixels of thin and slanted strokes are never covered whole and fall
    // a little short of the colour: aim a twentieth higher, so that the ink as drawn
    // still reaches the contrast.
    contrast *= 1.05;
    // In the same hue and saturation, lighter on a ground that white stands out on
    // better than black, darker on the others: the least change of lightness that
    // reaches the contrast, found by halving (contrast grows steadily that way).
    const bool lighter = Contrast(Qt::white, background) >= Contrast(Qt::black, background);
    const QColor hsl = colour.toHsl();
    const auto at = [&](double lightness) {
        return QColor::fromHslF(hsl.hslHueF(), hsl.hslSaturationF(), float(lightness)).toRgb();
    };
    double near = hsl.lightnessF();
    double far = lighter ? 1.0 : 0.0;
    if (Contrast(at(far), background) < contrast)
        return at(far);
    for (int step = 0; step < 16; ++step) {
        const double middle = (near + far) / 2;
        (Contrast(at(middle), background) >= contrast ? far : near) = middle;
    }
    // Rounded to 8 bits per channel, the found colour may fall just short; step on.
    const double step = lighter ? 1.0 / 255 : -1.0 / 255;
    QColor found = at(far);
    for (double lightness = far; Contrast(found, background) < contrast && lightness > 0.0 && lightness < 1.0;) {
        lightness = std::clamp(lightness + step, 0.0, 1.0);
        found = at(lightness);
    }
    return found;
}

QColor Ground(const QPalette &palette, QPalette::ColorGroup group, QPalette::ColorRole role)
{
    const QColor set = palette.color(group, role);
    if (!IsDark(palette) || (role != QPalette::Window && role != QPalette::Button))
        return set;
    const QColor face = palette.color(group, QPalette::Button).lighter(140);
    return Luminance(face) > Luminance(set) ? face : set;
}

namespace {

// Sets `role` in every colour group to what `wanted` gives for the palette, now and
// whenever the palette changes.
void KeepRole(QWidget *widget, QPalette::ColorRole role,
              std::function<QColor(const QPalette &, QPalette::ColorGroup)> wanted)
{
    Follow(widget, [widget, role, wanted = std::move(wanted)] {
        QPalette palette = widget->palette();
        bool changed = false;
        for (const auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
            const QColor colour = wanted(palette, group);
            if (palette.color(group, role) != colour || !palette.isBrushSet(group, role)) {
                palette.setColor(group, role, colour);
                changed = true;
            }
        }
        // Setting the palette sends another change, which finds nothing to do.
        if (changed)
            widget->setPalette(palette);
    });
}

} // namespace

void Keep(QWidget *widget, QPalette::ColorRole role, const QColor &fixed, QPalette::ColorRole background)
{
    KeepRole(widget, role, [fixed, background](const QPalette &palette, QPalette::ColorGroup group) {
        return OnPalette(fixed, palette, Ground(palette, group, background));
    });
}

void KeepReadable(QWidget *widget, QPalette::ColorRole source, QPalette::ColorRole background, double contrast)
{
    // Drawn in the window-text role, so that the palette's own colour for `source`
    // is still there to be read after the theme changes.
    widget->setForegroundRole(QPalette::WindowText);
    KeepRole(widget, QPalette::WindowText,
             [source, background, contrast](const QPalette &palette, QPalette::ColorGroup group) {
                 return Readable(palette.color(group, source), Ground(palette, group, background), contrast);
             });
}

void Follow(QWidget *widget, std::function<void()> update)
{
    update();
    new TPaletteWatcher(widget, std::move(update));
}

} // namespace ThemeColours
