#pragma once
// Data sources are named in messages, labels, reports and logs; the secrets some of them carry
// (a connection string's password, a URL's user info, a token in a query string, a cloud
// store's key) must never be shown. Every host and adapter shows a source through this.

#include <string>
#include <string_view>

namespace tarnwick {

// What stands where a secret was.
inline constexpr std::string_view kMaskedSecret = "***";

// The text with every secret replaced by kMaskedSecret: the value of each key=value whose key
// names a password, key, token, signature or credential (`password=`, `pwd=`, `sslpassword=`,
// `?token=`, `&sig=`, `AWS_SECRET_ACCESS_KEY=`, `AccountKey=`, ...), quoted values whole, and
// the password of a URL's user info (`postgresql://user:***@host/db`). Anything else is kept as
// it is, so the text still says which source it was. Works on whole messages as well as on a
// source alone.
std::string MaskSecrets(std::string_view text);

} // namespace tarnwick
