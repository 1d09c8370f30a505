/*
 * Picks the player's language from the locale variables, binds its gettext catalogue and
 * translates texts line by line. PlayerLanguage only computes a name; UseLanguage looks for that
 * language's file, prepares gettext and records the choice in currentLanguage, which Translate
 * checks before it asks gettext anything. A line is looked up whole first and, failing that, taken
 * apart by the patterns, with the varying part translated by the same route.
 */
#include "platform/text/translation.h"

#include <libintl.h>
#include <locale.h>

#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "platform/text/lines.h"

namespace platform {
namespace {

// Texts the program composes from a fixed text and one part (a path, a side, a
// move): the pattern is the catalogue's text, the part is translated on its own.
constexpr const char* Patterns[] = {
    "Нет файла %s",
    "Искали в: %s",
    "%s loses on time!",
    "Illegal or invalid move: %s",
    "Cant find resourse %s,type TXT",
    "can't find resources: %s",
    "Error opening JPEG resource (%s)",
};

// The languages accepted from $LANGUAGE. This is a fixed list, not a look at the disk: whether the
// file exists is found out in UseLanguage.
constexpr const char* Languages[] = {"ru", "en"};

// Empty means that Translate gives texts back unchanged.
std::string currentLanguage;

std::string Variable(const char* name)
{
    const char* value = std::getenv(name);
    return value != nullptr ? value : "";
}

// "ru_RU.UTF-8" and "ru@x" speak "ru".
std::string LanguageOf(std::string_view locale)
{
    return std::string(locale.substr(0, locale.find_first_of("_.@")));
}

bool HasCatalogue(const std::string& language)
{
    for (const char* known : Languages) {
        if (language == known)
            return true;
    }
    return false;
}

std::string Catalogued(const std::string& text)
{
    const char* found = dgettext(TextDomain, text.c_str());
    return found != nullptr ? found : text;
}

std::string TranslateLine(std::string_view line)
{
    // gettext keeps the catalogue's header under the empty text, so an empty line must not be
    // looked up.
    if (line.empty())
        return {};
    const std::string text(line);
    const char* found = dgettext(TextDomain, text.c_str());
    // On a miss dgettext returns the very pointer it was given, so comparing addresses also
    // recognises a translation that reads the same as its source.
    if (found != text.c_str())
        return found;
    for (std::string_view pattern : Patterns) {
        const std::size_t hole = pattern.find("%s");
        const std::string_view prefix = pattern.substr(0, hole), suffix = pattern.substr(hole + 2);
        // The length check keeps prefix and suffix from claiming the same characters. For "White
        // loses on time!" the prefix is empty, the suffix is " loses on time!" and the part is
        // "White". The first pattern that fits wins.
        if (line.size() < prefix.size() + suffix.size() || !line.starts_with(prefix) ||
            !line.ends_with(suffix))
            continue;
        // Each pattern has fixed text around its hole, so the part is shorter than the line and
        // the recursion ends.
        const std::string part = TranslateLine(
            line.substr(prefix.size(), line.size() - prefix.size() - suffix.size()));
        std::string out = Catalogued(std::string(pattern));
        const std::size_t at = out.find("%s");
        if (at == std::string::npos)
            return out;
        return out.replace(at, 2, part);
    }
    return text;
}

}  // namespace

LocaleVariables LocaleVariables::Current()
{
    return {Variable("LANGUAGE"), Variable("LC_ALL"), Variable("LC_MESSAGES"), Variable("LANG")};
}

std::string PlayerLanguage(const LocaleVariables& variables)
{
    std::string locale = !variables.all.empty() ? variables.all
        : !variables.messages.empty()           ? variables.messages
                                                : variables.lang;
    // Tested before $LANGUAGE is read, because gettext ignores that list under the C locale.
    if (locale.empty() || locale == "C" || locale == "POSIX" || locale.starts_with("C."))
        return "en";
    const std::string& list = variables.language;
    // With a Russian locale, "de:ru_RU:en" skips "de", which is not in Languages, and returns
    // "ru". Empty entries match nothing and are skipped too.
    for (std::size_t start = 0; start < list.size();) {
        std::size_t end = list.find(':', start);
        if (end == std::string::npos)
            end = list.size();
        const std::string language = LanguageOf(std::string_view(list).substr(start, end - start));
        if (HasCatalogue(language))
            return language;
        start = end + 1;
    }
    return LanguageOf(locale) == "ru" ? "ru" : "en";
}

bool UseLanguage(const std::string& language, const std::vector<std::string>& folders)
{
    for (const std::string& folder : folders) {
        std::error_code error;
        if (!std::filesystem::is_regular_file(
                folder + "/" + language + "/LC_MESSAGES/" + TextDomain + ".mo", error))
            continue;
        // gettext reads no catalogue under the C locale, and reads $LANGUAGE before the
        // locale's own name: the messages category set to a locale that exists
        // everywhere, with the language named, picks this catalogue even where the
        // player's locale is not installed.
        const char* locale = setlocale(LC_MESSAGES, "");
        // A null result means that the locale named by the environment could not be set, for
        // example because it is not installed.
        if (locale == nullptr || std::string_view(locale) == "C" ||
            std::string_view(locale) == "POSIX")
            setlocale(LC_MESSAGES, "C.UTF-8");
        setenv("LANGUAGE", language.c_str(), 1);
        bindtextdomain(TextDomain, folder.c_str());
        // Translations come out as UTF-8 whatever character set the locale names.
        bind_textdomain_codeset(TextDomain, "UTF-8");
        currentLanguage = language;
        return true;
    }
    return false;
}

// The gettext binding and $LANGUAGE stay as UseLanguage set them; clearing the name is enough to
// make Translate pass texts through.
void StopTranslating() { currentLanguage.clear(); }

const std::string& CurrentLanguage() { return currentLanguage; }

std::string Translate(std::string_view text)
{
    if (currentLanguage.empty())
        return std::string(text);
    std::string out;
    std::string_view rest = text, line;
    bool first = true;
    while (TakeLine(rest, line)) {
        // The line feed goes before each line but the first, so an empty line in the middle keeps
        // its place.
        if (!first)
            out += '\n';
        out += TranslateLine(line);
        first = false;
    }
    return out;
}

}  // namespace platform
