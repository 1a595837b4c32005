#pragma once
// The Unicode upper-case form of a text, for names compared without regard to letter case in
// every script ("Ärzte" and "ÄRZTE", "Straße" and "STRASSE").

#include <string>
#include <string_view>

namespace tarnwick {

// The full upper-case mapping of each character of UTF-8 text, without a language's own rules;
// bytes that are not UTF-8 stay as they are.
std::string UnicodeUpperCase(std::string_view utf8);

} // namespace tarnwick
