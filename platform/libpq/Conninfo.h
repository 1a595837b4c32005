#pragma once
// PostgreSQL connection strings read as libpq reads them: its keyword=value form (blanks around
// '=', single quotes, backslash escapes) and its postgresql:// URIs (user info, percent-escapes,
// query parameters). Where each value stands in the text is known, so that a value can be
// replaced without changing anything else; what each value is, libpq itself says.

#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tarnwick::libpq {

// One keyword=value of a connection string and where it stands.
struct ConninfoWord {
    std::string keyword;
    std::string value;       // as libpq reads it: quotes taken off, escapes resolved
    size_t keywordBegin = 0; // in the text given
    size_t valueBegin = 0;   // at the opening quote of a quoted value
    size_t valueEnd = 0;     // just past the value and its closing quote
    bool quoted = false;
    bool closed = true; // false where a quote runs to the end of the text
};

// The words of the keyword=value string that starts at `from`, in libpq's grammar. They end
// at the end of the text or before the first word that has no '=' (which libpq would refuse:
// in a message, the message going on); `end` is where they end.
std::vector<ConninfoWord> ReadKeywordValues(std::string_view text, size_t from, size_t& end);

// The length of libpq's URI prefix at the start of the text ("postgresql://", "postgres://"),
// or 0.
size_t UriPrefixLength(std::string_view text);

// A URI's user info and query parameters as libpq's URI parser reads them. The password's
// span is empty when there is none; a parameter's keyword and value are percent-decoded.
struct UriParts {
    size_t passwordBegin = 0;
    size_t passwordEnd = 0;
    std::vector<ConninfoWord> parameters;
};
// The URI that starts at `from` and runs, as libpq would read it, to the end of the text.
UriParts ReadUri(std::string_view text, size_t from);

// Whether libpq knows the keyword, and whether it is one libpq itself keeps out of sight
// (a password).
bool IsKeyword(const std::string& keyword);
bool IsSecretKeyword(const std::string& keyword);

// libpq's own reading of a connection string, keyword=value or URI: every keyword it sets and
// its value, without defaults, service files or the environment. None where libpq refuses it.
std::optional<std::map<std::string, std::string>> Parse(const std::string& conninfo);

// Percent-decoding as libpq's URIs have it; invalid escapes are kept as they are.
std::string PercentDecoded(std::string_view text);

} // namespace tarnwick::libpq
