// SPDX-License-Identifier: GPL-3.0-or-later
#include "SpaceWrap.h"

#include <QPlainTextEdit>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>

namespace {

// Where a line may end: after a space or a tab.
bool IsBlank(QChar c)
{
    return c == u' ' || c == u'\t';
}

} // namespace

TSpaceWrapLayout::TSpaceWrapLayout(QTextDocument *document) : QPlainTextDocumentLayout(document)
{
    // A new width clears every block's lines and then announces the update. Connected
    // before any view is, this lays the blocks out again before a view reads them.
    connect(this, &QAbstractTextDocumentLayout::update, this, [this] { Rewrap(); });
}

void TSpaceWrapLayout::Install(QPlainTextEdit &box)
{
    auto *document = new QTextDocument(&box);
    document->setDocumentLayout(new TSpaceWrapLayout(document));
    box.setDocument(document);
}

void TSpaceWrapLayout::documentChanged(int from, int charsRemoved, int charsAdded)
{
    QPlainTextDocumentLayout::documentChanged(from, charsRemoved, charsAdded);
    // Qt repaints only the changed block when its own layout kept the height.
    if (Rewrap())
        requestUpdate();
}

bool TSpaceWrapLayout::Rewrap()
{
    const int lines = document()->lineCount();
    for (QTextBlock block = document()->firstBlock(); block.isValid(); block = block.next())
        Rewrap(block);
    if (document()->lineCount() == lines)
        return false;
    Q_EMIT documentSizeChanged(documentSize());
    return true;
}

void TSpaceWrapLayout::Rewrap(QTextBlock block)
{
    // Laid out by Qt first, for the width it gives a line; then again, each line
    // ending where Qt's does unless that is inside a word that fits a line.
    ensureBlockLayout(block);
    QTextLayout *layout = block.layout();
    if (layout->lineCount() == 0)
        return;
    const qreal width = layout->lineAt(0).width();
    const qreal margin = document()->documentMargin();
    const QString text = block.text();
    layout->beginLayout();
    qreal height = 0;
    for (QTextLine line = layout->createLine(); line.isValid(); line = layout->createLine()) {
        line.setLeadingIncluded(true);
        line.setLineWidth(width);
        const int start = line.textStart();
        const int end = start + line.textLength();
        if (end < text.size() && !IsBlank(text.at(end - 1))) {
            // Ended inside a word: back to the last blank of the line, if the line has one.
            int blank = end - 1;
            while (blank > start && !IsBlank(text.at(blank - 1)))
                --blank;
            // Qt counts a line's length in glyphs, and a ligature ("fi", "fl") is one glyph.
            const int wanted = blank - start;
            for (int glyphs = wanted; glyphs > 0; --glyphs) {
                line.setNumColumns(glyphs, width);
                if (line.textLength() <= wanted)
                    break;
            }
        }
        line.setPosition(QPointF(margin, height));
        height += line.height();
    }
    layout->endLayout();
    block.setLineCount(block.isVisible() ? layout->lineCount() : 0);
}
