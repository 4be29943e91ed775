// SPDX-License-Identifier: GPL-3.0-or-later
#include "AccessibleFactories.h"

#include "AboutPage.h"
#include "AccessibleRoles.h"
#include "EntryGridAccessible.h"
#include "SearchField.h"
#include "TabBarAccessible.h"

#include <QAccessible>

namespace AccessibleFactories {

void Install()
{
    // Qt asks the last installed first, and adds a factory only once.
    for (const QAccessible::InterfaceFactory factory :
         {AccessibleRoles::Factory, EntryGridAccessible::Factory, TabBarAccessible::Factory,
          TSearchField::AccessibleFactory, TAboutPage::LinkAccessibleFactory})
        QAccessible::installFactory(factory);
}

} // namespace AccessibleFactories
