// SPDX-License-Identifier: GPL-3.0-or-later
#include "EditMenu.h"

#include <QMenu>
#include <QPlainTextEdit>

namespace EditMenu {

// The commands capture the parameters by reference, which holds because the menu lives and runs
// entirely within this call. Their enabled states are worked out once, before it opens.
void Exec(QPlainTextEdit &box, const QPoint &globalPos, bool editable, const std::function<bool()> &beginEdit)
{
    const bool selection = box.textCursor().hasSelection();
    QMenu menu(&box);
    menu.setObjectName(QStringLiteral("EditMenu"));
    QAction *undoAction = menu.addAction(QStringLiteral("&Visszavonás"), &box, [&] {
        // Asked when the command is chosen, so opening the menu and closing it again begins no
        // edit.
        if (beginEdit())
            box.undo();
    });
    undoAction->setEnabled(editable && box.document()->isUndoAvailable());
    menu.addSeparator();
    QAction *cutAction = menu.addAction(QStringLiteral("&Kivágás"), &box, [&] {
        if (beginEdit())
            box.cut();
    });
    cutAction->setEnabled(editable && selection);
    QAction *copyAction = menu.addAction(QStringLiteral("&Másolás"), &box, [&] { box.copy(); });
    // Copying leaves the text alone, so it needs only a selection, whatever `editable` says.
    copyAction->setEnabled(selection);
    QAction *pasteAction = menu.addAction(QStringLiteral("&Beillesztés"), &box, [&] {
        if (beginEdit())
            box.paste();
    });
    pasteAction->setEnabled(editable && box.canPaste());
    QAction *deleteAction = menu.addAction(QStringLiteral("&Törlés"), &box, [&] {
        // `textCursor()` returns a copy, but removing through it still changes the box's document;
        // unlike Cut, the clipboard keeps its contents.
        if (beginEdit())
            box.textCursor().removeSelectedText();
    });
    deleteAction->setEnabled(editable && selection);
    menu.addSeparator();
    QAction *selectAllAction = menu.addAction(QStringLiteral("&Az összes kijelölése"), &box, [&] { box.selectAll(); });
    selectAllAction->setEnabled(!box.document()->isEmpty());
    menu.exec(globalPos);
}

} // namespace EditMenu
