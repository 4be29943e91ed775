// SPDX-License-Identifier: GPL-3.0-or-later
// The context menu of the program's text boxes, the browse page's description box
// and the detail window's.
#pragma once

#include <functional>

class QPlainTextEdit;
class QPoint;

namespace EditMenu {

// The text box's context menu in the program's language: Undo, Cut, Copy, Paste,
// Delete, Select All. Each command that changes the text first calls `beginEdit`
// and is dropped when it returns false; with `editable` false they are disabled.
void Exec(QPlainTextEdit &box, const QPoint &globalPos, bool editable, const std::function<bool()> &beginEdit);

} // namespace EditMenu
