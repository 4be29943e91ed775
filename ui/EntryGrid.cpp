#include "EntryGrid.h"

#include "AppFont.h"
#include "Dialogs.h"
#include "EntryGridAccessible.h"
#include "EntryGridIndicator.h"
#include "EntryGridModel.h"
#include "EntryList.h"
#include "Hints.h"
#include "PixelLines.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QScopedValueRollback>
#include <QScrollBar>
#include <QTimer>
#include <QWheelEvent>

#include <algorithm>

namespace {

const QString kGridHint = QStringLiteral("Dupla klikk: megtekintés.|Dupla klikk: aktuális tétel megtekintése.");

} // namespace

TEntryGrid::TEntryGrid(TEntryList &list, QWidget *parent)
    : QTableView(parent), m_list(list), m_rows(new TEntryGridModel(list, this)), m_announcer(*this)
{
    setObjectName(QStringLiteral("DBGrid1"));
    setFont(AppFont::Tahoma(15, true));
    auto *markers = new TEntryGridIndicator(list, this);
    setVerticalHeader(markers);
    setModel(m_rows);
    setItemDelegate(new TEntryGridDelegate(this));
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
    markers->setDefaultSectionSize(QFontMetrics(font()).height() + 4);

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

    // The indicator column is part of the rows: a press there is a press on its row.
    connect(markers, &TEntryGridIndicator::RowPressed, this, [this](int row, QMouseEvent *event) {
        if (AcquireFocus(event) && (event->button() == Qt::LeftButton || event->button() == Qt::RightButton))
            ClickRow(row);
    });
    connect(markers, &TEntryGridIndicator::DoubleClicked, this, [this](QMouseEvent *event) {
        if (event->button() == Qt::LeftButton && AcquireFocus(event))
            Q_EMIT DblClick();
    });
    title->viewport()->installEventFilter(this);

    // The thumb acts when it is dropped, never while it is dragged.
    QScrollBar *bar = verticalScrollBar();
    bar->setTracking(false);
    bar->installEventFilter(this);
    connect(bar, &QScrollBar::actionTriggered, this, &TEntryGrid::ScrollBarAction);
    connect(bar, &QScrollBar::valueChanged, this, &TEntryGrid::ScrollBarDropped);

    Hints::SetHint(this, kGridHint);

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

void TEntryGrid::OpenEntry(int entry)
{
    // Queued: the detail window runs modally, and the screen reader that asked must get its answer first.
    QTimer::singleShot(0, this, [this, entry] {
        if (!m_list.Active() || entry < 0 || entry >= EntryGridAccessible::EntryCount(*this))
            return;
        if (entry != EntryGridAccessible::CurrentEntry(*this))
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
    if (fractional)
        PixelLines::TableLines(*this);
}

void TEntryGrid::ActiveChanged()
{
    m_announcer.ListReplaced();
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
    m_announcer.RowsShown();
}

void TEntryGrid::focusInEvent(QFocusEvent *event)
{
    QTableView::focusInEvent(event);
    m_announcer.FocusTaken();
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
    if (watched == horizontalHeader()->viewport()) {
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
