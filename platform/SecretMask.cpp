#include "platform/SecretMask.h"

#include <algorithm>
#include <array>
#include <cctype>

namespace tarnwick {

namespace {

bool IsKeyCharacter(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '_' || c == '-' || c == '.';
}

bool IsSpace(char c) {
    return std::isspace(static_cast<unsigned char>(c)) != 0;
}

std::string Lower(std::string_view text) {
    std::string lower(text);
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return lower;
}

// Over-masking a harmless value costs a little readability; missing a secret costs the secret.
bool NamesASecret(std::string_view key) {
    const std::string lower = Lower(key);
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

// Where an unquoted value that starts at `from` ends. In a URL's query string (the key follows
// '?' or '&') a value ends at the next parameter; in a ';'-separated list at the next ';';
// elsewhere (libpq's key=value form, GDAL's options) only blanks and quotes end it, so a
// password holding '&' or ';' is masked whole.
size_t ValueEnd(std::string_view text, size_t from, char before) {
    const bool query = before == '?' || before == '&';
    const bool list = before == ';';
    size_t end = from;
    while (end < text.size()) {
        const char c = text[end];
        if (IsSpace(c) || c == '\'' || c == '"' || (query && (c == '&' || c == '#')) ||
            (list && c == ';')) {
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

std::string MaskKeyValues(std::string_view text) {
    std::string masked;
    masked.reserve(text.size());
    size_t copied = 0;
    for (size_t equals = text.find('='); equals != std::string_view::npos;
         equals = text.find('=', equals + 1)) {
        size_t keyStart = equals;
        while (keyStart > copied && IsKeyCharacter(text[keyStart - 1])) {
            --keyStart;
        }
        if (keyStart == equals || !NamesASecret(text.substr(keyStart, equals - keyStart))) {
            continue;
        }
        const size_t valueStart = equals + 1;
        if (valueStart >= text.size()) {
            break;
        }
        masked.append(text.substr(copied, valueStart - copied));
        size_t valueEnd;
        const char first = text[valueStart];
        if (first == '\'' || first == '"') {
            valueEnd = QuotedEnd(text, valueStart);
            masked += first;
            masked += kMaskedSecret;
            if (valueEnd > valueStart + 1 && text[valueEnd - 1] == first) {
                masked += first;
            }
        } else {
            const char before = keyStart > 0 ? text[keyStart - 1] : '\0';
            valueEnd = ValueEnd(text, valueStart, before);
            if (valueEnd > valueStart) {
                masked += kMaskedSecret;
            }
        }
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
    return MaskUserInfo(MaskKeyValues(text));
}

} // namespace tarnwick
