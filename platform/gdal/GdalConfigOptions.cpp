/*
 * Passes configuration options to GDAL and keeps the secret values among them, so that later
 * messages can have those values masked.
 */
#include "platform/gdal/GdalConfigOptions.h"

#include "platform/SecretMask.h"

#include <cpl_conv.h>
#include <cpl_string.h>
#include <mutex>

namespace tarnwick::gdal {

namespace {

std::mutex gSecretsLock;
std::vector<std::string> gSecrets; // guarded by gSecretsLock

bool IsSecret(const ConfigOption& option) {
    // A pair is secret when MaskSecrets would change it, so the rules for key names stay in one
    // place.
    const std::string pair = option.first + "=" + option.second;
    // Headers carry credentials under names of their own ("Authorization: Bearer ...").
    return MaskSecrets(pair) != pair || EQUAL(option.first.c_str(), "GDAL_HTTP_HEADERS");
}

} // namespace

void SetConfigOptions(const std::vector<ConfigOption>& options) {
    for (const ConfigOption& option : options) {
        // An empty value must stay out of gSecrets: find would match it at every position, and the
        // loop in MaskConfiguredSecrets would never end.
        if (IsSecret(option) && !option.second.empty()) {
            std::lock_guard<std::mutex> lock(gSecretsLock);
            gSecrets.push_back(option.second);
        }
        CPLSetConfigOption(option.first.c_str(), option.second.c_str());
    }
}

std::string MaskConfiguredSecrets(std::string text) {
    std::lock_guard<std::mutex> lock(gSecretsLock);
    for (const std::string& secret : gSecrets) {
        // The search resumes after the mask just written, so a secret such as "*" is not found
        // again inside it.
        for (size_t at = text.find(secret); at != std::string::npos;
             at = text.find(secret, at + kMaskedSecret.size())) {
            text.replace(at, secret.size(), kMaskedSecret);
        }
    }
    return text;
}

std::string ShownConfigOption(const ConfigOption& option) {
    return option.first + "=" + (IsSecret(option) ? std::string(kMaskedSecret) : option.second);
}

} // namespace tarnwick::gdal
