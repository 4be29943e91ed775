// SPDX-License-Identifier: GPL-3.0-or-later
// Lines of a plain text box broken at spaces only, as the glossary's descriptions
// were written to be read: never after the slash of "Mbit/s" or the hyphen of
// "RJ45-csatlakozó", where Qt's line breaking (Unicode's) would break them. A
// word longer than a line is still broken inside, where Qt would break it.
#pragma once

#include <QPlainTextDocumentLayout>

class QPlainTextEdit;

class TSpaceWrapLayout : public QPlainTextDocumentLayout {
    Q_OBJECT

public:
    explicit TSpaceWrapLayout(QTextDocument *document);

    // Gives `box` a document of its own laid out so; before anything is put into it.
    static void Install(QPlainTextEdit &box);

protected:
    void documentChanged(int from, int charsRemoved, int charsAdded) override;

private:
    // Every block again; true when the number of lines changed.
    bool Rewrap();
    void Rewrap(QTextBlock block);
};
