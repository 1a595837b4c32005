#pragma once
// A name from the data or the user (a path, a layer, a field) as messages show it: between single
// quotes, with the characters that would break or rewrite the message's line escaped, so that a
// name holding a line break or a terminal's control sequence stays one visible piece of text.

#include <string>
#include <string_view>

namespace tarnwick {

// The name's control characters as C escapes: \n, \r, \t, and \xHH for the other C0 controls
// and DEL; the C1 controls (U+0080 to U+009F) as \u0080 to \u009F. Everything else as it is.
std::string EscapedName(std::string_view name);

// "'" + EscapedName(name) + "'".
std::string QuotedName(std::string_view name);

} // namespace tarnwick
