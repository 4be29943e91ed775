#include "DBNavigator.h"

#include "Dialogs.h"
#include "EntryList.h"
#include "Hints.h"
#include "ThemeColours.h"

#include <QIcon>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>

namespace {

struct TButtonSpec {
    const char *name;
    QString hint;
};

const std::array<TButtonSpec, 4> kButtons{{
    {"nbFirst", QStringLiteral("Első rekord|Első rekord !")},
    {"nbPrior", QStringLiteral("Előző rekord|Előző rekord !")},
    {"nbNext", QStringLiteral("Következő rekord|Következő rekord !")},
    {"nbLast", QStringLiteral("Utolsó rekord|Utolsó rekord !")},
}};

// What the enabled arrows reach on a dark palette (WCAG AAA), above the greyed
// arrows' 4.5:1, so that a greyed button still looks the weaker one.
constexpr double kEnabledContrast = 7.0;

// The arrow of a button: a triangle pointing left or right, with a bar before
// it for first and last, drawn in `ink` and moved by `offset`.
void DrawArrow(QPainter &p, TDBNavigator::TNavigateBtn which, const QColor &ink, const QPoint &offset)
{
    p.setPen(Qt::NoPen);
    p.setBrush(ink);
    const bool left = which == TDBNavigator::nbFirst || which == TDBNavigator::nbPrior;
    const bool bar = which == TDBNavigator::nbFirst || which == TDBNavigator::nbLast;
    // A 5 x 9 triangle, centred with its bar in a 16 x 16 cell.
    const int width = bar ? 8 : 5;
    int x = (16 - width) / 2 + offset.x();
    const int y = 3 + offset.y();
    if (bar && left) {
        p.drawRect(x, y, 2, 9);
        x += 3;
    }
    if (left)
        p.drawPolygon(QPolygon{{x + 4, y}, {x + 4, y + 8}, {x, y + 4}});
    else
        p.drawPolygon(QPolygon{{x, y}, {x, y + 8}, {x + 4, y + 4}});
    if (bar && !left)
        p.drawRect(x + 6, y, 2, 9);
}

// One 16 x 16 picture of an arrow at a device pixel ratio: drawn in its own
// pixels, so that it stays sharp on a dense screen. On a dark palette the black
// and grey turn light enough to read on the buttons, the enabled arrow clearly
// stronger than the greyed one, whose embossed copy turns into a shadow.
QPixmap ArrowPixmap(TDBNavigator::TNavigateBtn which, bool greyed, qreal ratio, const QPalette &palette)
{
    QPixmap pixmap(QSize(16, 16) * ratio);
    pixmap.setDevicePixelRatio(ratio);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    const bool dark = ThemeColours::IsDark(palette);
    const auto face = [&](QPalette::ColorGroup group) {
        return ThemeColours::Ground(palette, group, QPalette::Button);
    };
    if (greyed) {
        // Greyed: grey over a white copy one pixel lower right.
        DrawArrow(p, which, dark ? palette.color(QPalette::Disabled, QPalette::Shadow) : QColor(Qt::white), {1, 1});
        DrawArrow(p, which, ThemeColours::OnPalette(QColor(0x80, 0x80, 0x80), palette, face(QPalette::Disabled)), {});
    } else {
        DrawArrow(p, which, ThemeColours::OnPalette(Qt::black, palette, face(QPalette::Active), kEnabledContrast), {});
    }
    return pixmap;
}

QIcon ArrowIcon(TDBNavigator::TNavigateBtn which, const QPalette &palette)
{
    QIcon icon;
    for (const qreal ratio : {1.0, 2.0}) {
        icon.addPixmap(ArrowPixmap(which, false, ratio, palette), QIcon::Normal);
        icon.addPixmap(ArrowPixmap(which, true, ratio, palette), QIcon::Disabled);
    }
    return icon;
}

} // namespace

TDBNavigator::TDBNavigator(TEntryList &list, QWidget *parent) : QWidget(parent), m_list(list)
{
    setObjectName(QStringLiteral("DBNavigator1"));
    setFocusPolicy(Qt::NoFocus);
    setAccessibleName(QStringLiteral("Léptetés a tételek között"));
    for (int i = 0; i < int(m_buttons.size()); ++i) {
        const auto which = TNavigateBtn(i);
        auto *button = new QPushButton(this);
        button->setObjectName(QLatin1StringView(kButtons[i].name));
        button->setIconSize(QSize(16, 16));
        button->setGeometry(i * kButtonWidth, 0, kButtonWidth, kButtonHeight);
        // Clicking a button leaves the focus where it is; the navigator is no tab stop.
        button->setFocusPolicy(Qt::NoFocus);
        button->setAutoDefault(false);
        if (which == nbPrior || which == nbNext) {
            button->setAutoRepeat(true);
            button->setAutoRepeatDelay(kRepeatDelayMs);
            button->setAutoRepeatInterval(kRepeatIntervalMs);
        }
        Hints::SetHint(button, kButtons[i].hint, true);
        // The buttons show only arrows: a screen reader says their hints instead.
        button->setAccessibleName(Hints::ShortPart(kButtons[i].hint));
        button->setAccessibleDescription(Hints::LongPart(kButtons[i].hint));
        // A step is taken when the button is released over it, and on every repeat.
        connect(button, &QPushButton::clicked, this, [this, which] { BtnClick(which); });
        m_buttons[i] = button;
    }
    resize(kButtonWidth * int(m_buttons.size()), kButtonHeight);
    // Drawn again when the desktop changes its palette.
    ThemeColours::Follow(this, [this] {
        for (int i = 0; i < int(m_buttons.size()); ++i)
            m_buttons[i]->setIcon(ArrowIcon(TNavigateBtn(i), palette()));
    });

    m_list.AddObserver(this);
    UpdateButtons();
}

TDBNavigator::~TDBNavigator()
{
    m_list.RemoveObserver(this);
}

void TDBNavigator::BtnClick(TNavigateBtn which)
{
    if (!m_list.Active())
        return;
    Dialogs::Guarded(this, [&] {
        switch (which) {
        case nbFirst:
            m_list.First();
            break;
        case nbPrior:
            m_list.Prior();
            break;
        case nbNext:
            m_list.Next();
            break;
        case nbLast:
            m_list.Last();
            break;
        }
    });
}

void TDBNavigator::UpdateButtons()
{
    const bool active = m_list.Active();
    m_buttons[nbFirst]->setEnabled(active && !m_list.Bof());
    m_buttons[nbPrior]->setEnabled(active && !m_list.Bof());
    m_buttons[nbNext]->setEnabled(active && !m_list.Eof());
    m_buttons[nbLast]->setEnabled(active && !m_list.Eof());
}
