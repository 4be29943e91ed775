#include "StatusBar.h"

#include <QPainter>

namespace {
// Room between a panel's edge and its text.
constexpr int kTextMargin = 4;
} // namespace

TStatusBar::TStatusBar(QWidget *parent) : QStatusBar(parent)
{
    // The window is of fixed size, so there is nothing to grip.
    setSizeGripEnabled(false);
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
        const QRect text = cell.adjusted(kTextMargin, 1, -kTextMargin, 0);
        painter.save();
        painter.setClipRect(text);
        painter.setPen(pal.color(QPalette::WindowText));
        painter.drawText(text, int(m_panels.at(std::size_t(i)).alignment | Qt::AlignVCenter) | Qt::TextSingleLine,
                         m_panels.at(std::size_t(i)).text);
        painter.restore();
    }
}
