/*
 * Paints a row of text panels side by side and presents each one to screen readers as a static
 * text child of the bar. The panel list is the state both halves share: geometry, drawing and the
 * accessible objects work from it by index whenever they are asked, so nothing has to be kept in
 * step by hand. A change of text goes both ways, repainting its own cell and, while the bar can be
 * seen, announcing a new name through the accessible interface that the factory made.
 */
#include "StatusBar.h"

#include "AccessiblePart.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QPainter>

namespace {
// Room between a panel's edge and its text.
constexpr int kTextMargin = 4;

// The panels are painted, not child widgets: to a screen reader each is a text of
// its own, named by what it shows at that moment.
class TPanelAccessible : public TAccessiblePart<TStatusBar> {
public:
    TPanelAccessible(TStatusBar *bar, int index) : TAccessiblePart(bar), m_index(index) {}

    int Index() const { return m_index; }

    bool isValid() const override { return m_owner && m_index < m_owner->PanelCount(); }
    QString text(QAccessible::Text t) const override
    {
        return t == QAccessible::Name && isValid() ? m_owner->PanelText(m_index) : QString();
    }
    QRect rect() const override
    {
        if (!isValid())
            return {};
        const QRect panel = m_owner->PanelRect(m_index);
        // Accessible rectangles are in screen coordinates, while PanelRect is relative to the bar.
        return QRect(m_owner->mapToGlobal(panel.topLeft()), panel.size());
    }
    QAccessible::Role role() const override { return QAccessible::StaticText; }
    QAccessible::State state() const override
    {
        QAccessible::State state;
        state.invisible = !m_owner || !m_owner->isVisible();
        return state;
    }

private:
    int m_index;
};

class TStatusBarAccessible : public QAccessibleWidget {
public:
    explicit TStatusBarAccessible(TStatusBar *bar) : QAccessibleWidget(bar, QAccessible::StatusBar) {}

    // Registering a panel hands its interface to Qt's accessibility cache, so each is deleted by
    // its id when the bar's own interface goes.
    ~TStatusBarAccessible() override
    {
        for (const QAccessible::Id id : m_panels)
            QAccessible::deleteAccessibleInterface(id);
    }

    QAccessibleInterface *Panel(int index) const
    {
        const auto *bar = static_cast<TStatusBar *>(widget());
        if (index < 0 || index >= bar->PanelCount())
            return nullptr;
        // Fills every gap up to the index, so that an id's position equals its panel's index:
        // asking first for panel 2 registers 0, 1 and 2.
        while (int(m_panels.size()) <= index)
            m_panels.push_back(QAccessible::registerAccessibleInterface(
                new TPanelAccessible(static_cast<TStatusBar *>(widget()), int(m_panels.size()))));
        return QAccessible::accessibleInterface(m_panels.at(std::size_t(index)));
    }

    int childCount() const override { return static_cast<TStatusBar *>(widget())->PanelCount(); }
    QAccessibleInterface *child(int index) const override { return Panel(index); }
    int indexOfChild(const QAccessibleInterface *child) const override
    {
        const auto *panel = dynamic_cast<const TPanelAccessible *>(child);
        // Null, an interface of another class and a panel of another bar all give -1.
        return panel && panel->parent() == this ? panel->Index() : -1;
    }
    QAccessibleInterface *childAt(int x, int y) const override
    {
        for (int i = 0; i < childCount(); ++i)
            if (Panel(i)->rect().contains(x, y))
                return Panel(i);
        return nullptr;
    }

private:
    mutable std::vector<QAccessible::Id> m_panels;
};

} // namespace

QAccessibleInterface *TStatusBar::AccessibleFactory(const QString &className, QObject *object)
{
    // Null leaves any other object to Qt's remaining factories.
    if (className == QLatin1StringView(staticMetaObject.className()) && object && object->isWidgetType())
        return new TStatusBarAccessible(static_cast<TStatusBar *>(object));
    return nullptr;
}

TStatusBar::TStatusBar(QWidget *parent) : QStatusBar(parent)
{
    // The window is of fixed size, so there is nothing to grip.
    setSizeGripEnabled(false);
}

void TStatusBar::AddPanel(int width, Qt::Alignment alignment)
{
    // The panel that was last until now shrinks from the stretched width to its own, so the whole
    // bar is repainted.
    m_panels.push_back({width, alignment, QString()});
    update();
}

void TStatusBar::SetPanelText(int index, const QString &text)
{
    // An index out of range throws here, a negative one too, since it becomes a huge size_t.
    TPanel &panel = m_panels.at(std::size_t(index));
    if (panel.text == text)
        return;
    panel.text = text;
    update(PanelRect(index));
    // Screen readers hear of the change only while the window is on screen: the
    // clock, rewritten every second, says nothing to anyone while it is hidden.
    if (!QAccessible::isActive() || !isVisible() || window()->isMinimized())
        return;
    if (const auto *iface = dynamic_cast<TStatusBarAccessible *>(QAccessible::queryAccessibleInterface(this))) {
        QAccessibleEvent event(iface->Panel(index), QAccessible::NameChanged);
        QAccessible::updateAccessibility(&event);
    }
}

QRect TStatusBar::PanelRect(int index) const
{
    int left = 0;
    for (int i = 0; i < index; ++i)
        left += m_panels.at(std::size_t(i)).width;
    const bool last = index == PanelCount() - 1;
    // With widths 500 and 100 in a bar 702 wide, panel 1 starts at 500 and gets 202, not 100. In a
    // bar 400 wide it gets 0 rather than -100.
    const int width = last ? qMax(0, this->width() - left) : m_panels.at(std::size_t(index)).width;
    return QRect(left, 0, width, height());
}

QRect TStatusBar::TextRect(int index) const
{
    // The top pixel is left to the line drawn across the bar: a 500 by 20 panel at 0 gives a text
    // area at (4, 1) of 492 by 19.
    return PanelRect(index).adjusted(kTextMargin, 1, -kTextMargin, 0);
}

void TStatusBar::paintEvent(QPaintEvent *)
{
    // The panels are drawn here rather than as child widgets, so that they sit at
    // exact places whatever margins the style gives a status bar's own layout.
    QPainter painter(this);
    const QPalette &pal = palette();
    painter.fillRect(rect(), pal.window());
    painter.setPen(pal.color(QPalette::Mid));
    painter.drawLine(0, 0, width() - 1, 0);
    for (int i = 0; i < PanelCount(); ++i) {
        const QRect cell = PanelRect(i);
        if (i < PanelCount() - 1) {
            painter.setPen(pal.color(QPalette::Mid));
            // The groove is a dark line on the cell's last column and a light one on the next
            // cell's first: 499 and 500 for a panel 500 wide.
            painter.drawLine(cell.right(), 3, cell.right(), cell.bottom() - 2);
            painter.setPen(pal.color(QPalette::Light));
            painter.drawLine(cell.right() + 1, 3, cell.right() + 1, cell.bottom() - 2);
        }
        const QRect text = TextRect(i);
        painter.save();
        // Undone by restore(), as the next separator lies outside this clip and would not be
        // drawn.
        painter.setClipRect(text);
        painter.setPen(pal.color(QPalette::WindowText));
        painter.drawText(text, int(m_panels.at(std::size_t(i)).alignment | Qt::AlignVCenter) | Qt::TextSingleLine,
                         m_panels.at(std::size_t(i)).text);
        painter.restore();
    }
}
