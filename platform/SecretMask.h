#pragma once
// Data sources are named in messages, labels, reports and logs; the secrets some of them carry
// (a connection string's password, a URL's user info, a token in a query string, a cloud
// store's key) must never be shown. Every host and adapter shows a source through this.

#include <string>
#include <string_view>

namespace tarnwick {

// What stands where a secret was.
inline constexpr std::string_view kMaskedSecret = "***";

// The text with every secret replaced by kMaskedSecret. PostgreSQL connection strings (after
// `PG:`) and URIs are read as libpq reads them, by its own grammar and checked by its own
// parser: the values of the keywords libpq keeps hidden and of any keyword that names a secret,
// with blanks around '=', quotes and escapes (`password = '***'`), a URI's password and its query
// parameters with their escapes decoded (`?passw%6Frd=***`). Elsewhere the value of each
// key=value whose key names a password, key, token, signature or credential (`pwd=`, `?token=`,
// `&sig=`, `AWS_SECRET_ACCESS_KEY=`, `AccountKey=`, ...), a query key judged with its escapes
// decoded, a query value that decodes to a URL with secrets of its own (`/vsicurl?url=`) shown
// decoded and masked, the password of a URL's user info and of `ODBC:user/***@source`.
// Anything else is kept as it is, so the text still says which source it was. Works on whole
// messages as well as on a source alone; where libpq would read a message's words as part of
// a password, they are masked with it. Implemented over libpq (platform/libpq).
std::string MaskSecrets(std::string_view text);

} // namespace tarnwick
