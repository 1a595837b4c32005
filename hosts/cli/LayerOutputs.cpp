/*
 * Turns layer names into one output name each, at the same index as the layer, as file paths or as
 * worksheet names. For paths, the output is split into folder, stem and extension, and each
 * layer's cleaned name is fitted between them, then compared case-folded with the names already
 * taken. Nothing here touches the disk.
 */
#include "hosts/cli/LayerOutputs.h"

#include "platform/UpperCase.h"
#include "platform/sheet/SheetNames.h"

#include <algorithm>
#include <filesystem>

namespace tarnwick::cli {

namespace {

constexpr std::size_t kNameBytes = 255;

std::string SafeFilePart(const std::string& layer) {
    std::string part = layer;
    for (char& c : part) {
        // Without the cast, a UTF-8 byte such as 0xC3 is negative where char is signed, and would
        // pass for a control character.
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7F || c == '/') {
            c = '_';
        }
    }
    for (std::size_t i = 0; i < part.size() && part[i] == '.'; ++i) {
        part[i] = '_';
    }
    return part.empty() ? "layer" : part;
}

// The longest start within the bytes that does not end inside a UTF-8 sequence.
std::string WithinBytes(const std::string& text, std::size_t bytes) {
    if (text.size() <= bytes) {
        return text;
    }
    std::size_t end = bytes;
    // text[end] is the first byte dropped: while it continues a sequence, the cut moves back. "aé"
    // within 2 bytes gives "a".
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) {
        --end;
    }
    return text.substr(0, end);
}

// "" for the first name, then "_2", "_3"...; built piece by piece, as GCC 12 takes a literal
// joined to a temporary for an overlapping copy at -O3.
std::string NumberSuffix(std::size_t n) {
    if (n == 1) {
        return "";
    }
    std::string suffix = "_";
    suffix += std::to_string(n);
    return suffix;
}

// Case-insensitive file systems tell letters apart in no script.
std::string Folded(const std::string& text) {
    return UnicodeUpperCase(text);
}

} // namespace

std::vector<std::string> LayerFilePaths(const std::string& output,
                                        const std::vector<std::string>& layers) {
    const std::filesystem::path given(output);
    const std::string fileName = given.filename().string();
    // Cut from the text as given, so its separators stay as typed; "out.txt" gives "".
    const std::string folder = output.substr(0, output.size() - fileName.size());
    const std::string stem = given.stem().string() + "-";
    const std::string extension = given.extension().string();

    std::vector<std::string> paths;
    std::vector<std::string> taken;
    for (const std::string& layer : layers) {
        const std::string part = SafeFilePart(layer);
        std::string name;
        for (std::size_t n = 1;
             name.empty() || std::count(taken.begin(), taken.end(), Folded(name)) > 0; ++n) {
            const std::string suffix = NumberSuffix(n);
            // Worked out anew for each suffix, so that the cut never removes the number: "out-"
            // and ".txt" leave 247 bytes, or 245 with "_2". The inner min keeps the unsigned
            // subtraction from wrapping.
            const std::size_t room =
                kNameBytes - std::min(kNameBytes, stem.size() + suffix.size() + extension.size());
            name = stem;
            name += WithinBytes(part, room);
            name += suffix;
            name += extension;
        }
        taken.push_back(Folded(name));
        paths.push_back(folder + name);
    }
    return paths;
}

std::vector<std::string> LayerSheetNames(const std::vector<std::string>& layers) {
    std::vector<std::string> names;
    for (const std::string& layer : layers) {
        names.push_back(sheet::UniqueSheetName(layer, names));
    }
    return names;
}

} // namespace tarnwick::cli
