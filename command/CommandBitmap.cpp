#include "command/CommandBitmap.h"

#include <array>
#include <cstddef>
#include <stdexcept>
#include <string_view>

namespace tarnwick {

namespace {

constexpr int kSide = 16;
constexpr int kColours = 16;
constexpr std::size_t kFileHeaderSize = 14;
constexpr std::size_t kInfoHeaderSize = 40;
constexpr std::size_t kPaletteSize = kColours * 4;
// Four bits a pixel: two pixels a byte, and 8 bytes a row is already a multiple of 4.
constexpr std::size_t kRowSize = kSide / 2;
constexpr std::size_t kPixelOffset = kFileHeaderSize + kInfoHeaderSize + kPaletteSize;
constexpr std::size_t kFileSize = kPixelOffset + kRowSize * kSide;

struct Rgb {
    uint8_t red;
    uint8_t green;
    uint8_t blue;
};

// The standard 16-colour palette, in its usual order.
constexpr std::array<Rgb, kColours> kPalette{{
    {0, 0, 0},       // black
    {128, 0, 0},     // dark red
    {0, 128, 0},     // dark green
    {128, 128, 0},   // olive
    {0, 0, 128},     // navy
    {128, 0, 128},   // purple
    {0, 128, 128},   // teal
    {128, 128, 128}, // grey
    {192, 192, 192}, // silver
    {255, 0, 0},     // red
    {0, 255, 0},     // lime
    {255, 255, 0},   // yellow
    {0, 0, 255},     // blue
    {255, 0, 255},   // magenta
    {0, 255, 255},   // cyan
    {255, 255, 255}, // white
}};

// Top row first. Magenta is the background the host makes transparent.
//   . magenta   K black   W white   S silver   G grey
constexpr std::array<std::string_view, kSide> kPicture{{
    ".......KKKKKKKKK",
    ".......KGGGGGGGK",
    "...KKK.KKKKKKKKK",
    "....KK.KWWWKSSSK",
    "...K.K.KKKKKKKKK",
    "..K....KSSSKGGGK",
    ".K.....KKKKKKKKK",
    "KKKKK...........",
    "KWWWKK..........",
    "KWWWKSK.........",
    "KWWWKKK.........",
    "KWWWWWK.........",
    "KWWWWWK.........",
    "KWWWWWK.........",
    "KWWWWWK.........",
    "KKKKKKK.........",
}};

constexpr uint8_t PaletteIndex(char pixel) {
    switch (pixel) {
    case '.':
        return 13;
    case 'K':
        return 0;
    case 'W':
        return 15;
    case 'S':
        return 8;
    case 'G':
        return 7;
    default:
        throw std::logic_error("unknown pixel in the command bitmap");
    }
}

constexpr void PutLittleEndian(std::array<uint8_t, kFileSize>& bytes, std::size_t at,
                               uint32_t value, int size) {
    for (int i = 0; i < size; ++i) {
        bytes[at + i] = static_cast<uint8_t>(value >> (8 * i));
    }
}

constexpr std::array<uint8_t, kFileSize> BmpFile() {
    std::array<uint8_t, kFileSize> bytes{};
    // BITMAPFILEHEADER
    bytes[0] = 'B';
    bytes[1] = 'M';
    PutLittleEndian(bytes, 2, kFileSize, 4);
    PutLittleEndian(bytes, 10, kPixelOffset, 4);
    // BITMAPINFOHEADER; the resolution fields stay 0, as resource compilers leave them.
    PutLittleEndian(bytes, 14, kInfoHeaderSize, 4);
    PutLittleEndian(bytes, 18, kSide, 4);
    PutLittleEndian(bytes, 22, kSide, 4); // positive: rows run bottom-up
    PutLittleEndian(bytes, 26, 1, 2);     // planes
    PutLittleEndian(bytes, 28, 4, 2);     // bits per pixel
    PutLittleEndian(bytes, 34, kRowSize * kSide, 4);
    PutLittleEndian(bytes, 46, kColours, 4);
    // RGBQUAD entries are blue, green, red, reserved.
    for (int i = 0; i < kColours; ++i) {
        const std::size_t at = kFileHeaderSize + kInfoHeaderSize + 4 * i;
        bytes[at] = kPalette[i].blue;
        bytes[at + 1] = kPalette[i].green;
        bytes[at + 2] = kPalette[i].red;
    }
    for (int row = 0; row < kSide; ++row) {
        if (kPicture[row].size() != kSide) {
            throw std::logic_error("a row of the command bitmap is not 16 pixels wide");
        }
        const std::size_t at = kPixelOffset + kRowSize * (kSide - 1 - row);
        for (int column = 0; column < kSide; column += 2) {
            bytes[at + column / 2] = static_cast<uint8_t>(PaletteIndex(kPicture[row][column]) << 4 |
                                                          PaletteIndex(kPicture[row][column + 1]));
        }
    }
    return bytes;
}

constexpr std::array<uint8_t, kFileSize> kCommandBitmap = BmpFile();

} // namespace

std::span<const uint8_t> LoadBitmapResource(int32_t id) {
    if (id == kCommandBitmapResource) {
        return kCommandBitmap;
    }
    return {};
}

} // namespace tarnwick
