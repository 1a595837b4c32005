/*
 * Turns a workbook model into the parts of a package and passes them to a ZipWriter from front to
 * back. The small parts are built whole as strings, but a worksheet is deflated into pieces first,
 * because BeginEntry wants the entry's total before its first byte. WriteSheet therefore gathers
 * the head with row 1, the spool and the held rows, sums their totals and then writes them in that
 * same order. Part names and rId numbers are worked out from the sheet's index in several
 * functions, which have to agree.
 */
#include "platform/sheet/XlsxWorkbookWriter.h"

#include "platform/sheet/DeflatePieces.h"
#include "platform/sheet/RowWindow.h"
#include "platform/sheet/XlsxSheetXml.h"
#include "platform/sheet/XlsxStyles.h"
#include "platform/sheet/ZipWriter.h"

#include <algorithm>
#include <deque>
#include <future>
#include <string>
#include <vector>

namespace tarnwick::sheet {

namespace {

constexpr std::string_view kXmlDeclaration =
    "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n";
// The element is left open here: the functions that use it append their entries and the closing
// tag.
constexpr std::string_view kRelationships =
    "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">";
constexpr std::string_view kOfficeRelationships =
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships/";
constexpr std::string_view kSpreadsheetType =
    "application/vnd.openxmlformats-officedocument.spreadsheetml.";

// The path is relative to the xl folder, as the workbook's relationships need it: index 0 gives
// worksheets/sheet1.xml. Callers that name the part from the package's root put xl/ before it.
std::string SheetPart(std::size_t index) {
    return "worksheets/sheet" + std::to_string(index + 1) + ".xml";
}

std::string ContentTypes(std::size_t sheets) {
    std::string out(kXmlDeclaration);
    out += "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
           "<Default Extension=\"rels\" "
           "ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
           "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
           "<Override PartName=\"/xl/workbook.xml\" ContentType=\"";
    out += kSpreadsheetType;
    out += "sheet.main+xml\"/><Override PartName=\"/xl/styles.xml\" ContentType=\"";
    out += kSpreadsheetType;
    out += "styles+xml\"/>";
    for (std::size_t i = 0; i < sheets; ++i) {
        out += "<Override PartName=\"/xl/" + SheetPart(i) + "\" ContentType=\"";
        out += kSpreadsheetType;
        out += "worksheet+xml\"/>";
    }
    out += "</Types>";
    return out;
}

// The arguments go in unescaped, so the type and the target must hold no characters special to
// XML.
std::string Relationship(std::size_t id, std::string_view type, const std::string& target) {
    return "<Relationship Id=\"rId" + std::to_string(id) + "\" Type=\"" + std::string(type) +
           "\" Target=\"" + target + "\"/>";
}

std::string PackageRelationships() {
    std::string out(kXmlDeclaration);
    out += kRelationships;
    out += Relationship(1, std::string(kOfficeRelationships) + "officeDocument", "xl/workbook.xml");
    out += "</Relationships>";
    return out;
}

// Sheet i takes rId i + 1, the id WorkbookXml refers to, and the styles take the next free one:
// with three sheets, rId1 to rId3 are sheets and rId4 is the styles.
std::string WorkbookRelationships(std::size_t sheets) {
    std::string out(kXmlDeclaration);
    out += kRelationships;
    for (std::size_t i = 0; i < sheets; ++i) {
        out += Relationship(i + 1, std::string(kOfficeRelationships) + "worksheet", SheetPart(i));
    }
    out += Relationship(sheets + 1, std::string(kOfficeRelationships) + "styles", "styles.xml");
    out += "</Relationships>";
    return out;
}

std::string WorkbookXml(const WorkbookModel& book) {
    std::string out(kXmlDeclaration);
    out += "<workbook xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
           "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\">"
           "<bookViews><workbookView/></bookViews><sheets>";
    for (std::size_t i = 0; i < book.sheets.size(); ++i) {
        out += "<sheet name=\"";
        // The name is free text from the model, unlike the numbers around it, so it goes through
        // AppendXlsxText instead of being appended as it is.
        AppendXlsxText(out, book.sheets[i].name);
        out += "\" sheetId=\"" + std::to_string(i + 1) + "\" r:id=\"rId" + std::to_string(i + 1) +
               "\"/>";
    }
    out += "</sheets></workbook>";
    return out;
}

// Deflated pieces kept in memory until the entry's sizes are all known.
struct HeldPieces {
    std::vector<DeflatedPiece> pieces;
    DeflatedTotal total;
    // The sink keeps a pointer to this object, which must stay in place and outlive it.
    PieceDeflater::Sink Sink() {
        return [this](DeflatedPiece&& piece) {
            // Counted before the move, which may leave the piece empty.
            total.Add(piece);
            pieces.push_back(std::move(piece));
        };
    }
};

// The held rows from `from` to `to` as XML deflated in pieces, the sheet's tail after them when
// they are its last.
std::vector<DeflatedPiece> DeflateRows(const WorkbookModel& book, const SheetCells& cells,
                                       int32_t from, int32_t to, bool last) {
    std::vector<DeflatedPiece> pieces;
    std::string text;
    // The size is tested after a whole row, so the text can run past kPieceSize; the extra eighth
    // leaves room for that.
    text.reserve(PieceDeflater::kPieceSize + PieceDeflater::kPieceSize / 8);
    for (int32_t row = from; row <= to; ++row) {
        AppendRowXml(text, book, cells, row, cells.Row(row));
        if (text.size() >= PieceDeflater::kPieceSize) {
            pieces.push_back(DeflatePiece(text));
            text.clear();
        }
    }
    // The tail goes in even when the range holds no row, so the last batch closes the sheet's XML
    // whatever it contains.
    if (last) {
        text += kSheetXmlTail;
    }
    if (!text.empty()) {
        pieces.push_back(DeflatePiece(text));
    }
    return pieces;
}

// The rows the sheet holds after row 1, and its tail: made into XML and deflated a batch of rows
// at a time on as many threads as the workbook may use, handed to the sink in order. The batches
// are the same whatever the threads, and so are the bytes.
void DeflateHeldRows(const WorkbookModel& book, const SheetCells& cells,
                     const PieceDeflater::Sink& sink) {
    const unsigned threads = std::max(book.deflateThreads, 1u);
    std::deque<std::future<std::vector<DeflatedPiece>>> pending;
    const auto deliver = [&](std::vector<DeflatedPiece> pieces) {
        for (auto& piece : pieces) {
            sink(std::move(piece));
        }
    };
    const int32_t last = cells.LastRow();
    // Row 1 belongs to the head, hence the 2. A sheet whose last row is 1 still gets one pass:
    // from 2 to 1 is an empty range, final is true, and the batch yields the tail alone.
    for (int32_t from = std::max(2, cells.FirstHeldRow());; from += kSpoolBatch) {
        const int32_t to = std::min(last, from + kSpoolBatch - 1);
        const bool final = to >= last;
        if (threads == 1) {
            deliver(DeflateRows(book, cells, from, to, final));
        } else {
            // Nothing changes the workbook while it is saved: the batches only read it.
            while (pending.size() >= threads) {
                // Waiting for the oldest batch keeps the order and bounds the deflated batches in
                // memory to the thread count; get also rethrows what a batch threw.
                deliver(pending.front().get());
                pending.pop_front();
            }
            // The bounds are captured by value because the loop moves on. The references stay
            // valid even when an exception leaves this function, since the future of std::async
            // waits for its task when destroyed.
            pending.push_back(std::async(std::launch::async, [&book, &cells, from, to, final] {
                return DeflateRows(book, cells, from, to, final);
            }));
        }
        if (final) {
            break;
        }
    }
    while (!pending.empty()) {
        deliver(pending.front().get());
        pending.pop_front();
    }
}

void WriteSheet(ZipWriter& zip, const WorkbookModel& book, std::size_t index,
                FreshStarts* freshStarts) {
    const WorksheetModel& sheet = book.sheets[index];
    const SheetCells& cells = sheet.cells;
    HeldPieces head;
    {
        PieceDeflater deflater(book.deflateThreads, head.Sink());
        deflater.Text() = SheetXmlHead(cells, index == 0);
        AppendRowXml(deflater.Text(), book, cells, 1, cells.Row(1));
        // The totals and pieces in head are read further down, so the deflater's remaining text
        // must have reached them by then.
        deflater.Drain();
    }
    HeldPieces rest;
    DeflateHeldRows(book, cells, rest.Sink());
    DeflatedTotal total = head.total;
    if (sheet.spool) {
        // Drained before its total is read, so that the total covers the last spooled rows too.
        sheet.spool->Drain();
        total.Add(sheet.spool->Total());
    }
    total.Add(rest.total);
    // The closing bytes carry no text, so they add to the compressed size alone.
    total.compressedSize += sizeof kDeflateEnd;

    const std::string part = "xl/" + SheetPart(index);
    zip.BeginEntry(part, total);
    const auto write = [&](std::span<const uint8_t> bytes) { zip.Write(bytes); };
    // Each piece was deflated on its own: a reader may begin afresh after any of them.
    std::vector<uint64_t> starts;
    // Offsets count from the start of the entry's deflated data: pieces of 100, 40 and 60 bytes
    // give 100, 140 and 200. Position 0 is not listed, and the last offset is where kDeflateEnd
    // begins.
    uint64_t at = 0;
    const auto passed = [&](uint64_t size) {
        at += size;
        starts.push_back(at);
    };
    for (const auto& piece : head.pieces) {
        write(piece.data);
        passed(piece.data.size());
    }
    if (sheet.spool) {
        sheet.spool->CopyTo(write);
        for (uint64_t size : sheet.spool->PieceSizes()) {
            passed(size);
        }
    }
    for (const auto& piece : rest.pieces) {
        write(piece.data);
        passed(piece.data.size());
    }
    write(kDeflateEnd);
    if (freshStarts != nullptr) {
        (*freshStarts)[part] = std::move(starts);
    }
}

} // namespace

void WriteXlsxWorkbook(const WorkbookModel& book,
                       const std::function<void(std::span<const uint8_t>)>& write,
                       FreshStarts* freshStarts) {
    ZipWriter zip(write);
    const std::size_t sheets = book.sheets.size();
    zip.AddEntry("[Content_Types].xml", ContentTypes(sheets));
    zip.AddEntry("_rels/.rels", PackageRelationships());
    zip.AddEntry("xl/workbook.xml", WorkbookXml(book));
    zip.AddEntry("xl/_rels/workbook.xml.rels", WorkbookRelationships(sheets));
    zip.AddEntry("xl/styles.xml", StylesXml(book.styles));
    for (std::size_t i = 0; i < sheets; ++i) {
        WriteSheet(zip, book, i, freshStarts);
    }
    // An exception before this point leaves the output without its central directory.
    zip.Finish();
}

} // namespace tarnwick::sheet
