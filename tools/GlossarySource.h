// Reads the glossary's source text: one block per entry, in id order,
//
//     = Term
//     Description on one line.
//
// separated by blank lines; "#" starts a comment line between blocks. The source
// is proper Hungarian UTF-8 with every invisible character spelled out
// (\t tab, \~ no-break space, \\ backslash). The database stores the text the way
// the glossary always has: Central European Windows bytes taken as code points,
// so ő ű Ő Ű become õ û Õ Û and „ ” ’ become U+0084 U+0094 U+0092.
#pragma once

#include <QList>
#include <QString>

#include <stdexcept>

struct TSourceEntry {
    QString term;
    QString description;
    int line = 0; // where the term stands in the source
};

class TSourceError : public std::runtime_error {
public:
    TSourceError(int line, const QString &message);
    int line() const { return m_line; }

private:
    int m_line;
};

// Throws TSourceError naming the first malformed line.
QList<TSourceEntry> ParseGlossarySource(const QByteArray &utf8);

// The stored form of one line of source text; throws TSourceError for a
// character the stored form cannot hold or an unknown escape.
QString EncodeSourceText(QStringView text, int line);
