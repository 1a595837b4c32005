#include "platform/SecretMask.h"

#include "platform/AsciiCase.h"
#include "platform/libpq/Conninfo.h"

#include <algorithm>
#include <array>
#include <cctype>

namespace tarnwick {

namespace {

bool IsKeyCharacter(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '_' || c == '-' || c == '.' ||
           c == '%';
}

bool IsSpace(char c) {
    return std::isspace(static_cast<unsigned char>(c)) != 0;
}

// Over-masking a harmless value costs a little readability; missing a secret costs the secret.
bool NamesASecret(std::string_view key) {
    const std::string lower = AsciiLower(key);
    static constexpr std::array<std::string_view, 15> kParts = {
        "password",  "passwd",     "pwd",        "secret",     "token",
        "signature", "credential", "auth",       "apikey",     "api_key",
        "api-key",   "accesskey",  "access_key", "accountkey", "private"};
    for (std::string_view part : kParts) {
        if (lower.find(part) != std::string::npos) {
            return true;
        }
    }
    return lower == "key" || lower == "sig" || lower == "sas" || lower.ends_with("_key") ||
           lower.ends_with(".key");
}

// A keyword of a connection string whose value is a secret: the ones libpq hides, and any
// other that names one (GDAL's own keywords, or a keyword libpq would refuse but that the text
// still shows).
bool IsSecretKeyword(const std::string& keyword) {
    return libpq::IsSecretKeyword(keyword) || NamesASecret(keyword);
}

bool StartsAWord(std::string_view text, size_t at) {
    return at == 0 || std::isalnum(static_cast<unsigned char>(text[at - 1])) == 0;
}

bool HasPrefixAt(std::string_view text, size_t at, std::string_view prefix) {
    return text.size() - at >= prefix.size() &&
           AsciiLower(text.substr(at, prefix.size())) == prefix;
}

// A value as libpq's keyword=value form writes it: quoted, quotes and backslashes escaped.
std::string Quoted(const std::string& value) {
    std::string quoted = "'";
    for (char c : value) {
        if (c == '\'' || c == '\\') {
            quoted += '\\';
        }
        quoted += c;
    }
    return quoted + "'";
}

std::string MaskedWord(const libpq::ConninfoWord& word) {
    if (!word.quoted) {
        return std::string(kMaskedSecret);
    }
    return "'" + std::string(kMaskedSecret) + (word.closed ? "'" : "");
}

// Whether libpq reads each keyword it knows as the words say. GDAL takes its own keywords
// (tables=, schemas=, ...) out before libpq sees the rest; so are they here.
bool ReadAsLibpqReadsThem(std::string_view text, const std::vector<libpq::ConninfoWord>& words) {
    std::string known;
    bool unclosed = false;
    for (const libpq::ConninfoWord& word : words) {
        unclosed = unclosed || !word.closed;
        if (libpq::IsKeyword(word.keyword)) {
            known.append(text.substr(word.keywordBegin, word.valueEnd - word.keywordBegin));
            known += ' ';
        }
    }
    const auto parsed = libpq::Parse(known);
    if (!parsed) {
        return unclosed; // libpq refuses a quote left open; every reading masks what follows it
    }
    for (const auto& [keyword, value] : *parsed) {
        auto last = std::find_if(words.rbegin(), words.rend(),
                                 [&](const auto& word) { return word.keyword == keyword; });
        if (last == words.rend() ? libpq::IsSecretKeyword(keyword) : last->value != value) {
            return false;
        }
    }
    return true;
}

// The keyword=value string from `from`, its secrets masked, onto `out`; where it ends.
size_t MaskKeywordValues(std::string_view text, size_t from, std::string& out) {
    size_t end = from;
    const std::vector<libpq::ConninfoWord> words = libpq::ReadKeywordValues(text, from, end);
    // Should the two readings ever differ, no value is shown.
    const bool agreed = ReadAsLibpqReadsThem(text, words);
    size_t copied = from;
    for (const libpq::ConninfoWord& word : words) {
        out.append(text.substr(copied, word.valueBegin - copied));
        const std::string_view raw = text.substr(word.valueBegin, word.valueEnd - word.valueBegin);
        copied = word.valueEnd;
        if (raw.empty()) {
            continue;
        }
        if (!agreed || IsSecretKeyword(word.keyword)) {
            out += MaskedWord(word);
            continue;
        }
        // A value may hold a whole connection string or URL of its own.
        const std::string inner = MaskSecrets(word.value);
        if (inner != word.value) {
            out += Quoted(inner);
        } else {
            out.append(raw);
        }
    }
    out.append(text.substr(copied, end - copied));
    return end;
}

// Whether every secret libpq reads from the URI is one of the values masked.
bool UriReadAsLibpqReadsIt(std::string_view text, size_t from, const libpq::UriParts& parts) {
    const auto parsed = libpq::Parse(std::string(text.substr(from)));
    if (!parsed) {
        return true; // libpq refuses it and reads no secret from it
    }
    for (const auto& [keyword, value] : *parsed) {
        if (!libpq::IsSecretKeyword(keyword) || value.empty()) {
            continue;
        }
        bool masked = keyword == "password" &&
                      libpq::PercentDecoded(text.substr(
                          parts.passwordBegin, parts.passwordEnd - parts.passwordBegin)) == value;
        for (const libpq::ConninfoWord& parameter : parts.parameters) {
            masked = masked || (parameter.keyword == keyword && parameter.value == value);
        }
        if (!masked) {
            return false;
        }
    }
    return true;
}

// A libpq URI from `from` to the end of the text, its secrets masked, onto `out`.
size_t MaskUri(std::string_view text, size_t from, std::string& out) {
    const libpq::UriParts parts = libpq::ReadUri(text, from);
    if (!UriReadAsLibpqReadsIt(text, from, parts)) {
        out.append(text.substr(from, libpq::UriPrefixLength(text.substr(from))));
        out += kMaskedSecret;
        return text.size();
    }
    size_t copied = from;
    if (parts.passwordEnd > parts.passwordBegin) {
        out.append(text.substr(copied, parts.passwordBegin - copied));
        out += kMaskedSecret;
        copied = parts.passwordEnd;
    }
    for (const libpq::ConninfoWord& parameter : parts.parameters) {
        std::string shown;
        if (IsSecretKeyword(parameter.keyword)) {
            shown = kMaskedSecret;
        } else {
            shown = MaskSecrets(parameter.value);
            if (shown == parameter.value) {
                continue;
            }
        }
        if (parameter.valueEnd > parameter.valueBegin) {
            out.append(text.substr(copied, parameter.valueBegin - copied));
            out += shown;
            copied = parameter.valueEnd;
        }
    }
    out.append(text.substr(copied));
    return text.size();
}

// ODBC:user/password@source and OCI:user/password@instance, up to a blank or a quote.
size_t MaskUserSlashPassword(std::string_view text, size_t from, std::string& out) {
    size_t end = from;
    while (end < text.size() && !IsSpace(text[end]) && text[end] != '\'' && text[end] != '"') {
        ++end;
    }
    const std::string_view region = text.substr(from, end - from);
    const size_t at = region.rfind('@');
    const size_t slash = region.find('/');
    if (at == std::string_view::npos || slash == std::string_view::npos || slash > at) {
        out.append(region);
        return end;
    }
    out.append(region.substr(0, slash + 1));
    out += kMaskedSecret;
    out.append(region.substr(at));
    return end;
}

// PostgreSQL connection strings and URIs as libpq reads them; GDAL's ODBC and OCI forms.
std::string MaskConnections(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    size_t copied = 0;
    for (size_t i = 0; i < text.size();) {
        if (!StartsAWord(text, i)) {
            ++i;
            continue;
        }
        size_t end = i;
        if (HasPrefixAt(text, i, "pg:")) {
            out.append(text.substr(copied, i + 3 - copied));
            end = libpq::UriPrefixLength(text.substr(i + 3)) > 0
                      ? MaskUri(text, i + 3, out)
                      : MaskKeywordValues(text, i + 3, out);
        } else if (libpq::UriPrefixLength(text.substr(i)) > 0) {
            out.append(text.substr(copied, i - copied));
            end = MaskUri(text, i, out);
        } else if (HasPrefixAt(text, i, "odbc:") || HasPrefixAt(text, i, "oci:")) {
            const size_t colon = text.find(':', i);
            out.append(text.substr(copied, colon + 1 - copied));
            end = MaskUserSlashPassword(text, colon + 1, out);
        } else {
            ++i;
            continue;
        }
        copied = end;
        i = std::max(end, i + 1);
    }
    out.append(text.substr(std::min(copied, text.size())));
    return out;
}

// Where an unquoted value that starts at `from` ends. In a URL's query string (the key follows
// '?' or '&') a value ends at the next parameter; in a ';'- or ','-separated list (ODBC's,
// MySQL's) at the next separator; elsewhere (GDAL's options, configuration) only blanks and
// quotes end it, so a password holding '&' or ';' is masked whole.
size_t ValueEnd(std::string_view text, size_t from, bool query, char separator) {
    size_t end = from;
    while (end < text.size()) {
        const char c = text[end];
        if (IsSpace(c) || c == '\'' || c == '"' || (query && (c == '&' || c == '#')) ||
            (separator != '\0' && c == separator)) {
            break;
        }
        end += (c == '\\' && end + 1 < text.size()) ? 2 : 1;
    }
    return end;
}

// The end of a quoted value whose opening quote is at `from`: just after the closing quote, or
// the end of the text when it has none.
size_t QuotedEnd(std::string_view text, size_t from) {
    const char quote = text[from];
    size_t end = from + 1;
    while (end < text.size() && text[end] != quote) {
        end += (text[end] == '\\' && end + 1 < text.size()) ? 2 : 1;
    }
    return std::min(end + 1, text.size());
}

// Every other key=value: options, configuration, query strings (their keys and values
// percent-decoded before they are judged), lists.
std::string MaskKeyValues(std::string_view text) {
    std::string masked;
    masked.reserve(text.size());
    size_t copied = 0;
    for (size_t equals = text.find('='); equals != std::string_view::npos;
         equals = text.find('=', equals + 1)) {
        size_t keyEnd = equals;
        while (keyEnd > copied && IsSpace(text[keyEnd - 1])) {
            --keyEnd;
        }
        size_t keyStart = keyEnd;
        while (keyStart > copied && IsKeyCharacter(text[keyStart - 1])) {
            --keyStart;
        }
        if (keyStart == keyEnd) {
            continue;
        }
        const char before = keyStart > 0 ? text[keyStart - 1] : '\0';
        const bool query = before == '?' || before == '&';
        const char separator = before == ';' || before == ',' ? before : '\0';
        const bool secret =
            NamesASecret(libpq::PercentDecoded(text.substr(keyStart, keyEnd - keyStart)));
        size_t valueStart = equals + 1;
        while (!query && valueStart < text.size() && IsSpace(text[valueStart])) {
            ++valueStart;
        }
        if (valueStart >= text.size()) {
            break;
        }
        const char first = text[valueStart];
        std::string shown;
        size_t valueEnd;
        if (first == '\'' || first == '"') {
            valueEnd = QuotedEnd(text, valueStart);
            if (!secret) {
                continue;
            }
            shown = first + std::string(kMaskedSecret);
            if (valueEnd > valueStart + 1 && text[valueEnd - 1] == first) {
                shown += first;
            }
        } else {
            valueEnd = ValueEnd(text, valueStart, query, separator);
            const std::string_view raw = text.substr(valueStart, valueEnd - valueStart);
            if (raw.empty()) {
                continue;
            }
            if (secret) {
                shown = kMaskedSecret;
            } else if (query && raw.find('%') != std::string_view::npos) {
                // An escaped value may be a whole URL with secrets of its own (/vsicurl?url=).
                const std::string decoded = libpq::PercentDecoded(raw);
                shown = MaskSecrets(decoded);
                if (shown == decoded) {
                    continue;
                }
            } else {
                continue;
            }
        }
        masked.append(text.substr(copied, valueStart - copied));
        masked += shown;
        copied = valueEnd;
        equals = valueEnd == 0 ? 0 : valueEnd - 1;
    }
    masked.append(text.substr(copied));
    return masked;
}

// scheme://user:password@host/... keeps the user and masks the password.
std::string MaskUserInfo(std::string_view text) {
    std::string masked;
    masked.reserve(text.size());
    size_t copied = 0;
    for (size_t scheme = text.find("://"); scheme != std::string_view::npos;
         scheme = text.find("://", scheme + 3)) {
        const size_t authority = scheme + 3;
        size_t end = authority;
        while (end < text.size() && !IsSpace(text[end]) && text[end] != '/' && text[end] != '?' &&
               text[end] != '#' && text[end] != '\'' && text[end] != '"') {
            ++end;
        }
        const std::string_view host = text.substr(authority, end - authority);
        const size_t at = host.rfind('@');
        if (at == std::string_view::npos) {
            continue;
        }
        const size_t colon = host.find(':');
        if (colon == std::string_view::npos || colon > at) {
            continue;
        }
        masked.append(text.substr(copied, authority + colon + 1 - copied));
        masked += kMaskedSecret;
        copied = authority + at;
        scheme = end >= 3 ? end - 3 : end;
    }
    masked.append(text.substr(copied));
    return masked;
}

} // namespace

std::string MaskSecrets(std::string_view text) {
    return MaskUserInfo(MaskKeyValues(MaskConnections(text)));
}

} // namespace tarnwick
