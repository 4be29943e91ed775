// The program's entry: the application, its fonts, the main window and the
// hidden detail window, then the message loop.
#include "AppFont.h"
#include "DetailWindow.h"
#include "Form1.h"

#include <QApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    AppFont::Install();
    // The standard buttons (Yes, No, OK) in the desktop's language, as the system's own boxes have them.
    QTranslator qtTranslator;
    if (qtTranslator.load(QLocale::system(), QStringLiteral("qtbase"), QStringLiteral("_"),
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QApplication::installTranslator(&qtTranslator);

    TForm1 form1;
    // Hidden until the browse page shows it; a child of the main window, so it
    // stays on top of it and shares its taskbar button.
    TForm2 form2(form1.EntryList(), &form1);
    form1.SetDetailWindow(&form2);

    form1.show(); // opens the glossary first; a failed start has shown its message
    if (form1.Terminated())
        return 0;
    return QApplication::exec();
}
