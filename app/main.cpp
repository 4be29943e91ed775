// The program's entry: the application, its fonts and the main window, then
// the message loop.
#include "ApplicationBus.h"
#include "Form1.h"
#include "GlossaryStore.h"
#include "ScreenFit.h"
#include "SessionEnd.h"
#include "Startup.h"

#include <QApplication>

int main(int argc, char **argv)
{
    TStartup startup;
    QApplication app(argc, argv);
    // What needs no font first, while the font configuration may still be being read.
    startup.Look();
    startup.Fonts();
    // Watching from before the working copy is written, so no signal can leave it behind.
    TSessionEnd sessionEnd;

    // Made before the windows, so that it outlives every view of its entry list.
    TGlossaryStore store;
    TForm1 form1(store); // the browse page builds the detail window when it is first opened
    QObject::connect(&sessionEnd, &TSessionEnd::Requested, &form1, &TForm1::EndSession);
    // Before anything is shown, so that the start-up message too is drawn at a scale that fits.
    TScreenFit::Follow(&form1);

    form1.show(); // opens the glossary first; a failed start has shown its message
    if (form1.Terminated())
        return form1.ExitCode();
    // Takes the application's name once the window is painted: the desktop's later
    // launches come to this window. The program still takes no arguments.
    TApplicationBus applicationBus(form1);
    return QApplication::exec();
}
