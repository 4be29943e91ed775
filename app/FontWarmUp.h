// Fontconfig reads its whole configuration (dozens of XML files) before the
// first word can be drawn. Starting that on another core while the application
// connects to the display takes it off the way to the first painted window.
#pragma once

#include <thread>

class TFontWarmUp {
public:
    TFontWarmUp();
    // Waits for the configuration, so that the font database never loads it twice.
    ~TFontWarmUp() { Wait(); }

    TFontWarmUp(const TFontWarmUp &) = delete;
    TFontWarmUp &operator=(const TFontWarmUp &) = delete;

    void Wait();

private:
    std::thread m_thread;
};
