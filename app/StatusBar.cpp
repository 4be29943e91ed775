#include "StatusBar.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QPainter>

namespace {
// Room between a panel's edge and its text.
constexpr int kTextMargin = 4;

// The panels are painted, not child widgets: a screen reader reads their
// texts, as they are at that moment, as the status bar's description.
class TStatusBarAccessible : public QAccessibleWidget {
public:
    explicit TStatusBarAccessible(QWidget *bar) : QAccessibleWidget(bar, QAccessible::StatusBar) {}

    QString text(QAccessible::Text t) const override
    {
        if (t != QAccessible::Description)
            return QAccessibleWidget::text(t);
        const auto *bar = static_cast<const TStatusBar *>(widget());
        QStringList texts;
        for (int i = 0; i < bar->PanelCount(); ++i)
            if (!bar->PanelText(i).isEmpty())
                texts << bar->PanelText(i);
        return texts.join(QStringLiteral("; "));
    }
};

QAccessibleInterface *StatusBarAccessibleFactory(const QString &className, QObject *object)
{
    if (className == QLatin1StringView(TStatusBar::staticMetaObject.className()) && object && object->isWidgetType())
        return new TStatusBarAccessible(static_cast<QWidget *>(object));
    return nullptr;
}

} // namespace

TStatusBar::TStatusBar(QWidget *parent) : QStatusBar(parent)
{
    // The window is of fixed size, so there is nothing to grip.
    setSizeGripEnabled(false);
    QAccessible::installFactory(StatusBarAccessibleFactory); // once: it is not added twice
}

void TStatusBar::AddPanel(int width, Qt::Alignment alignment)
{
    m_panels.push_back({width, alignment, QString()});
    update();
}

void TStatusBar::SetPanelText(int index, const QString &text)
{
    TPanel &panel = m_panels.at(std::size_t(index));
    if (panel.text == text)
        return;
    panel.text = text;
    update(PanelRect(index));
}

QRect TStatusBar::PanelRect(int index) const
{
    int left = 0;
    for (int i = 0; i < index; ++i)
        left += m_panels.at(std::size_t(i)).width;
    const bool last = index == PanelCount() - 1;
    const int width = last ? qMax(0, this->width() - left) : m_panels.at(std::size_t(index)).width;
    return QRect(left, 0, width, height());
}

QRect TStatusBar::TextRect(int index) const
{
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
            painter.drawLine(cell.right(), 3, cell.right(), cell.bottom() - 2);
            painter.setPen(pal.color(QPalette::Light));
            painter.drawLine(cell.right() + 1, 3, cell.right() + 1, cell.bottom() - 2);
        }
        const QRect text = TextRect(i);
        painter.save();
        painter.setClipRect(text);
        painter.setPen(pal.color(QPalette::WindowText));
        painter.drawText(text, int(m_panels.at(std::size_t(i)).alignment | Qt::AlignVCenter) | Qt::TextSingleLine,
                         m_panels.at(std::size_t(i)).text);
        painter.restore();
    }
}
