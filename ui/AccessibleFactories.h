// SPDX-License-Identifier: GPL-3.0-or-later
// The program's own accessible interfaces for the pages and the detail window, in
// place of Qt's defaults: installed once for the process, after the application
// object and before the first window (TStartup does it; so do the tests that look).
#pragma once

namespace AccessibleFactories {

void Install();

} // namespace AccessibleFactories
