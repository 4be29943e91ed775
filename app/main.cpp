// The program's entry: the application, its fonts, the main window and the
// hidden detail window, then the message loop.
#include "AppFont.h"
#include "Form1.h"

#if __has_include("DetailWindow.h")
#include "DetailWindow.h"
#define TARVOLIN_HAS_DETAIL_WINDOW 1
#endif

#include <QApplication>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    AppFont::Install();

    TForm1 form1;
#ifdef TARVOLIN_HAS_DETAIL_WINDOW
    // Hidden until the browse page shows it; a child of the main window, so it
    // stays on top of it and shares its taskbar button.
    TForm2 form2(form1.EntryList(), &form1);
    form1.SetDetailWindow(&form2);
#endif

    form1.show(); // opens the glossary first; a failed start has shown its message
    if (form1.Terminated())
        return 0;
    return QApplication::exec();
}
