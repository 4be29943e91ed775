#include "FontWarmUp.h"

#include <fontconfig/fontconfig.h>

// Fontconfig's first initialisation is safe from any thread; a caller that
// comes early only finds the work done.
TFontWarmUp::TFontWarmUp() : m_thread([] { FcInit(); })
{
}

void TFontWarmUp::Wait()
{
    if (m_thread.joinable())
        m_thread.join();
}
