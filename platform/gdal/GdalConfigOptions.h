#pragma once
// GDAL's configuration options, set for the whole process before any dataset is opened, as its
// tools' --config sets them; and the secrets among them, which no message shows.

#include <string>
#include <utility>
#include <vector>

namespace tarnwick::gdal {

using ConfigOption = std::pair<std::string, std::string>; // key, value

// Sets each option, in order, over the environment's. A value that is a secret (its key names a
// password, key, token or credential, or it is a set of HTTP headers) is remembered, so that
// MaskConfiguredSecrets hides it wherever it appears.
void SetConfigOptions(const std::vector<ConfigOption>& options);

// The text with every secret value SetConfigOptions was given replaced by "***".
std::string MaskConfiguredSecrets(std::string text);

// KEY=VALUE as messages show an option: its value masked when it is a secret.
std::string ShownConfigOption(const ConfigOption& option);

} // namespace tarnwick::gdal
