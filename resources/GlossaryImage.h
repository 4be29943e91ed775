// SPDX-License-Identifier: GPL-3.0-or-later
// The built glossary database, byte for byte, carried without Qt's resources for
// the terminal command; the window reads the same file as ":/Resource_1".
#pragma once

#include <cstddef>

extern "C" const unsigned char tarvolin_glossary_image[];
extern "C" const unsigned char tarvolin_glossary_image_end[];

inline std::size_t GlossaryImageSize()
{
    return std::size_t(tarvolin_glossary_image_end - tarvolin_glossary_image);
}
