/*
 * Wraps one byte stream in a version 3 compound document and hands it to the sink in file order:
 * header, stream, directory, FAT, DIFAT. PlanSectors fixes the sector numbers beforehand, because
 * the header goes out first and already names sectors that come later. Numbering starts after the
 * header, so the stream begins at sector 0. The order of the writes must match the plan, as the
 * tables are filled from it alone.
 */
#include "platform/sheet/CompoundFileWriter.h"

#include "platform/sheet/LittleEndian.h"

#include <algorithm>

namespace tarnwick::sheet {

namespace {

constexpr uint32_t kSectorSize = 512;
constexpr uint32_t kEntriesPerSector = kSectorSize / 4;
constexpr uint32_t kHeaderDifatEntries = 109;
constexpr uint32_t kMiniStreamCutoff = 4096;
constexpr uint32_t kDifatSector = 0xFFFFFFFC;
constexpr uint32_t kFatSector = 0xFFFFFFFD;
constexpr uint32_t kEndOfChain = 0xFFFFFFFE;
constexpr uint32_t kFreeSector = 0xFFFFFFFF;
constexpr uint32_t kNoStream = 0xFFFFFFFF;

// Rounds up: 4,096 bytes take 8 sectors, 4,097 take 9.
uint32_t SectorsFor(uint64_t bytes) {
    return static_cast<uint32_t>((bytes + kSectorSize - 1) / kSectorSize);
}

struct Layout {
    uint32_t streamSectors = 0;
    uint32_t directorySector = 0;
    uint32_t firstFat = 0;
    uint32_t fatSectors = 0;
    uint32_t firstDifat = 0;
    uint32_t difatSectors = 0;
};

// Stream first, then the directory, the FAT and the DIFAT; the FAT must cover its own sectors
// and the DIFAT's, so both are grown until they cover everything.
Layout PlanSectors(uint64_t streamBytes) {
    Layout layout;
    layout.streamSectors = SectorsFor(streamBytes);
    layout.directorySector = layout.streamSectors;
    // The counts start at zero and can only rise from round to round, so the loop settles. With
    // 127 stream sectors and the directory the total is 128, one FAT sector; counting that one
    // gives 129, which needs two; 130 still needs two, and the loop ends.
    for (;;) {
        const uint32_t total = layout.streamSectors + 1 + layout.fatSectors + layout.difatSectors;
        const uint32_t fat = (total + kEntriesPerSector - 1) / kEntriesPerSector;
        // The header lists the first 109 FAT sectors. A DIFAT sector lists 127 more, its last
        // entry being the link to the next, so 110 to 236 FAT sectors need one and 237 need two.
        const uint32_t difat =
            fat > kHeaderDifatEntries
                ? (fat - kHeaderDifatEntries + kEntriesPerSector - 2) / (kEntriesPerSector - 1)
                : 0;
        if (fat == layout.fatSectors && difat == layout.difatSectors) {
            break;
        }
        layout.fatSectors = fat;
        layout.difatSectors = difat;
    }
    layout.firstFat = layout.directorySector + 1;
    layout.firstDifat = layout.firstFat + layout.fatSectors;
    return layout;
}

// Appends exactly 128 bytes, so four entries fill the directory's sector. Characters are widened
// byte by byte to UTF-16, which is right for ASCII only. The length field counts bytes with the
// terminating zero: "Root Entry" gives 22.
void PutDirectoryEntry(Bytes& out, std::string_view name, uint8_t type, uint32_t child,
                       uint32_t start, uint64_t size) {
    const std::size_t begin = out.size();
    for (char c : name) {
        PutU16(out, static_cast<uint8_t>(c));
    }
    out.resize(begin + 64, 0);
    PutU16(out, name.empty() ? 0 : static_cast<uint16_t>((name.size() + 1) * 2));
    PutU8(out, type);
    PutU8(out, 1); // black: a tree of one node is trivially balanced
    PutU32(out, kNoStream);
    PutU32(out, kNoStream);
    PutU32(out, child);
    out.resize(out.size() + 16 + 4 + 8 + 8, 0); // class id, state bits, creation, modification
    PutU32(out, start);
    PutU64(out, size);
}

} // namespace

void WriteCompoundFile(std::string_view name, std::span<const uint8_t> stream,
                       const ByteSink& write) {
    // The directory states this padded size: a smaller one would send readers to the mini FAT,
    // which the header says is absent.
    const uint64_t streamSize = std::max<uint64_t>(stream.size(), kMiniStreamCutoff);
    const Layout layout = PlanSectors(streamSize);

    Bytes header;
    header.reserve(kSectorSize);
    for (uint8_t b : {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1}) {
        PutU8(header, b);
    }
    header.resize(24, 0);
    PutU16(header, 0x003E); // minor version
    PutU16(header, 0x0003); // major version: 512-byte sectors
    PutU16(header, 0xFFFE); // little-endian
    PutU16(header, 9);      // sector size 2^9
    PutU16(header, 6);      // mini sector size 2^6
    header.resize(40, 0);
    PutU32(header, 0); // directory sector count, unused in version 3
    PutU32(header, layout.fatSectors);
    PutU32(header, layout.directorySector);
    PutU32(header, 0); // transaction signature
    PutU32(header, kMiniStreamCutoff);
    PutU32(header, kEndOfChain); // no mini FAT
    PutU32(header, 0);
    PutU32(header, layout.difatSectors == 0 ? kEndOfChain : layout.firstDifat);
    PutU32(header, layout.difatSectors);
    for (uint32_t i = 0; i < kHeaderDifatEntries; ++i) {
        PutU32(header, i < layout.fatSectors ? layout.firstFat + i : kFreeSector);
    }
    write(header);

    write(stream);
    // Cannot go below zero, as the sectors were planned for at least the stream's size; a stream
    // of 100 bytes gets 3,996 zeros.
    const std::size_t padding =
        static_cast<std::size_t>(layout.streamSectors) * kSectorSize - stream.size();
    write(Bytes(padding, 0));

    Bytes directory;
    directory.reserve(kSectorSize);
    // Child 1 is the position of the stream's entry, written next; the root's own chain is empty
    // because there is no mini stream.
    PutDirectoryEntry(directory, "Root Entry", 5, 1, kEndOfChain, 0);
    PutDirectoryEntry(directory, name, 2, kNoStream, 0, streamSize);
    PutDirectoryEntry(directory, "", 0, kNoStream, 0, 0);
    PutDirectoryEntry(directory, "", 0, kNoStream, 0, 0);
    write(directory);

    Bytes fat;
    fat.reserve(static_cast<std::size_t>(layout.fatSectors) * kSectorSize);
    // Entry s holds the number of the sector after s. The entries below follow in sector order, so
    // a change to the plan must be made here too.
    for (uint32_t s = 0; s + 1 < layout.streamSectors; ++s) {
        PutU32(fat, s + 1);
    }
    PutU32(fat, kEndOfChain); // last stream sector
    PutU32(fat, kEndOfChain); // the directory's single sector
    for (uint32_t s = 0; s < layout.fatSectors; ++s) {
        PutU32(fat, kFatSector);
    }
    for (uint32_t s = 0; s < layout.difatSectors; ++s) {
        PutU32(fat, kDifatSector);
    }
    while (fat.size() < static_cast<std::size_t>(layout.fatSectors) * kSectorSize) {
        PutU32(fat, kFreeSector);
    }
    write(fat);

    Bytes difat;
    // Goes on where the header's list stopped. Without DIFAT sectors the buffer stays empty.
    uint32_t fatIndex = kHeaderDifatEntries;
    for (uint32_t d = 0; d < layout.difatSectors; ++d) {
        for (uint32_t k = 0; k + 1 < kEntriesPerSector; ++k, ++fatIndex) {
            PutU32(difat, fatIndex < layout.fatSectors ? layout.firstFat + fatIndex : kFreeSector);
        }
        PutU32(difat, d + 1 < layout.difatSectors ? layout.firstDifat + d + 1 : kEndOfChain);
    }
    write(difat);
}

} // namespace tarnwick::sheet
