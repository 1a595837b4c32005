// The .xlsx files, as Debian's openpyxl reads them.

#include "ExternalReaders.h"
#include "SampleWorkbook.h"
#include "TempFolder.h"
#include "platform/sheet/SheetApplication.h"
#include "platform/sheet/XlsxWorkbookWriter.h"

#include <gtest/gtest.h>

namespace tarnwick::sheet {
namespace {

using testing::ReadWorkbook;

// Each test gets a fresh application and folder, fills a book through the same interface the
// product uses, saves it, and judges the file by what an outside reader prints.
class XlsxWorkbookWriter : public ::testing::Test {
protected:
    // The path is the same on each call, so a second Save within one test targets the first file
    // again.
    std::string Save(excel::IWorkbook& book) {
        const std::string path = folder_.File("layer.xlsx");
        book.SaveAs(path, excel::xlNoChange, excel::xlLocalSessionChanges, excel::kLocaleEnglishUS);
        return path;
    }
    std::shared_ptr<excel::IApplication> app_ = CreateSheetApplication();
    testing::TempFolder folder_;
};

TEST_F(XlsxWorkbookWriter, CarriesValuesTypesAndTextFormat) {
    auto book = testing::FillSampleWorkbook(*app_);
    EXPECT_EQ(ReadWorkbook(Save(*book), "values"), testing::ExpectedSampleValues());
}

// Fifteen significant digits are not enough here: 0.30000000000000004 would come back as 0.3, and
// the float 0.1 widened to double as 0.100000001490116.
TEST_F(XlsxWorkbookWriter, NumbersThatNeedSeventeenDigitsReachLibreOfficeExact) {
    auto book = testing::FillSampleWorkbook(*app_);
    const std::string values = testing::ReadThroughLibreOffice(Save(*book), folder_.Path());
    for (const char* exact :
         {"2,3: number 0.30000000000000004\n", "3,3: number 0.3333333333333333\n",
          "7,5: number 0.10000000149011612\n", "6,3: number 1e+308\n"}) {
        EXPECT_NE(values.find(exact), std::string::npos) << exact << values;
    }
}

TEST_F(XlsxWorkbookWriter, CarriesTheHeaderLookAndTheSameWidthsAsXls) {
    auto book = testing::FillSampleWorkbook(*app_);
    const std::string xlsx = ReadWorkbook(Save(*book), "styles");
    const std::string header =
        "format=General bold=1 colour=auto borders=thin,thin,thin,thin fill=solid/FFC0C0C0\n";
    // The sample's header row has five cells, so the expected text is five lines, from "1,1: " to
    // "1,5: ".
    std::string expectedHeader;
    for (int c = 1; c <= 5; ++c) {
        expectedHeader += "1," + std::to_string(c) + ": " + header;
    }
    // The dump's first line is skipped, and only as many characters as the five header lines take
    // are compared.
    EXPECT_EQ(xlsx.substr(xlsx.find('\n') + 1, expectedHeader.size()), expectedHeader);
    EXPECT_NE(xlsx.find("2,1: format=@ bold=0 colour=auto borders=None,None,None,None"),
              std::string::npos)
        << xlsx;

    // The same book is saved again with the same arguments; only the extension differs.
    const std::string xlsPath = folder_.File("layer.xls");
    book->SaveAs(xlsPath, excel::xlNoChange, excel::xlLocalSessionChanges, excel::kLocaleEnglishUS);
    const std::string xls = ReadWorkbook(xlsPath, "styles");
    // Takes everything from the first width line on. If a dump has none, substr throws and the
    // test fails.
    auto widths = [](const std::string& dump) { return dump.substr(dump.find("width 1:")); };
    EXPECT_EQ(widths(xlsx), widths(xls));
}

TEST_F(XlsxWorkbookWriter, HoldsRowsPastTheXlsLimit) {
    auto book = app_->Workbooks()->Add(excel::kLocaleEnglishUS);
    auto sheet = book->Worksheets(1);
    sheet->Cells(1, 1)->SetValue(std::string("ID"));
    // One row past the 65,536 of .xls; column 300 below is likewise past its 256 columns.
    sheet->Cells(65537, 1)->SetValue(std::string("last"));
    sheet->Cells(65537, 300)->SetValue(2.5);
    EXPECT_EQ(ReadWorkbook(Save(*book), "summary"),
              "size 65537 300\n1,1: text \"ID\"\n65537,1: text \"last\"\n65537,300: number 2.5\n");
}

} // namespace
} // namespace tarnwick::sheet
