/*
 * Turns a workbook model into the byte stream of a BIFF8 (.xls) workbook. A first pass over the
 * cells gathers which styles and texts are used and numbers them. The globals are then written
 * with fonts, formats, looks and shared texts in that numbering, and the sheets follow, whose cell
 * records refer to those numbers. The globals hold each sheet's position, known only later, so it
 * is left 0 and filled in as each sheet starts. Positions count from the start of the buffer,
 * which must therefore hold nothing but this stream.
 */
#include "platform/sheet/Biff8Writer.h"

#include "platform/sheet/ColumnFit.h"
#include "platform/sheet/Palette.h"
#include "platform/sheet/Utf.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <deque>
#include <future>
#include <limits>
#include <map>
#include <optional>
#include <string_view>
#include <utility>

namespace tarnwick::sheet {

namespace {

enum : uint16_t {
    kBof = 0x0809,
    kEof = 0x000A,
    kCodepage = 0x0042,
    kWindow1 = 0x003D,
    kDateMode = 0x0022,
    kFont = 0x0031,
    kFormat = 0x041E,
    kXf = 0x00E0,
    kStyle = 0x0293,
    kBoundSheet = 0x0085,
    kSst = 0x00FC,
    kContinue = 0x003C,
    kExtSst = 0x00FF,
    kDefColWidth = 0x0055,
    kColInfo = 0x007D,
    kDimensions = 0x0200,
    kRow = 0x0208,
    kLabelSst = 0x00FD,
    kNumber = 0x0203,
    kRk = 0x027E,
    kBlank = 0x0201,
    kWindow2 = 0x023E,
};

// Most data bytes a record may hold, its 4-byte header not counted; longer data has to go on in
// CONTINUE records.
constexpr std::size_t kMaxRecordData = 8224;
constexpr uint16_t kFirstCustomFormat = 164;
// Style looks take XF 0 to 14, which puts the default cell look at 15 and the first other style in
// use at 16.
constexpr uint16_t kStyleXfCount = 15;
constexpr uint16_t kDefaultCellXf = 15;
constexpr uint16_t kAutomaticFontColor = 0x7FFF;
constexpr uint16_t kAutomaticLineColor = 0x40;
constexpr uint16_t kRowsPerBlock = 32;

// Built-in number formats of the English (United States) version; others need FORMAT records.
const std::map<std::string_view, uint16_t> kBuiltInFormats = {
    {"General", 0},
    {"0", 1},
    {"0.00", 2},
    {"#,##0", 3},
    {"#,##0.00", 4},
    {"0%", 9},
    {"0.00%", 10},
    {"0.00E+00", 11},
    {"# ?/?", 12},
    {"# ?\?/??", 13},
    {"m/d/yyyy", 14},
    {"d-mmm-yy", 15},
    {"d-mmm", 16},
    {"mmm-yy", 17},
    {"h:mm AM/PM", 18},
    {"h:mm:ss AM/PM", 19},
    {"h:mm", 20},
    {"h:mm:ss", 21},
    {"m/d/yyyy h:mm", 22},
    {"#,##0 ;(#,##0)", 37},
    {"#,##0 ;[Red](#,##0)", 38},
    {"#,##0.00;(#,##0.00)", 39},
    {"#,##0.00;[Red](#,##0.00)", 40},
    {"mm:ss", 45},
    {"[h]:mm:ss", 46},
    {"mmss.0", 47},
    {"##0.0E+0", 48},
    {"@", 49},
};

uint8_t LineStyleCode(int16_t lineStyle) {
    switch (lineStyle) {
    case 1: // continuous
        return 1;
    case -4115: // dash
        return 3;
    case -4118: // dot
        return 4;
    case -4119: // double
        return 6;
    case 4: // dash dot
        return 9;
    case 5: // dash dot dot
        return 11;
    case 13: // slanted dash dot
        return 13;
    default:
        return 0;
    }
}

// Frames one record: type, 2-byte length, data. Begin leaves the length 0 and End fills it in, so
// the data can be written straight to the buffer in between. The object can be used again after
// End, which WriteSst does for its continuations.
class RecordWriter {
public:
    explicit RecordWriter(Bytes& out) : out_(out) {}
    void Begin(uint16_t type) {
        PutU16(out_, type);
        start_ = out_.size();
        PutU16(out_, 0);
    }
    void End() { PatchU16(out_, start_, static_cast<uint16_t>(out_.size() - start_ - 2)); }
    std::size_t Used() const { return out_.size() - start_ - 2; }
    std::size_t RecordStart() const { return start_ - 2; }

private:
    Bytes& out_;
    std::size_t start_ = 0;
};

// Tells whether the high byte of each UTF-16 unit is zero and can be dropped. One wider character
// makes the whole text two bytes a unit.
bool FitsOneByte(const std::u16string& text) {
    return std::all_of(text.begin(), text.end(), [](char16_t c) { return c <= 0xFF; });
}

void PutChars(Bytes& out, const std::u16string& text, std::size_t from, std::size_t count,
              bool oneByte) {
    for (std::size_t i = from; i < from + count; ++i) {
        if (oneByte) {
            PutU8(out, static_cast<uint8_t>(text[i]));
        } else {
            PutU16(out, text[i]);
        }
    }
}

// Text with a 1-byte length (names) or a 2-byte length (format codes).
void PutUnicodeString(Bytes& out, std::string_view utf8, bool shortLength) {
    // Lengths count UTF-16 units, not UTF-8 bytes: "é" counts 1, and a character outside the basic
    // plane counts 2.
    const std::u16string text = ToUtf16(utf8);
    const bool oneByte = FitsOneByte(text);
    if (shortLength) {
        PutU8(out, static_cast<uint8_t>(text.size()));
    } else {
        PutU16(out, static_cast<uint16_t>(text.size()));
    }
    PutU8(out, oneByte ? 0 : 1);
    PutChars(out, text, 0, text.size(), oneByte);
}

void PutBof(Bytes& out, uint16_t type) {
    RecordWriter r(out);
    r.Begin(kBof);
    PutU16(out, 0x0600);
    PutU16(out, type);
    PutU16(out, 0x0DBB); // build
    PutU16(out, 0x07CC); // year
    PutU32(out, 0);      // file history
    PutU32(out, 0x06);   // lowest version that can read the file
    r.End();
}

void PutSimple(Bytes& out, uint16_t type, std::initializer_list<uint16_t> fields) {
    RecordWriter r(out);
    r.Begin(type);
    for (uint16_t f : fields) {
        PutU16(out, f);
    }
    r.End();
}

// The part of a style that makes a font. Equal keys share one FONT record, the default key stands
// for font 0, and the ordering lets the key index a map.
struct FontKey {
    bool bold = false;
    int16_t color = -4105;
    auto operator<=>(const FontKey&) const = default;
};

// What the globals need to know about the cells: which looks and texts are used, and the order
// their records get.
struct Usage {
    std::vector<uint16_t> xfOfStyle;   // our style index -> XF index, 0 when unused
    std::vector<uint16_t> usedStyles;  // in XF order, from XF 16 on
    std::vector<uint32_t> sstOfString; // pool index -> SST index, UINT32_MAX when unused
    std::vector<uint32_t> sstStrings;  // pool indexes in SST order
    uint32_t textCells = 0;
};

// Walks the cells in sheet, row and column order and numbers styles and texts by first appearance.
// If the first cells have styles 0, 7, 3 and 7, style 0 keeps XF 15, style 7 gets 16 and style 3
// gets 17. Pool entries that no cell uses get no number and so no record.
Usage GatherUsage(const WorkbookModel& book) {
    Usage usage;
    usage.xfOfStyle.assign(book.styles.Size(), 0);
    // Set beforehand so that style 0 does not count as new: in this table 0 means not numbered
    // yet, which is free because XF 0 is a style look, not a cell's.
    usage.xfOfStyle[0] = kDefaultCellXf;
    usage.sstOfString.assign(book.strings.Size(), std::numeric_limits<uint32_t>::max());
    for (const auto& sheet : book.sheets) {
        for (int32_t row = 1; row <= sheet.cells.LastRow(); ++row) {
            for (const Cell& cell : sheet.cells.Row(row)) {
                if (cell.kind == CellKind::Absent) {
                    continue;
                }
                if (usage.xfOfStyle[cell.style] == 0) {
                    usage.xfOfStyle[cell.style] =
                        static_cast<uint16_t>(kDefaultCellXf + 1 + usage.usedStyles.size());
                    usage.usedStyles.push_back(cell.style);
                }
                if (cell.kind == CellKind::Text) {
                    ++usage.textCells;
                    auto& sst = usage.sstOfString[cell.payload];
                    if (sst == std::numeric_limits<uint32_t>::max()) {
                        sst = static_cast<uint32_t>(usage.sstStrings.size());
                        usage.sstStrings.push_back(cell.payload);
                    }
                }
            }
        }
    }
    return usage;
}

class GlobalsWriter {
public:
    GlobalsWriter(const WorkbookModel& book, const Usage& usage, Bytes& out)
        : book_(book), usage_(usage), out_(out) {}

    // Returns the offsets of the BOUNDSHEET stream positions, to patch once the sheets are out.
    std::vector<std::size_t> Write() {
        PutBof(out_, 0x0005);
        PutSimple(out_, kCodepage, {1200});
        PutSimple(out_, kWindow1, {0, 0, 0x3000, 0x1E00, 0x0038, 0, 0, 1, 0x0258});
        PutSimple(out_, kDateMode, {0});
        // The order matters: WriteXfs looks up the font and format numbers that the two calls
        // before it record, and the format expects the records in this sequence.
        WriteFonts();
        WriteFormats();
        WriteXfs();
        PutSimple(out_, kStyle, {0x8000, 0xFF00}); // Normal, built in
        std::vector<std::size_t> positions;
        for (const auto& sheet : book_.sheets) {
            RecordWriter r(out_);
            r.Begin(kBoundSheet);
            // Taken after the record header, so it points at the 4 bytes that the caller
            // overwrites with the sheet's start.
            positions.push_back(out_.size());
            PutU32(out_, 0);
            PutU8(out_, 0); // visible
            PutU8(out_, 0); // worksheet
            PutUnicodeString(out_, sheet.name, true);
            r.End();
        }
        WriteSst();
        PutSimple(out_, kEof, {});
        return positions;
    }

private:
    void PutFont(const FontKey& key) {
        RecordWriter r(out_);
        r.Begin(kFont);
        PutU16(out_, 200); // 10 points, in twips
        // Bit 0 is the old bold flag; some readers look only at it, others only at the weight.
        PutU16(out_, key.bold ? 0x0001 : 0x0000);
        PutU16(out_, key.color == -4105 ? kAutomaticFontColor : Biff8ColorIndex(key.color));
        PutU16(out_, key.bold ? 700 : 400);
        PutU16(out_, 0); // no super- or subscript
        PutU8(out_, 0);  // no underline
        PutU8(out_, 2);  // swiss family
        PutU8(out_, 0);  // ANSI character set
        PutU8(out_, 0);
        PutUnicodeString(out_, "Arial", true);
        r.End();
    }

    void WriteFonts() {
        // Fonts 0 to 3 are the defaults; index 4 is never written and the next font is 5.
        for (int i = 0; i < 4; ++i) {
            PutFont(FontKey{});
        }
        uint16_t next = 5;
        // Styles that differ only in number format, border or fill give the same key and share a
        // font. The default key is skipped, as font 0 already serves it and WriteXfs gives it that
        // number.
        for (uint16_t style : usage_.usedStyles) {
            const CellStyle& s = book_.styles.At(style);
            const FontKey key{s.bold, s.fontColor};
            if (key != FontKey{} && !fonts_.contains(key)) {
                fonts_.emplace(key, next++);
                PutFont(key);
            }
        }
    }

    // Gives each number format in use its number in the file. A built-in code needs no record:
    // "0.00" is simply 2. Other codes get 164, 165 and so on, in order of first use.
    void WriteFormats() {
        uint16_t next = kFirstCustomFormat;
        for (uint16_t style : usage_.usedStyles) {
            const uint16_t format = book_.styles.At(style).numberFormat;
            if (formats_.contains(format)) {
                continue;
            }
            const std::string& code = book_.styles.Format(format);
            if (auto builtIn = kBuiltInFormats.find(code); builtIn != kBuiltInFormats.end()) {
                formats_.emplace(format, builtIn->second);
                continue;
            }
            formats_.emplace(format, next);
            RecordWriter r(out_);
            r.Begin(kFormat);
            PutU16(out_, next++);
            PutUnicodeString(out_, code, false);
            r.End();
        }
    }

    // Writes one look. The protection field also carries the parent: 0xFFF5 marks a style look,
    // 0x0001 a locked cell look whose parent is XF 0. In a cell look, the top six bits of the used
    // field say which groups of attributes are its own.
    void PutXf(uint16_t font, uint16_t format, uint16_t protection, uint8_t used,
               const CellStyle& style) {
        RecordWriter r(out_);
        r.Begin(kXf);
        PutU16(out_, font);
        PutU16(out_, format);
        PutU16(out_, protection);
        PutU8(out_, 0x20); // general alignment, bottom
        PutU8(out_, 0);
        PutU8(out_, 0);
        PutU8(out_, used);
        const uint32_t line = LineStyleCode(style.borderLineStyle);
        const uint32_t lineColor = line == 0 ? 0 : kAutomaticLineColor;
        // The same line goes on all four sides, 4 bits each, with the left and right colours above
        // them; the next word holds the top and bottom colours. A continuous line (1) gives 0x1111
        // for the sides and 0x20401111 in all.
        PutU32(out_, line | line << 4 | line << 8 | line << 12 | lineColor << 16 | lineColor << 23);
        // An interior colour outside the palette leaves the cell unfilled. A filled cell has the
        // solid pattern, which shows the foreground colour, so the interior colour goes into the
        // foreground field; 0x40 and 0x41 are the automatic foreground and background.
        const bool filled = style.interiorColor >= 1 && style.interiorColor <= kPaletteSize;
        PutU32(out_, lineColor | lineColor << 7 | (filled ? 1u : 0u) << 26);
        const uint16_t fore = filled ? Biff8ColorIndex(style.interiorColor) : 0x40;
        const uint16_t back = filled ? 0x40 : 0x41;
        PutU16(out_, static_cast<uint16_t>(fore | back << 7));
        r.End();
    }

    // Fifteen style looks and the default cell look come first, so the first style in use lands on
    // XF 16, the number GatherUsage gave it. A change in how many are written here has to be made
    // there too.
    void WriteXfs() {
        const CellStyle plain;
        PutXf(0, 0, 0xFFF5, 0x00, plain);
        for (uint16_t i = 1; i < kStyleXfCount; ++i) {
            PutXf(i <= 4 ? (i <= 2 ? 1 : 2) : 0, 0, 0xFFF5, 0xF4, plain);
        }
        PutXf(0, 0, 0x0001, 0x00, plain);
        for (uint16_t style : usage_.usedStyles) {
            const CellStyle& s = book_.styles.At(style);
            const FontKey key{s.bold, s.fontColor};
            const uint16_t font = key == FontKey{} ? 0 : fonts_.at(key);
            // Every attribute is given in the cell's own record rather than inherited.
            PutXf(font, formats_.at(s.numberFormat), 0x0001, 0xFC, s);
        }
    }

    void WriteSst() {
        const auto unique = static_cast<uint32_t>(usage_.sstStrings.size());
        // At least 8 texts a bucket, and more when needed to keep the index within 128 entries:
        // 2000 texts give (2000 + 127) / 128 = 16 a bucket and so 125 buckets.
        const uint32_t perBucket = std::max<uint32_t>(8, (unique + 127) / 128);
        std::vector<std::pair<uint32_t, uint16_t>> buckets;

        RecordWriter r(out_);
        r.Begin(kSst);
        PutU32(out_, usage_.textCells);
        PutU32(out_, unique);
        auto startContinue = [&] {
            r.End();
            r.Begin(kContinue);
        };
        for (uint32_t i = 0; i < unique; ++i) {
            const std::u16string text = ToUtf16(book_.strings.At(usage_.sstStrings[i]));
            const bool oneByte = FitsOneByte(text);
            const std::size_t unit = oneByte ? 1 : 2;
            // A text that starts with a surrogate pair needs room for both halves at once, as the
            // pair may not be split.
            const std::size_t leadUnits =
                !oneByte && text.size() > 1 && text[0] >= 0xD800 && text[0] < 0xDC00 ? 2 : 1;
            // The length and flags never stand apart from the first character.
            if (r.Used() + 3 + leadUnits * unit > kMaxRecordData) {
                // A text that begins in the new record needs no extra width byte; only one cut in
                // the middle does.
                startContinue();
            }
            // Noted after any break, so that the position, and the offset counted from the record
            // header, refer to the record the text really begins in.
            if (i % perBucket == 0) {
                buckets.emplace_back(static_cast<uint32_t>(out_.size()),
                                     static_cast<uint16_t>(out_.size() - r.RecordStart()));
            }
            PutU16(out_, static_cast<uint16_t>(text.size()));
            PutU8(out_, oneByte ? 0 : 1);
            std::size_t done = 0;
            while (done < text.size()) {
                // How many units still fit in this record. A first text of 10000 one-byte
                // characters starts with 8 + 3 = 11 bytes used, so 8213 go here; the next turn
                // finds no room and opens a CONTINUE, where the remaining 1787 follow the width
                // byte.
                std::size_t fit = std::min((kMaxRecordData - r.Used()) / unit, text.size() - done);
                // A surrogate pair never straddles two records: each part is decoded alone.
                if (!oneByte && fit > 0 && done + fit < text.size() &&
                    text[done + fit - 1] >= 0xD800 && text[done + fit - 1] < 0xDC00) {
                    --fit;
                }
                if (fit == 0) {
                    startContinue();
                    PutU8(out_, oneByte ? 0 : 1); // each continuation states its own width
                    continue;
                }
                PutChars(out_, text, done, fit, oneByte);
                done += fit;
            }
        }
        r.End();

        RecordWriter e(out_);
        e.Begin(kExtSst);
        PutU16(out_, static_cast<uint16_t>(perBucket));
        for (const auto& [position, offset] : buckets) {
            PutU32(out_, position);
            PutU16(out_, offset);
            PutU16(out_, 0);
        }
        e.End();
    }

    const WorkbookModel& book_;
    const Usage& usage_;
    Bytes& out_;
    std::map<FontKey, uint16_t> fonts_;
    std::map<uint16_t, uint16_t> formats_;
};

// A cell record is needed for every value, and for a blank only when it has a look of its own.
bool IsWritten(const Cell& cell) {
    // The row extents, the cell records and the sheet's dimensions all rest on this one test, so
    // that they agree.
    return cell.kind != CellKind::Absent && !(cell.kind == CellKind::Blank && cell.style == 0);
}

// The RK form holds 30-bit integers and doubles whose low 34 bits are zero, both exactly.
std::optional<uint32_t> RkValue(const SheetCells& cells, const Cell& cell) {
    if (cell.kind == CellKind::Integer) {
        const auto v = static_cast<int32_t>(cell.payload);
        // The value moves up two bits and bit 1 marks it as an integer: 5 becomes 22. Integers
        // outside -536870912 to 536870911 go on to the test for doubles.
        if (v >= -(1 << 29) && v < (1 << 29)) {
            return (static_cast<uint32_t>(v) << 2) | 2u;
        }
    }
    const uint64_t bits = std::bit_cast<uint64_t>(cells.Number(cell));
    // Only the upper 30 bits need keeping, and the two flag bits below them are then 0, which
    // marks a plain double: 0.5 is 0x3FE0000000000000 and becomes 0x3FE00000.
    if ((bits & 0x3FFFFFFFFull) == 0) {
        return static_cast<uint32_t>(bits >> 32);
    }
    return std::nullopt;
}

// The ROW records and cell records of the rows from `from` to `to`, a block of 32 rows at a time;
// `from` begins a block.
void PutRowBlocks(const SheetCells& cells, const Usage& usage, int32_t from, int32_t to,
                  Bytes& out) {
    for (int32_t blockStart = from; blockStart <= to; blockStart += kRowsPerBlock) {
        const int32_t blockEnd = std::min(to, blockStart + kRowsPerBlock - 1);
        for (int32_t row = blockStart; row <= blockEnd; ++row) {
            const auto rowCells = cells.Row(row);
            const auto first = std::find_if(rowCells.begin(), rowCells.end(), IsWritten);
            if (first == rowCells.end()) {
                continue;
            }
            const auto last = std::find_if(rowCells.rbegin(), rowCells.rend(), IsWritten);
            RecordWriter r(out);
            r.Begin(kRow);
            PutU16(out, static_cast<uint16_t>(row - 1));
            PutU16(out, static_cast<uint16_t>(first - rowCells.begin()));
            // One past the last written column: with the last cell at index 4, the difference is
            // 5. The file counts rows and columns from 0, while the model counts rows from 1.
            PutU16(out, static_cast<uint16_t>(rowCells.rend() - last));
            PutU16(out, 0x00FF); // default height
            PutU32(out, 0);
            PutU32(out, 0x000F0100); // default cell look, reserved bit 8
            r.End();
        }
        for (int32_t row = blockStart; row <= blockEnd; ++row) {
            const auto rowCells = cells.Row(row);
            for (std::size_t c = 0; c < rowCells.size(); ++c) {
                const Cell& cell = rowCells[c];
                if (!IsWritten(cell)) {
                    continue;
                }
                RecordWriter r(out);
                const uint16_t xf = usage.xfOfStyle[cell.style];
                auto head = [&](uint16_t type) {
                    r.Begin(type);
                    PutU16(out, static_cast<uint16_t>(row - 1));
                    PutU16(out, static_cast<uint16_t>(c));
                    PutU16(out, xf);
                };
                switch (cell.kind) {
                case CellKind::Text:
                    head(kLabelSst);
                    PutU32(out, usage.sstOfString[cell.payload]);
                    break;
                case CellKind::Integer:
                case CellKind::Number:
                    if (auto rk = RkValue(cells, cell)) {
                        head(kRk);
                        PutU32(out, *rk);
                    } else {
                        head(kNumber);
                        PutF64(out, cells.Number(cell));
                    }
                    break;
                default:
                    head(kBlank);
                    break;
                }
                r.End();
            }
        }
    }
}

// The rows' blocks, made a stretch of rows at a time on as many threads as the workbook may use
// and put in order: the same bytes whatever the threads.
void PutRows(const SheetCells& cells, const Usage& usage, unsigned threads, Bytes& out) {
    // A multiple of 32 rows, so that each stretch begins a block and the bytes equal those of a
    // single pass: 5000 rows are cut into stretches from 1, 2049 and 4097.
    constexpr int32_t kStretch = 64 * kRowsPerBlock;
    const int32_t last = cells.LastRow();
    if (threads <= 1 || last <= kStretch) {
        PutRowBlocks(cells, usage, 1, last, out);
        return;
    }
    std::deque<std::future<Bytes>> pending;
    const auto putOldest = [&] {
        const Bytes made = pending.front().get();
        pending.pop_front();
        out.insert(out.end(), made.begin(), made.end());
    };
    for (int32_t from = 1; from <= last; from += kStretch) {
        // Keeps at most as many stretches in work or waiting as there are threads, which also
        // bounds the memory held. Taking the oldest first joins the bytes in row order.
        while (pending.size() >= threads) {
            putOldest();
        }
        const int32_t to = std::min(last, from + kStretch - 1);
        // Each task writes only to its own buffer; the cells and the usage are shared, so nothing
        // may change them until the last result is taken.
        pending.push_back(std::async(std::launch::async, [&cells, &usage, from, to] {
            Bytes made;
            PutRowBlocks(cells, usage, from, to, made);
            return made;
        }));
    }
    while (!pending.empty()) {
        putOldest();
    }
}

// The first sheet is the one selected and shown when the workbook opens.
void WriteSheet(const WorksheetModel& sheet, bool firstSheet, const Usage& usage, unsigned threads,
                Bytes& out) {
    const SheetCells& cells = sheet.cells;
    PutBof(out, 0x0010);
    PutSimple(out, kDefColWidth, {8});
    for (const auto& [column, width] : cells.ColumnWidths()) {
        // A sheet of this format has 256 columns. Leaving the loop here relies on the widths
        // coming in ascending column order.
        if (column > 256) {
            break;
        }
        const auto c = static_cast<uint16_t>(column - 1);
        const uint16_t coldx = Biff8ColumnWidth(width);
        PutSimple(out, kColInfo, {c, c, coldx, kDefaultCellXf, 0x0006, 0});
    }

    // An empty sheet keeps lastRow and lastColumn at -1, which makes all four bounds 0. Otherwise
    // the ends are one past the last: cells in rows 3 to 10 and columns B to D give rows 2 and 10,
    // columns 1 and 4.
    int32_t firstRow = 0, lastRow = -1, firstColumn = std::numeric_limits<int32_t>::max(),
            lastColumn = -1;
    for (int32_t row = 1; row <= cells.LastRow(); ++row) {
        const auto rowCells = cells.Row(row);
        for (std::size_t c = 0; c < rowCells.size(); ++c) {
            if (IsWritten(rowCells[c])) {
                if (lastRow < 0) {
                    firstRow = row - 1;
                }
                lastRow = row - 1;
                firstColumn = std::min(firstColumn, static_cast<int32_t>(c));
                lastColumn = std::max(lastColumn, static_cast<int32_t>(c));
            }
        }
    }
    {
        RecordWriter r(out);
        r.Begin(kDimensions);
        PutU32(out, lastRow < 0 ? 0 : static_cast<uint32_t>(firstRow));
        PutU32(out, static_cast<uint32_t>(lastRow + 1));
        PutU16(out, static_cast<uint16_t>(lastRow < 0 ? 0 : firstColumn));
        PutU16(out, static_cast<uint16_t>(lastColumn + 1));
        PutU16(out, 0);
        r.End();
    }

    PutRows(cells, usage, threads, out);

    // Grid lines, headings, zeros, the automatic grid colour and outline symbols; the first
    // sheet also selected and shown.
    const uint16_t options = firstSheet ? 0x06B6 : 0x00B6;
    PutSimple(out, kWindow2, {options, 0, 0, 0x40, 0, 0, 0, 0, 0});
    PutSimple(out, kEof, {});
}

} // namespace

Bytes Biff8WorkbookStream(const WorkbookModel& book) {
    const Usage usage = GatherUsage(book);
    Bytes out;
    std::size_t cellCount = 0;
    for (const auto& sheet : book.sheets) {
        cellCount += static_cast<std::size_t>(sheet.cells.LastRow()) *
                     static_cast<std::size_t>(std::max(1, sheet.cells.LastColumn()));
    }
    // A rough guess that saves reallocations: a cell record with an RK value or a text takes 14
    // bytes, one with a full double 18.
    out.reserve(4096 + cellCount * 16);
    const std::vector<std::size_t> positions = GlobalsWriter(book, usage, out).Write();
    for (std::size_t s = 0; s < book.sheets.size(); ++s) {
        // The sheet starts where the buffer now ends, so its position has to be taken before
        // WriteSheet adds to it.
        PatchU32(out, positions[s], static_cast<uint32_t>(out.size()));
        WriteSheet(book.sheets[s], s == 0, usage, book.deflateThreads, out);
    }
    return out;
}

} // namespace tarnwick::sheet
