#include "FontWarmUp.h"

#include <fontconfig/fontconfig.h>
#include <sys/resource.h>
#include <unistd.h>

// Fontconfig's first initialisation is safe from any thread; a caller that
// comes early only finds the work done. The thread yields to the main thread
// and the display server, which the start-up waits on first (on Linux a
// thread's nice value is its own).
TFontWarmUp::TFontWarmUp()
    : m_thread([] {
          setpriority(PRIO_PROCESS, static_cast<id_t>(gettid()), 19);
          FcInit();
      })
{
}

void TFontWarmUp::Wait()
{
    if (m_thread.joinable())
        m_thread.join();
}
