/*
 * Turns the glossary's UTF-8 source into entries whose texts hold the database's stored character
 * codes. ParseGlossarySource walks the lines through a three-state cycle of term, description and
 * blank line, passing each text through EncodeSourceText, which resolves escapes and maps the
 * other characters one by one. The first problem throws TSourceError with its line number, so a
 * caller gets either the whole list or nothing.
 */
#include "GlossarySource.h"

#include "StoredCodes.h"
#include "StoredText.h"

#include <QStringDecoder>

namespace {

// Letters and signs whose Windows-1250 byte equals their Latin-1 code point:
// they are stored as they are.
const QString kSameInBothPages = QStringLiteral("áéíóöúüÁÉÍÓÖÚÜ°×§©®«»±µ·äÄßç");

// Returns 0 for a character that may not be stored, which the caller turns into an error. A code
// the table leaves unchanged passes only if it is printable ASCII or listed above, so a raw tab
// (U+0009) is refused.
char32_t StoredForm(char32_t c)
{
    // Must precede the cast to char16_t, which would cut U+10041 down to U+0041, an accepted "A".
    if (c > 0xFFFF)
        return 0;
    const char16_t code = StoredCodes::Code(char16_t(c));
    if (code != c)
        return code;
    if (c >= 0x20 && c < 0x7F)
        return c;
    if (kSameInBothPages.contains(QChar(code)))
        return c;
    return 0;
}

QString Hex(char32_t c)
{
    return QStringLiteral("U+") + QString::number(uint(c), 16).toUpper().rightJustified(4, QLatin1Char('0'));
}

} // namespace

TSourceError::TSourceError(int line, const QString &message)
    : std::runtime_error(QStringLiteral("%1: %2").arg(line).arg(message).toStdString()), m_line(line)
{
}

QString EncodeSourceText(QStringView text, int line)
{
    QString out;
    out.reserve(text.size());
    // Whole code points, so a surrogate pair is refused as one character and named by its full
    // number.
    const QList<uint> codePoints = text.toUcs4();
    for (qsizetype i = 0; i < codePoints.size(); ++i) {
        const auto c = char32_t(codePoints[i]);
        if (c == U'\\') {
            // A backslash ending the text gives 0 here and so falls through to the unknown escape
            // error.
            const char32_t next = i + 1 < codePoints.size() ? char32_t(codePoints[i + 1]) : 0;
            if (next == U't')
                out += QChar(u'\t');
            else if (next == U'~')
                out += QChar(char16_t(0xA0));
            else if (next == U'\\')
                out += QChar(u'\\');
            else
                throw TSourceError(line, QStringLiteral("unknown escape; write \\t, \\~ or \\\\"));
            ++i;
            continue;
        }
        const char32_t stored = StoredForm(c);
        if (stored == 0)
            throw TSourceError(line, QStringLiteral("character %1 is not allowed; spell invisible characters as "
                                                    "\\t (tab) or \\~ (no-break space)")
                                         .arg(Hex(c)));
        out += QChar(char16_t(stored));
    }
    return out;
}

QList<TSourceEntry> ParseGlossarySource(const QByteArray &utf8)
{
    // Stateless, so a sequence cut off at the end of the file counts as an error instead of being
    // held for a further call.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = decoder(utf8);
    if (decoder.hasError())
        throw TSourceError(0, QStringLiteral("the file is not valid UTF-8"));

    QList<TSourceEntry> entries;
    // These are views into `text`, which must outlive them.
    const QList<QStringView> lines = QStringView(text).split(u'\n');
    enum class Expect { Term, Description, Blank } expect = Expect::Term;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const int lineNo = int(i) + 1;
        const QStringView line = lines[i];
        if (line.endsWith(u'\r'))
            throw TSourceError(lineNo, QStringLiteral("carriage return; the source uses line feeds only"));
        switch (expect) {
        case Expect::Term:
            if (line.isEmpty() || line.startsWith(u'#'))
                break;
            if (!line.startsWith(u"= "))
                throw TSourceError(lineNo, QStringLiteral("expected \"= Term\" to start an entry"));
            // Checked before escapes are resolved, so a term may still end in a deliberate \~ or
            // \t.
            if (line.size() == 2 || line.mid(2).trimmed() != line.mid(2))
                throw TSourceError(lineNo, QStringLiteral("the term is empty or has blanks at an end"));
            entries.append({EncodeSourceText(line.mid(2), lineNo), QString(), lineNo});
            expect = Expect::Description;
            break;
        case Expect::Description:
            if (line.trimmed().isEmpty())
                throw TSourceError(lineNo,
                                   QStringLiteral("the description of \"%1\" is missing").arg(entries.last().term));
            if (line.trimmed() != line)
                throw TSourceError(
                    lineNo, QStringLiteral("the description of \"%1\" has blanks at an end").arg(entries.last().term));
            entries.last().description = EncodeSourceText(line, lineNo);
            expect = Expect::Blank;
            break;
        case Expect::Blank:
            // Only the first line after a description must be empty; the Term state skips further
            // ones.
            if (!line.isEmpty())
                throw TSourceError(lineNo, QStringLiteral("the description of \"%1\" must be one line, followed by "
                                                          "a blank line")
                                               .arg(entries.last().term));
            expect = Expect::Term;
            break;
        }
    }
    // Reached when the file ends right on a term line without a line feed. Ending after a
    // description is fine, with or without one.
    if (expect == Expect::Description)
        throw TSourceError(int(lines.size()),
                           QStringLiteral("the description of \"%1\" is missing").arg(entries.last().term));
    return entries;
}
