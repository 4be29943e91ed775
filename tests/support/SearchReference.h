// What a search must find, written again from the rules rather than taken from
// the engine: the engine's LIKE folds the case of A to Z only, and the glossary
// keeps ő ű Ő Ű „ ” ’ – as Central European Windows bytes taken as code points.
#pragma once

#include <QString>

#include <utility>

inline QString AsciiLower(QString text)
{
    for (QChar &c : text)
        if (c >= u'A' && c <= u'Z')
            c = QChar(c.unicode() + (u'a' - u'A'));
    return text;
}

// The text with what a user types for those characters in their stored codes.
inline QString InStoredCodes(QString text)
{
    static const std::pair<char16_t, char16_t> codes[] = {
        {u'ő', 0xF5}, {u'Ő', 0xD5}, {u'ű', 0xFB}, {u'Ű', 0xDB}, {u'„', 0x84}, {u'”', 0x94}, {u'’', 0x92}, {u'–', 0x96},
    };
    for (QChar &c : text)
        for (const auto &[typed, stored] : codes)
            if (c == QChar(typed))
                c = QChar(stored);
    return text;
}
