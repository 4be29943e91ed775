// A status bar of fixed-width text panels, the last one reaching to the right
// edge, as the main window shows its hint and its clock.
#pragma once

#include <QStatusBar>
#include <QString>

#include <vector>

class QAccessibleInterface;

class TStatusBar : public QStatusBar {
    Q_OBJECT

public:
    explicit TStatusBar(QWidget *parent = nullptr);

    // For QAccessible::installFactory: the bar whose painted panels are texts of their own.
    static QAccessibleInterface *AccessibleFactory(const QString &className, QObject *object);

    void AddPanel(int width, Qt::Alignment alignment);
    int PanelCount() const { return int(m_panels.size()); }
    QString PanelText(int index) const { return m_panels.at(std::size_t(index)).text; }
    void SetPanelText(int index, const QString &text);
    QRect PanelRect(int index) const;
    // Where a panel's text is drawn; a longer text is cut off at its edges.
    QRect TextRect(int index) const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    struct TPanel {
        int width;
        Qt::Alignment alignment;
        QString text;
    };

    std::vector<TPanel> m_panels;
};
