// The registry of formats: what the command line, the extension rule and the dialog find in it.

#include "export/ExportFormats.h"

#include <gtest/gtest.h>
#include <string>

namespace tarnwick {
namespace {

// Letter case and a leading dot are ignored, and an extension leads to the format that lists it,
// so ".xls" and "XLSX" both give "excel".
TEST(ExportFormats, FoundByNameOrExtensionInAnyLetterCase) {
    for (const auto& [given, name] :
         std::vector<std::pair<std::string, std::string>>{{"excel", "excel"},
                                                          {"XLSX", "excel"},
                                                          {".xls", "excel"},
                                                          {"Xml", "xml"},
                                                          {"txt", "txt"},
                                                          {".TXT", "txt"}}) {
        const ExportFormat* format = FindExportFormat(given);
        ASSERT_NE(format, nullptr) << given;
        EXPECT_EQ(format->name, name) << given;
    }
    // The whole text has to match: "xlsx2" is not taken as "xlsx", and a dot with nothing after it
    // finds nothing.
    for (const char* unknown : {"", "text", "csv", ".", "xlsx2"}) {
        EXPECT_EQ(FindExportFormat(unknown), nullptr) << unknown;
    }
}

TEST(ExportFormats, AnExtensionNoFormatListsIsText) {
    EXPECT_STREQ(ExportFormatForPath("/out/a.XLSX").name, "excel");
    EXPECT_STREQ(ExportFormatForPath("a.xml").name, "xml");
    // Only the last extension counts, here csv, which no format lists.
    EXPECT_STREQ(ExportFormatForPath("a.xml.csv").name, "txt");
    EXPECT_STREQ(ExportFormatForPath("no-extension").name, "txt");
    // A dot in a folder's name does not begin an extension.
    EXPECT_STREQ(ExportFormatForPath("folder.xls/out").name, "txt");
}

TEST(ExportFormats, ValuesAreTheExtensionsThenTheNamesNoneSpells) {
    // Since "xml" and "txt" are extensions as well as names, they appear once; only "excel" is
    // left to add at the end.
    EXPECT_EQ(ExportFormatValues(),
              (std::vector<std::string>{"xls", "xlsx", "xml", "txt", "excel"}));
    for (const std::string& value : ExportFormatValues()) {
        EXPECT_NE(FindExportFormat(value), nullptr) << value;
    }
}

} // namespace
} // namespace tarnwick
