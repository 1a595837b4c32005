#pragma once
// The text pieces of the XML output: escaped attribute values, field names made into valid XML
// names, and the conversion of finished UTF-8 lines to windows-1251 with character references.

#include <string>
#include <string_view>
#include <vector>

namespace tarnwick {

// Appends utf8 as the content of a double-quoted attribute value. TAB, LF and CR become character
// references so a parser's normalisation does not turn them into blanks; characters XML 1.0
// forbids (other C0 controls, U+FFFE, U+FFFF, surrogates, invalid UTF-8) become U+FFFD.
void AppendXmlEscaped(std::string& out, std::string_view utf8);

// AppendXmlEscaped and then AppendWindows1251 in one pass, for every input the same bytes: the
// attribute value ready for a line that is already in windows-1251. A forbidden character
// becomes "&#65533;", as U+FFFD would.
void AppendXmlEscaped1251(std::string& out, std::string_view utf8);

// Whether AppendXmlEscaped1251 gives the text back unchanged: printable ASCII without & < > ".
bool IsPlainAttributeText(std::string_view text);

// A field name as a valid XML name that survives the windows-1251 conversion: each character
// that may not stand at its place, that windows-1251 lacks (a character reference is not
// allowed in a name) or that older name rules reject (€ № ™), becomes _xHHHH_ (_xHHHHHHHH_ above
// U+FFFF), uppercase hex of the code point; a "_" that would be read as the start of such an escape
// becomes _x005F_. The colon is escaped too, because namespace-aware readers take it for a prefix.
// An empty name becomes "_"; invalid UTF-8 and surrogates become U+FFFD, escaped.
std::string XmlName(std::string_view utf8);

// The attribute names of fields on one element, in order: each field's XmlName, made unique
// against the element's own attributes (`taken`), against "xmlns" (a namespace declaration) and
// against the fields before it, by escaping its characters one more at a time from the first;
// XmlNameDecode still gives the field's name. A name that occurs more often than its escapes can
// tell apart is written with "_2", "_3", ... after it.
std::vector<std::string> XmlAttributeNames(const std::vector<std::string>& fieldNames,
                                           const std::vector<std::string>& taken);

// The inverse of XmlName: every _xHHHH_ and _xHHHHHHHH_ replaced by its character.
std::string XmlNameDecode(std::string_view name);

// Every character windows-1251 has becomes its byte, every other one "&#N;" (decimal), and
// invalid UTF-8 or a surrogate "&#65533;". ASCII passes unchanged, so whole lines of markup may
// go through it.
std::string Utf8ToWindows1251(std::string_view utf8);
void AppendWindows1251(std::string& out, std::string_view utf8);

} // namespace tarnwick
