#include "BrowsePage.h"

#include "DescriptionMemo.h"
#include "EntryGrid.h"
#include "Form2.h"
#include "Hints.h"

TBrowsePage::TBrowsePage(TEntryList &list, QWidget *parent) : QWidget(parent), m_list(list)
{
    setObjectName(QStringLiteral("TabSheet1"));
    setAccessibleName(QStringLiteral("Lexikon"));

    DBGrid1 = new TEntryGrid(list, this);
    DBGrid1->setGeometry(3, 3, 310, 470);
    DBGrid1->setAccessibleName(QStringLiteral("Fogalmak"));
    DBGrid1->setAccessibleDescription(Hints::LongPart(Hints::HintOf(DBGrid1)));

    DBMemo1 = new TDescriptionMemo(list, this);
    DBMemo1->setGeometry(328, 3, 329, 470);
    DBMemo1->setAccessibleName(QStringLiteral("Leírás"));
    DBMemo1->setAccessibleDescription(QStringLiteral("Az aktuális fogalom leírása"));

    setTabOrder(DBGrid1, DBMemo1);

    connect(DBGrid1, &TEntryGrid::DblClick, this, &TBrowsePage::DBGrid1DblClick);
}

void TBrowsePage::SetDetailWindow(TForm2 *form2)
{
    m_form2 = form2;
}

void TBrowsePage::DBGrid1DblClick()
{
    // Built when first wanted rather than at start-up. A child of the main window,
    // so it stays on top of it and shares its taskbar button.
    if (!m_form2)
        m_form2 = new TForm2(m_list, window());
    // The window shows whatever entry is current; nothing here looks at the list.
    m_form2->OpenModal();
}
