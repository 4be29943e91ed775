#include "EntryGrid.h"

#include "AppFont.h"
#include "Dialogs.h"
#include "EntryGridAccessible.h"
#include "EntryGridModel.h"
#include "EntryList.h"
#include "Hints.h"
#include "PixelLines.h"
#include "StoredText.h"
#include "ThemeColours.h"

#include <QAccessible>
#include <QHeaderView>
#include <QKeyEvent>
#include <QPainter>
#include <QScopedValueRollback>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QTimer>
#include <QWheelEvent>

#include <algorithm>
#include <exception>

namespace {

const QString kGridHint = QStringLiteral("Dupla klikk: megtekintés.|Dupla klikk: aktuális tétel megtekintése.");

// The indicator column: a marker beside the current entry - an arrow while
// browsing, an I-beam while its description is being edited, a star for a new entry.
class TIndicatorHeader : public QHeaderView {
public:
    TIndicatorHeader(const TEntryList &list, QWidget *parent) : QHeaderView(Qt::Vertical, parent), m_list(list) {}

protected:
    void paintSection(QPainter *painter, const QRect &rect, int logicalIndex) const override
    {
        QHeaderView::paintSection(painter, rect, logicalIndex);
        const auto *rows = qobject_cast<const TEntryGridModel *>(model());
        if (!rows || logicalIndex != rows->CurrentRow())
            return;
        painter->save();
        // The style may leave the painter clipped to the (empty) label of the section.
        painter->setClipRect(rect);
        painter->setRenderHint(QPainter::Antialiasing, false);
        const QColor ink = palette().color(QPalette::WindowText);
        const QPoint c = rect.center();
        switch (m_list.State()) {
        case TDataSetState::dsEdit:
            painter->setPen(ink);
            painter->drawLine(c.x(), c.y() - 4, c.x(), c.y() + 4);
            painter->drawLine(c.x() - 2, c.y() - 5, c.x() - 1, c.y() - 5);
            painter->drawLine(c.x() + 1, c.y() - 5, c.x() + 2, c.y() - 5);
            painter->drawLine(c.x() - 2, c.y() + 5, c.x() - 1, c.y() + 5);
            painter->drawLine(c.x() + 1, c.y() + 5, c.x() + 2, c.y() + 5);
            break;
        case TDataSetState::dsInsert:
            painter->setPen(ink);
            painter->drawLine(c.x(), c.y() - 3, c.x(), c.y() + 3);
            painter->drawLine(c.x() - 3, c.y(), c.x() + 3, c.y());
            painter->drawLine(c.x() - 2, c.y() - 2, c.x() + 2, c.y() + 2);
            painter->drawLine(c.x() - 2, c.y() + 2, c.x() + 2, c.y() - 2);
            break;
        default:
            painter->setPen(Qt::NoPen);
            painter->setBrush(ink);
            painter->drawPolygon(QPolygon{{c.x() - 2, c.y() - 4}, {c.x() + 2, c.y()}, {c.x() - 2, c.y() + 4}});
            break;
        }
        painter->restore();
    }

private:
    const TEntryList &m_list;
};

// The current entry's cell is drawn selected while the grid has the focus, and no
// cell otherwise: the grid shows the list's position, not a selection of its own.
class TCurrentCellDelegate : public QStyledItemDelegate {
public:
    explicit TCurrentCellDelegate(QAbstractItemView *view) : QStyledItemDelegate(view), m_view(view) {}

protected:
    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override
    {
        QStyledItemDelegate::initStyleOption(option, index);
        // The rows' fixed blue, readable on a dark palette too.
        QPalette &colours = option->palette;
        colours.setColor(QPalette::Text, ThemeColours::OnPalette(colours.color(QPalette::Text), colours,
                                                                 colours.color(QPalette::Base)));
        option->state &= ~(QStyle::State_Selected | QStyle::State_HasFocus | QStyle::State_MouseOver);
        const auto *rows = qobject_cast<const TEntryGridModel *>(index.model());
        if (rows && m_view->hasFocus() && index.row() == rows->CurrentRow())
            option->state |= QStyle::State_Selected | QStyle::State_HasFocus;
    }

private:
    QAbstractItemView *m_view;
};

} // namespace

TEntryGrid::TEntryGrid(TEntryList &list, QWidget *parent)
    : QTableView(parent), m_list(list), m_rows(new TEntryGridModel(list, this))
{
    setObjectName(QStringLiteral("DBGrid1"));
    setFont(AppFont::Tahoma(15, true));
    setVerticalHeader(new TIndicatorHeader(list, this));
    setModel(m_rows);
    setItemDelegate(new TCurrentCellDelegate(this));
    setEditTriggers(NoEditTriggers);
    setSelectionMode(NoSelection);
    setSelectionBehavior(SelectRows); // keeps a press on the title from selecting the column
    setTabKeyNavigation(true);
    setAutoScroll(false);
    setCornerButtonEnabled(false);
    setWordWrap(false);
    setTextElideMode(Qt::ElideNone);
    setFocusPolicy(Qt::StrongFocus); // not WheelFocus: the wheel moves the list, not the focus
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);

    // A row is its text, three pixels and the line under it.
    const int rowHeight = QFontMetrics(font()).height() + 4;
    QHeaderView *indicator = verticalHeader();
    indicator->setSectionResizeMode(QHeaderView::Fixed);
    indicator->setMinimumSectionSize(1);
    indicator->setDefaultSectionSize(rowHeight);
    indicator->setFixedWidth(kIndicatorWidth);
    indicator->setSectionsClickable(false);
    indicator->setHighlightSections(false);

    QHeaderView *title = horizontalHeader();
    title->setFont(AppFont::Tahoma(11, true));
    title->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    title->setSectionResizeMode(QHeaderView::Interactive);
    title->setStretchLastSection(false);
    title->setSectionsClickable(true); // looks pressed when clicked; the order never changes
    title->setHighlightSections(false);
    title->setSortIndicatorShown(false);
    title->setFixedHeight(QFontMetrics(title->font()).height() + 6);
    title->viewport()->setAttribute(Qt::WA_Hover);
    setColumnWidth(0, kTermColumnWidth);

    indicator->viewport()->installEventFilter(this);
    title->viewport()->installEventFilter(this);

    // The thumb acts when it is dropped, never while it is dragged.
    QScrollBar *bar = verticalScrollBar();
    bar->setTracking(false);
    bar->installEventFilter(this);
    connect(bar, &QScrollBar::actionTriggered, this, &TEntryGrid::ScrollBarAction);
    connect(bar, &QScrollBar::valueChanged, this, &TEntryGrid::ScrollBarDropped);

    Hints::SetHint(this, kGridHint);
    QAccessible::installFactory(EntryGridAccessible::Factory); // once: it is not added twice

    m_list.AddObserver(this);
    Dialogs::Guarded(this, [this] { Sync(true); });
}

TEntryGrid::~TEntryGrid()
{
    m_list.RemoveObserver(this);
}

int TEntryGrid::VisibleRowCount() const
{
    return std::max(1, viewport()->height() / verticalHeader()->defaultSectionSize());
}

int TEntryGrid::EntryCount() const
{
    if (!m_list.Active())
        return 0;
    return std::max(m_list.RecordCount(), m_rows->Top() - 1 + m_rows->rowCount());
}

int TEntryGrid::CurrentEntry() const
{
    const int row = m_rows->CurrentRow();
    return row < 0 ? -1 : m_rows->Top() - 1 + row;
}

QString TEntryGrid::TermOf(int entry)
{
    const int row = entry - (m_rows->Top() - 1);
    if (row >= 0 && row < m_rows->rowCount())
        return m_rows->index(row, 0).data().toString();
    const std::optional<TGlossaryEntry> found = Read(entry);
    return found ? StoredText::Shown(found->KIF) : QString();
}

QString TEntryGrid::DescriptionOf(int entry)
{
    const std::optional<TGlossaryEntry> found = Read(entry);
    return found ? StoredText::Shown(found->LEIRAS) : QString();
}

std::optional<TGlossaryEntry> TEntryGrid::Read(int entry)
{
    try {
        return m_list.Entry(entry + 1);
    } catch (const std::exception &) {
        return std::nullopt; // a screen reader's question is no place for an error box
    }
}

void TEntryGrid::OpenEntry(int entry)
{
    // Queued: the detail window runs modally, and the screen reader that asked must get its answer first.
    QTimer::singleShot(0, this, [this, entry] {
        if (!m_list.Active() || entry < 0 || entry >= EntryCount())
            return;
        if (entry != CurrentEntry())
            Move([&] { m_list.SetRecNo(entry + 1); });
        Q_EMIT DblClick();
    });
}

void TEntryGrid::paintEvent(QPaintEvent *event)
{
    // At a fractional device pixel ratio the view's own one-pixel grid lines come out
    // one and two device pixels thick in turn: they are drawn here instead, whole.
    const bool fractional = PixelLines::Fractional(viewport()->devicePixelRatioF());
    const Qt::PenStyle wanted = fractional ? Qt::NoPen : Qt::SolidLine;
    if (gridStyle() != wanted)
        setGridStyle(wanted);
    QTableView::paintEvent(event);
    if (!fractional)
        return;
    QStyleOptionViewItem option;
    initViewItemOption(&option);
    const QColor colour = QColor::fromRgba(uint(style()->styleHint(QStyle::SH_Table_GridLineColor, &option, this)));
    QPainter painter(viewport());
    const int columns = model()->columnCount();
    int right = 0;
    for (int column = 0; column < columns; ++column) {
        right = columnViewportPosition(column) + columnWidth(column) - 1;
        PixelLines::Fill(&painter, QRect(right, 0, 1, viewport()->height()), colour);
    }
    for (int row = 0, rows = model()->rowCount(); row < rows; ++row) {
        const int bottom = rowViewportPosition(row) + rowHeight(row) - 1;
        if (bottom >= 0 && bottom < viewport()->height())
            PixelLines::Fill(&painter, QRect(0, bottom, right + 1, 1), colour);
    }
}

void TEntryGrid::ActiveChanged()
{
    // Another list, or none: its cells are new, and so is its current entry, even in the same row.
    m_announcedEntry = -1;
    if (QAccessible::isActive()) {
        QAccessibleTableModelChangeEvent reset(this, QAccessibleTableModelChangeEvent::ModelReset);
        QAccessible::updateAccessibility(&reset);
    }
    Sync(true);
}

void TEntryGrid::DataSetChanged()
{
    Sync(false);
}

void TEntryGrid::DataSetScrolled(int)
{
    Sync(false);
}

void TEntryGrid::EditingChanged()
{
    verticalHeader()->viewport()->update();
}

void TEntryGrid::RecordChanged(TEntryField field)
{
    if (field != TEntryField::LEIRAS)
        Sync(false);
}

void TEntryGrid::Sync(bool fromTop)
{
    const QScopedValueRollback syncing(m_syncing, true);
    // Showing or hiding a scroll bar can change how many rows fit; then once more.
    for (int pass = 0; pass < 3; ++pass) {
        m_resyncPending = false;
        m_capacity = VisibleRowCount();
        if (!m_list.Active()) {
            m_rows->Clear();
        } else {
            const bool hasCurrent = m_list.Current().has_value();
            // RecNo reads -1 for a new entry, which is then the only row.
            const int current = std::max(1, m_list.RecNo());
            int top = fromTop ? 1 : m_rows->Top();
            // The window moves only as far as it must to show the current entry.
            if (current < top)
                top = current;
            else if (current > top + m_capacity - 1)
                top = current - m_capacity + 1;
            QStringList terms = m_rows->Read(top, m_capacity);
            if (terms.size() < m_capacity && top > 1) {
                // At the end of the list the window fills up from above.
                top = std::max(1, top - (m_capacity - int(terms.size())));
                terms = m_rows->Read(top, m_capacity);
            }
            m_rows->Show(top, terms, hasCurrent ? current - top : -1);
        }
        UpdateScrollBar();
        if (!m_resyncPending)
            break;
        fromTop = false;
    }
    viewport()->update();
    verticalHeader()->viewport()->update();
    AnnounceCurrent();
}

void TEntryGrid::AnnounceCurrent()
{
    const int entry = CurrentEntry();
    if (entry == m_announcedEntry)
        return;
    m_announcedEntry = entry;
    if (hasFocus())
        SendCurrentFocus();
}

void TEntryGrid::SendCurrentFocus()
{
    const int entry = CurrentEntry();
    if (entry < 0 || !QAccessible::isActive())
        return;
    for (const QAccessible::Event type : {QAccessible::Focus, QAccessible::ActiveDescendantChanged}) {
        QAccessibleEvent event(this, type);
        event.setChild(EntryGridAccessible::ChildOfEntry(entry));
        QAccessible::updateAccessibility(&event);
    }
}

void TEntryGrid::focusInEvent(QFocusEvent *event)
{
    QTableView::focusInEvent(event);
    // The grid's own focus event is sent once this handler has returned; the
    // current cell's must come after it, or a screen reader would stop at the table.
    QMetaObject::invokeMethod(
        this,
        [this] {
            if (hasFocus())
                SendCurrentFocus();
        },
        Qt::QueuedConnection);
}

void TEntryGrid::UpdateScrollBar()
{
    const bool shown = m_list.Active() && m_list.RecordCount() > 1;
    const Qt::ScrollBarPolicy policy = shown ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff;
    const QScopedValueRollback syncing(m_syncing, true);
    if (verticalScrollBarPolicy() != policy)
        setVerticalScrollBarPolicy(policy);
    if (!shown)
        return;
    QScrollBar *bar = verticalScrollBar();
    bar->setRange(1, m_list.RecordCount());
    bar->setPageStep(VisibleRowCount());
    bar->setSingleStep(1);
    bar->setValue(std::max(1, m_list.RecNo()));
}

void TEntryGrid::updateGeometries()
{
    // The table view sizes the vertical bar for its own rows; it stands for the list here.
    const QScopedValueRollback syncing(m_syncing, true);
    QTableView::updateGeometries();
    UpdateScrollBar();
}

void TEntryGrid::resizeEvent(QResizeEvent *event)
{
    QTableView::resizeEvent(event);
    if (VisibleRowCount() == m_capacity)
        return;
    if (m_syncing)
        m_resyncPending = true;
    else
        Dialogs::Guarded(this, [this] { Sync(false); });
}

void TEntryGrid::scrollContentsBy(int dx, int)
{
    // The rows never scroll: the window is refilled instead. Only a widened column scrolls sideways.
    QTableView::scrollContentsBy(dx, 0);
}

QModelIndex TEntryGrid::moveCursor(CursorAction, Qt::KeyboardModifiers)
{
    // Keys move the list, not the view's own cursor.
    return currentIndex();
}

template <typename F> void TEntryGrid::Move(F &&move)
{
    // No view moves a closed list.
    if (m_list.Active())
        Dialogs::Guarded(this, std::forward<F>(move));
}

void TEntryGrid::keyPressEvent(QKeyEvent *event)
{
    const bool ctrl = event->modifiers() & Qt::ControlModifier;
    const int row = std::max(0, m_rows->CurrentRow());
    const int page = VisibleRowCount();
    // With Ctrl, Up and Page Up go to the first visible row, Down and Page Down to the last.
    const int toTop = -row;
    const int toBottom = page - row - 1;
    switch (event->key()) {
    case Qt::Key_Up:
        Move([&] { m_list.MoveBy(ctrl ? toTop : -1); });
        break;
    case Qt::Key_Down:
        Move([&] { m_list.MoveBy(ctrl ? toBottom : 1); });
        break;
    case Qt::Key_PageUp:
        Move([&] { m_list.MoveBy(ctrl ? toTop : -page); });
        break;
    case Qt::Key_PageDown:
        Move([&] { m_list.MoveBy(ctrl ? toBottom : page); });
        break;
    case Qt::Key_Home:
        Move([&] { m_list.First(); });
        break;
    case Qt::Key_End:
        Move([&] { m_list.Last(); });
        break;
    case Qt::Key_Tab:
        if (ctrl) {
            event->ignore();
            return;
        }
        // One column: Tab goes to the next row and, at the last, adds none.
        Move([&] { m_list.MoveBy(event->modifiers() & Qt::ShiftModifier ? -1 : 1); });
        break;
    case Qt::Key_Backtab:
        if (ctrl) {
            event->ignore();
            return;
        }
        Move([&] { m_list.MoveBy(-1); });
        break;
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Insert:
    case Qt::Key_Delete:
    case Qt::Key_F2:
        break; // read-only, one column: nothing to edit, add, delete or move sideways to
    default:
        event->ignore();
        return;
    }
    event->accept();
}

bool TEntryGrid::AcquireFocus(const QEvent *event)
{
    // A real click has already offered the focus; if the control that held it
    // kept it (its input could not be handed over), the click does nothing.
    if (hasFocus() || !isActiveWindow())
        return true;
    if (event && event->spontaneous())
        return false;
    setFocus(Qt::MouseFocusReason);
    return hasFocus();
}

void TEntryGrid::ClickRow(int row)
{
    const int current = m_rows->CurrentRow();
    if (row < 0 || current < 0 || row == current)
        return;
    Move([&] { m_list.MoveBy(row - current); });
}

void TEntryGrid::mousePressEvent(QMouseEvent *event)
{
    event->accept();
    if (!AcquireFocus(event))
        return;
    if (event->button() == Qt::LeftButton || event->button() == Qt::RightButton)
        ClickRow(rowAt(event->position().toPoint().y()));
}

void TEntryGrid::mouseMoveEvent(QMouseEvent *event)
{
    event->accept();
}

void TEntryGrid::mouseReleaseEvent(QMouseEvent *event)
{
    event->accept();
}

void TEntryGrid::mouseDoubleClickEvent(QMouseEvent *event)
{
    event->accept();
    // The first click of the two has already made the row current.
    if (event->button() == Qt::LeftButton && AcquireFocus(event))
        Q_EMIT DblClick();
}

void TEntryGrid::wheelEvent(QWheelEvent *event)
{
    event->accept();
    m_wheelDelta += event->angleDelta().y();
    const int notches = m_wheelDelta / QWheelEvent::DefaultDeltasPerStep;
    m_wheelDelta -= notches * QWheelEvent::DefaultDeltasPerStep;
    // One entry per notch, each its own move, as the wheel turns.
    Move([&] {
        for (int i = 0; i < std::abs(notches); ++i)
            m_list.MoveBy(notches > 0 ? -1 : 1);
    });
}

void TEntryGrid::ScrollBarAction(int action)
{
    QScrollBar *bar = verticalScrollBar();
    if (action == QAbstractSlider::SliderNoAction || action == QAbstractSlider::SliderMove)
        return;
    // The list decides where the bar goes: undo the bar's own step first.
    bar->setSliderPosition(bar->value());
    const int current = m_rows->CurrentRow();
    switch (action) {
    case QAbstractSlider::SliderSingleStepSub:
        Move([&] { m_list.MoveBy(-current - 1); }); // the entry above the first visible row
        break;
    case QAbstractSlider::SliderSingleStepAdd:
        Move([&] { m_list.MoveBy(m_rows->rowCount() - current); }); // the entry below the last one
        break;
    case QAbstractSlider::SliderPageStepSub:
        Move([&] { m_list.MoveBy(-VisibleRowCount()); });
        break;
    case QAbstractSlider::SliderPageStepAdd:
        Move([&] { m_list.MoveBy(VisibleRowCount()); });
        break;
    case QAbstractSlider::SliderToMinimum:
        Move([&] { m_list.First(); });
        break;
    case QAbstractSlider::SliderToMaximum:
        Move([&] { m_list.Last(); });
        break;
    default:
        break;
    }
}

void TEntryGrid::ScrollBarDropped(int position)
{
    // Only the user's drop of the thumb gets here; the grid's own updates are muted.
    if (m_syncing || position == m_list.RecNo())
        return;
    Move([&] {
        if (position <= 1)
            m_list.First();
        else if (position >= m_list.RecordCount())
            m_list.Last();
        else
            m_list.SetRecNo(position);
    });
    UpdateScrollBar(); // a refused move puts the thumb back
}

bool TEntryGrid::eventFilter(QObject *watched, QEvent *event)
{
    const auto button = [event] { return static_cast<const QMouseEvent *>(event)->button(); };
    if (watched == verticalHeader()->viewport()) {
        // The indicator column is part of the rows: a click there is a click on its row.
        switch (event->type()) {
        case QEvent::MouseButtonPress:
            if (AcquireFocus(event) && (button() == Qt::LeftButton || button() == Qt::RightButton)) {
                const QPoint at = static_cast<const QMouseEvent *>(event)->position().toPoint();
                ClickRow(verticalHeader()->logicalIndexAt(at));
            }
            return true;
        case QEvent::MouseButtonDblClick:
            if (button() == Qt::LeftButton && AcquireFocus(event))
                Q_EMIT DblClick();
            return true;
        case QEvent::MouseButtonRelease:
        case QEvent::MouseMove:
            return true;
        default:
            break;
        }
    } else if (watched == horizontalHeader()->viewport()) {
        // A press on the title only looks pressed or drags the column's edge; a
        // double-click opens the current entry like anywhere else on the grid.
        if (event->type() == QEvent::MouseButtonDblClick) {
            if (button() == Qt::LeftButton && AcquireFocus(event))
                Q_EMIT DblClick();
            return true;
        }
        if (event->type() == QEvent::MouseButtonPress && !AcquireFocus(event))
            return true;
    } else if (watched == verticalScrollBar()) {
        if (event->type() == QEvent::Wheel) {
            wheelEvent(static_cast<QWheelEvent *>(event));
            return true;
        }
        if (event->type() == QEvent::MouseButtonPress && !AcquireFocus(event))
            return true;
    }
    return QTableView::eventFilter(watched, event);
}
