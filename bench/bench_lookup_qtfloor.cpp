// SPDX-License-Identifier: GPL-3.0-or-later
// The least a program linked with QtCore pays to start: the word taken as a
// QString and printed, nothing looked up. What tarvolin-lookup costs beyond the
// bare look-up is mostly this.
//   bench_lookup_qtfloor WORD
#include <QString>

#include <cstdio>

int main(int argc, char **argv)
{
    if (argc != 2)
        return 2;
    std::puts(QString::fromLocal8Bit(argv[1]).toUtf8().constData());
    return 0;
}
