// SPDX-License-Identifier: GPL-3.0-or-later
// The stored codes (StoredCodes.h) for QString: the views, the search tab and the
// builder work with it.
#pragma once

#include "StoredCodes.h"

#include <QString>

namespace StoredText {

inline QString Of(QString text)
{
    for (QChar &c : text)
        c = QChar(StoredCodes::Code(c.unicode()));
    return text;
}

inline QString Shown(QString text)
{
    for (QChar &c : text)
        c = QChar(StoredCodes::Letter(c.unicode()));
    return text;
}

} // namespace StoredText
