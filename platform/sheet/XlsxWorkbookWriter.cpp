#include "platform/sheet/XlsxWorkbookWriter.h"

#include "platform/sheet/DeflatePieces.h"
#include "platform/sheet/XlsxSheetXml.h"
#include "platform/sheet/XlsxStyles.h"
#include "platform/sheet/ZipWriter.h"

#include <string>
#include <vector>

namespace tarnwick::sheet {

namespace {

constexpr std::string_view kXmlDeclaration =
    "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n";
constexpr std::string_view kRelationships =
    "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">";
constexpr std::string_view kOfficeRelationships =
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships/";
constexpr std::string_view kSpreadsheetType =
    "application/vnd.openxmlformats-officedocument.spreadsheetml.";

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
    PieceDeflater::Sink Sink() {
        return [this](DeflatedPiece&& piece) {
            total.Add(piece);
            pieces.push_back(std::move(piece));
        };
    }
};

void WriteSheet(ZipWriter& zip, const WorkbookModel& book, std::size_t index,
                FreshStarts* freshStarts) {
    const WorksheetModel& sheet = book.sheets[index];
    const SheetCells& cells = sheet.cells;
    HeldPieces head;
    {
        PieceDeflater deflater(book.deflateThreads, head.Sink());
        deflater.Text() = SheetXmlHead(cells, index == 0);
        AppendRowXml(deflater.Text(), book, cells, 1, cells.Row(1));
        deflater.Drain();
    }
    HeldPieces rest;
    {
        PieceDeflater deflater(book.deflateThreads, rest.Sink());
        for (int32_t row = std::max(2, cells.FirstHeldRow()); row <= cells.LastRow(); ++row) {
            AppendRowXml(deflater.Text(), book, cells, row, cells.Row(row));
            deflater.Cut();
        }
        deflater.Text() += kSheetXmlTail;
        deflater.Drain();
    }
    DeflatedTotal total = head.total;
    if (sheet.spool) {
        sheet.spool->Drain();
        total.Add(sheet.spool->Total());
    }
    total.Add(rest.total);
    total.compressedSize += sizeof kDeflateEnd;

    const std::string part = "xl/" + SheetPart(index);
    zip.BeginEntry(part, total);
    const auto write = [&](std::span<const uint8_t> bytes) { zip.Write(bytes); };
    // Each piece was deflated on its own: a reader may begin afresh after any of them.
    std::vector<uint64_t> starts;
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
    zip.Finish();
}

} // namespace tarnwick::sheet
