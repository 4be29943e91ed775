// SPDX-License-Identifier: GPL-3.0-or-later
// The database file included whole by the assembler, into the read-only data. The
// compiler marks this object's stack non-executable, as it does for every other.
#include "GlossaryImage.h"

__asm__(".section .rodata\n"
        ".balign 16\n"
        ".global tarvolin_glossary_image\n"
        ".type tarvolin_glossary_image, @object\n"
        "tarvolin_glossary_image:\n"
        ".incbin \"" TARVOLIN_GLOSSARY_DB "\"\n"
        ".global tarvolin_glossary_image_end\n"
        "tarvolin_glossary_image_end:\n"
        ".size tarvolin_glossary_image, tarvolin_glossary_image_end - tarvolin_glossary_image\n"
        ".previous\n");
