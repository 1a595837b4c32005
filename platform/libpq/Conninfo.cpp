#include "platform/libpq/Conninfo.h"

#include <cctype>
#include <cstring>
#include <libpq-fe.h>
#include <memory>
#include <set>

namespace tarnwick::libpq {

namespace {

// libpq's own test for a blank.
bool IsBlank(char c) {
    return std::isspace(static_cast<unsigned char>(c)) != 0;
}

int HexValue(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return -1;
}

struct OptionsDeleter {
    void operator()(PQconninfoOption* options) const { PQconninfoFree(options); }
};
using Options = std::unique_ptr<PQconninfoOption, OptionsDeleter>;

Options ParseOptions(const char* conninfo) {
    char* error = nullptr;
    Options options(PQconninfoParse(conninfo, &error));
    if (error != nullptr) {
        PQfreemem(error);
    }
    return options;
}

// Every keyword libpq takes, and those it marks as not to be shown: asked of libpq once.
struct Keywords {
    std::set<std::string> all;
    std::set<std::string> secret;
};

const Keywords& KnownKeywords() {
    static const Keywords keywords = [] {
        Keywords known;
        // An empty string sets nothing and reads neither the environment nor service files.
        Options options = ParseOptions("");
        for (PQconninfoOption* o = options.get(); o != nullptr && o->keyword != nullptr; ++o) {
            known.all.insert(o->keyword);
            if (o->dispchar != nullptr && std::strchr(o->dispchar, '*') != nullptr) {
                known.secret.insert(o->keyword);
            }
        }
        return known;
    }();
    return keywords;
}

// A query parameter from `from` to the next '&' or the end; false where it has no '='.
bool ReadParameter(std::string_view text, size_t from, size_t& next, ConninfoWord& word) {
    size_t end = text.find('&', from);
    if (end == std::string_view::npos) {
        end = text.size();
    }
    next = end < text.size() ? end + 1 : end;
    const size_t equals = text.find('=', from);
    if (equals == std::string_view::npos || equals >= end) {
        return false;
    }
    word.keywordBegin = from;
    word.keyword = PercentDecoded(text.substr(from, equals - from));
    word.valueBegin = equals + 1;
    word.valueEnd = end;
    word.value = PercentDecoded(text.substr(word.valueBegin, end - word.valueBegin));
    return true;
}

} // namespace

std::vector<ConninfoWord> ReadKeywordValues(std::string_view text, size_t from, size_t& end) {
    std::vector<ConninfoWord> words;
    const size_t n = text.size();
    size_t pos = from;
    for (;;) {
        while (pos < n && IsBlank(text[pos])) {
            ++pos;
        }
        if (pos >= n) {
            end = n;
            return words;
        }
        ConninfoWord word;
        word.keywordBegin = pos;
        while (pos < n && text[pos] != '=' && !IsBlank(text[pos])) {
            ++pos;
        }
        word.keyword = std::string(text.substr(word.keywordBegin, pos - word.keywordBegin));
        size_t equals = pos;
        while (equals < n && IsBlank(text[equals])) {
            ++equals;
        }
        if (equals >= n || text[equals] != '=') {
            end = word.keywordBegin;
            return words;
        }
        pos = equals + 1;
        while (pos < n && IsBlank(text[pos])) {
            ++pos;
        }
        word.valueBegin = pos;
        if (pos < n && text[pos] == '\'') {
            word.quoted = true;
            ++pos;
            for (;;) {
                if (pos >= n) {
                    word.closed = false;
                    break;
                }
                const char c = text[pos];
                if (c == '\\') {
                    if (++pos < n) {
                        word.value += text[pos++];
                    }
                    continue;
                }
                ++pos;
                if (c == '\'') {
                    break;
                }
                word.value += c;
            }
        } else {
            while (pos < n && !IsBlank(text[pos])) {
                if (text[pos] == '\\') {
                    if (++pos < n) {
                        word.value += text[pos++];
                    }
                } else {
                    word.value += text[pos++];
                }
            }
        }
        word.valueEnd = pos;
        words.push_back(std::move(word));
    }
}

size_t UriPrefixLength(std::string_view text) {
    for (std::string_view prefix : {"postgresql://", "postgres://"}) {
        if (text.starts_with(prefix)) {
            return prefix.size();
        }
    }
    return 0;
}

UriParts ReadUri(std::string_view text, size_t from) {
    UriParts parts;
    const size_t n = text.size();
    const size_t start = from + UriPrefixLength(text.substr(from));
    // User info is whatever comes before an '@' that no '/' precedes.
    size_t pos = start;
    while (pos < n && text[pos] != '@' && text[pos] != '/') {
        ++pos;
    }
    if (pos < n && text[pos] == '@') {
        const size_t at = pos;
        const size_t colon = text.find(':', start);
        if (colon < at) {
            parts.passwordBegin = colon + 1;
            parts.passwordEnd = at;
        }
        pos = at + 1;
    } else {
        pos = start;
    }
    // Hosts and ports, then the database, then the query.
    char last = '\0';
    for (;;) {
        if (pos < n && text[pos] == '[') {
            const size_t close = text.find(']', pos);
            if (close == std::string_view::npos) {
                return parts; // libpq refuses the URI
            }
            pos = close + 1;
        }
        while (pos < n && text[pos] != ':' && text[pos] != '/' && text[pos] != '?' &&
               text[pos] != ',') {
            ++pos;
        }
        last = pos < n ? text[pos] : '\0';
        if (last == ':') {
            ++pos;
            while (pos < n && text[pos] != '/' && text[pos] != '?' && text[pos] != ',') {
                ++pos;
            }
            last = pos < n ? text[pos] : '\0';
        }
        if (last != ',') {
            break;
        }
        ++pos;
    }
    if (last != '\0' && last != '?') {
        pos = text.find('?', pos + 1);
        last = pos == std::string_view::npos ? '\0' : '?';
    }
    if (last == '?') {
        for (size_t next = pos + 1; next < n;) {
            ConninfoWord word;
            if (ReadParameter(text, next, next, word)) {
                parts.parameters.push_back(std::move(word));
            }
        }
    }
    return parts;
}

bool IsKeyword(const std::string& keyword) {
    return KnownKeywords().all.count(keyword) != 0;
}

bool IsSecretKeyword(const std::string& keyword) {
    return KnownKeywords().secret.count(keyword) != 0;
}

std::optional<std::map<std::string, std::string>> Parse(const std::string& conninfo) {
    Options options = ParseOptions(conninfo.c_str());
    if (!options) {
        return std::nullopt;
    }
    std::map<std::string, std::string> values;
    for (PQconninfoOption* o = options.get(); o->keyword != nullptr; ++o) {
        if (o->val != nullptr) {
            values[o->keyword] = o->val;
        }
    }
    return values;
}

std::string PercentDecoded(std::string_view text) {
    std::string decoded;
    decoded.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '%' && i + 2 < text.size()) {
            const int high = HexValue(text[i + 1]);
            const int low = HexValue(text[i + 2]);
            if (high >= 0 && low >= 0) {
                decoded += static_cast<char>(high * 16 + low);
                i += 2;
                continue;
            }
        }
        decoded += text[i];
    }
    return decoded;
}

} // namespace tarnwick::libpq
