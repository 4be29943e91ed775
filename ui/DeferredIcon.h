// SPDX-License-Identifier: GPL-3.0-or-later
// An icon whose pictures are made when it is first drawn or asked for a pixmap,
// not when it is set: a window can carry pictures it may never show without its
// start-up reading them. Reading the first picture of a run is costly, as Qt then
// looks through its image plugins.
#pragma once

#include <QIcon>

#include <functional>

// `make` runs at most once, for the icon and all its copies together.
QIcon DeferredIcon(std::function<QIcon()> make);
