#pragma once
// The player's language. The program's texts are written in the language it was
// first made in, Russian, and those are the texts it stores; what reaches the screen
// goes through Translate, which gives the text of the player's catalogue (GNU
// gettext, domain "pallomar"): the Russian catalogue under a Russian locale, the
// English one under any other locale or none. Until a catalogue is chosen every text
// stays as written.

#include <string>
#include <string_view>
#include <vector>

namespace platform {

inline constexpr char TextDomain[] = "pallomar";

// The locale variables, in the order gettext reads them.
struct LocaleVariables {
    std::string language;  // $LANGUAGE, a list of languages split by ":"
    std::string all;       // $LC_ALL
    std::string messages;  // $LC_MESSAGES
    std::string lang;      // $LANG
    static LocaleVariables Current();
};

// "ru" or "en": the first of $LC_ALL, $LC_MESSAGES and $LANG that is set names the
// locale; a Russian one gives "ru", any other "en", and so do "C", "POSIX" and none.
// Unless the locale is C or POSIX, the first language of $LANGUAGE that has a
// catalogue goes before it, as gettext would have it.
std::string PlayerLanguage(const LocaleVariables& variables);

// Takes the catalogue of language from the first folder that holds it
// (FOLDER/LANGUAGE/LC_MESSAGES/pallomar.mo), whatever the process's locale is; only
// the messages category of the locale changes, so numbers and the files the program
// writes look the same in every language. False, with texts left as written, when no
// folder holds it.
bool UseLanguage(const std::string& language, const std::vector<std::string>& folders);
// Back to texts as written.
void StopTranslating();
// The language in use; empty when none.
const std::string& CurrentLanguage();

// The text in the player's language, line by line. A line the catalogue holds as it
// stands is replaced; a line the program composes from a fixed text and one part
// ("Нет файла PATH") is matched against the catalogue's patterns, and its part is
// translated too. Anything else is given back as it is.
std::string Translate(std::string_view text);

}  // namespace platform
