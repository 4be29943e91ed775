// The program's entry: the application, its fonts and the main window, then
// the message loop.
#include "AppFont.h"
#include "AppIdentity.h"
#include "AppStyle.h"
#include "FontWarmUp.h"
#include "Form1.h"
#include "GlossaryStore.h"
#include "QtTranslation.h"
#include "SessionEnd.h"

#include <QApplication>
#include <QLocale>

#include <csignal>

int main(int argc, char **argv)
{
    // A reader gone from a pipe (`tarvolin | head`) must not kill the program
    // and leave its working copy behind; a failed write is reported instead.
    std::signal(SIGPIPE, SIG_IGN);
    // Nor may a file-size limit (ulimit -f): the write that exceeds it fails with
    // EFBIG like any other, and the start removes the copy it could not fill.
    std::signal(SIGXFSZ, SIG_IGN);
    TFontWarmUp fontWarmUp;
    QApplication app(argc, argv);
    // What needs no font first, while the warm-up may still be reading the font setup.
    AppStyle::Install();
    AppIdentity::Install(); // desktop file name and window icon
    // The standard buttons (Yes, No, OK) in the desktop's language, as the system's own boxes have them.
    QtTranslation::Install(QLocale::system());
    fontWarmUp.Wait();
    AppFont::Install();
    // Watching from before the working copy is written, so no signal can leave it behind.
    TSessionEnd sessionEnd;

    // Made before the windows, so that it outlives every view of its entry list.
    TGlossaryStore store;
    TForm1 form1(store); // the browse page builds the detail window when it is first opened
    QObject::connect(&sessionEnd, &TSessionEnd::Requested, &form1, &TForm1::EndSession);

    form1.show(); // opens the glossary first; a failed start has shown its message
    if (form1.Terminated())
        return form1.ExitCode();
    return QApplication::exec();
}
