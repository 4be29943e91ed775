#include "AppFont.h"

#include <QApplication>
#include <QDir>
#include <QFont>
#include <QFontDatabase>
#include <QFontMetricsF>
#include <QVariant>
#include <QtMath>

#include <algorithm>

namespace {

constexpr int kPixelSize = 11;

// Debian's fonts-wine package ships a Tahoma; nothing else on a Linux desktop does.
const QString kWineFonts = QStringLiteral("/usr/share/wine/fonts");

// Close to Tahoma's width at 11 pixels, so that fixed layouts still hold their text.
const QStringList kFallbacks = {QStringLiteral("Liberation Sans"), QStringLiteral("Arimo"), QStringLiteral("Arial"),
                                QStringLiteral("Nimbus Sans"), QStringLiteral("DejaVu Sans Condensed")};

// Kept on the application object, so that it goes when the application goes.
constexpr char kTooltipFontProperty[] = "tarvolinDesktopTooltipFont";

// Whether `families` holds `family`, alone or as one foundry's ("Tahoma [Wine]").
// Not QFontDatabase::hasFamily: that first puts the name through the font setup's
// substitution rules, a search costly enough to slow the start, which leaves the
// names asked here as they are.
bool Listed(const QStringList &families, const QString &family)
{
    const QString ofFoundry = family + QStringLiteral(" [");
    return std::any_of(families.begin(), families.end(), [&](const QString &listed) {
        return listed.compare(family, Qt::CaseInsensitive) == 0 || listed.startsWith(ofFoundry, Qt::CaseInsensitive);
    });
}

QString ChooseFamily()
{
    const QString tahoma = QStringLiteral("Tahoma");
    QStringList families = QFontDatabase::families();
    if (!Listed(families, tahoma)) {
        // Only the regular face: Wine's tahomabd.ttf draws strokes no heavier than the
        // regular's, spaced wider and with a gap after every slash. Without a bold face
        // the font engine emboldens the regular outlines, which is bold as it should be.
        const QDir wine(kWineFonts);
        if (const QString regular = QStringLiteral("tahoma.ttf"); wine.exists(regular))
            QFontDatabase::addApplicationFont(wine.filePath(regular));
        families = QFontDatabase::families();
    }
    if (Listed(families, tahoma))
        return tahoma;
    for (const QString &family : kFallbacks)
        if (Listed(families, family))
            return family;
    return QString();
}

void InstallFamily(const QString &family)
{
    // Setting the application font drops every per-class font the platform gave;
    // keep the desktop's look where the desktop, not the program's design, draws.
    const QFont menuFont = QApplication::font("QMenu");
    const QFont menuBarFont = QApplication::font("QMenuBar");
    const QFont messageFont = QApplication::font("QMessageBox");
    if (!qApp->property(kTooltipFontProperty).isValid())
        qApp->setProperty(kTooltipFontProperty, QApplication::font("QTipLabel"));

    QFont font;
    if (family.isEmpty())
        font.setStyleHint(QFont::SansSerif);
    else
        font.setFamily(family);
    font.setPixelSize(kPixelSize);
    QApplication::setFont(font);

    QApplication::setFont(menuFont, "QMenu");
    QApplication::setFont(menuBarFont, "QMenuBar");
    QApplication::setFont(messageFont, "QMessageBox");
    QApplication::setFont(AppFont::TooltipFont(), "QTipLabel");
}

} // namespace

namespace AppFont {

void Install()
{
    InstallFamily(ChooseFamily());
}

void InstallStandIn(const QString &family)
{
    QFontDatabase::removeAllApplicationFonts(); // a Tahoma registered before
    InstallFamily(family);
}

QFont Tahoma(int pixelSize, bool bold)
{
    // The application font is Tahoma wherever Install found it, else its stand-in.
    // One family, not a list of them: a list has the font engine look up every
    // fallback font of each size at once. A glyph Tahoma lacks still finds one.
    QFont font;
    if (const QString family = QApplication::font().family(); !family.isEmpty())
        font.setFamily(family);
    font.setPixelSize(pixelSize);
    font.setBold(bold);
    return font;
}

QFont TooltipFont()
{
    const QVariant saved = qApp->property(kTooltipFontProperty);
    return saved.isValid() ? saved.value<QFont>() : QApplication::font("QTipLabel");
}

int AccentRise(const QFont &font)
{
    // Metrics are those the whole run draws with: hinted, or unhinted once any screen scales.
    const QFontMetricsF metrics(font);
    return AccentRise(metrics, metrics.tightBoundingRect(QStringLiteral("ÁÉÍÓÖŐÚÜŰ")));
}

int AccentRise(const QFontMetricsF &metrics, const QRectF &ink)
{
    return qMax(0, qCeil(-ink.top() - metrics.ascent()));
}

} // namespace AppFont
