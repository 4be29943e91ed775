// Qt's own texts - the standard buttons of the question, message and error
// boxes ("Igen", "Nem", "OK"), a line edit's context menu - in the user's
// language, from the system's Qt translations (Debian's qt6-translations-l10n).
#pragma once

class QLocale;
class QTranslator;

namespace QtTranslation {

// Installs Qt's translation for `locale` and returns it (owned by the
// application). Where that language has none, nothing is installed, nothing is
// reported, and Qt's built-in English texts stay: nullptr.
QTranslator *Install(const QLocale &locale);

} // namespace QtTranslation
