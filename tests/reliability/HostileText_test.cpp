// Hostile text through each writer, read back by the independent readers: thousands of random
// strings from a fixed seed (markup, quotes, tabs and line breaks, control characters, lone
// surrogates and other broken UTF-8, letters of every plane) and strings past a cell's limit.
// Every value a format can hold comes back equal; what it cannot hold is replaced as documented:
// XML gives U+FFFD for each character XML 1.0 forbids (export/XmlText.h), the workbook for each
// byte of broken UTF-8 (platform/sheet/Utf.h), and the text file writes values unchanged.

#include "EndToEnd.h"
#include "dialog/Writers.h"
#include "platform/sheet/SheetApplication.h"
#include "tests/export/ExportFixture.h"

#include <algorithm>
#include <filesystem>
#include <map>
#include <random>
#include <sstream>
#include <stdlib.h>

namespace tarnwick {
namespace {

using namespace tarnwick::testing;
using reliability::ReadFile;
using reliability::TextValue;
namespace gt = geometry_type;

// The same seed gives the same strings on each run with the same standard library, so a failure
// can be repeated; the failure messages print it. Another library may turn the same seed into
// other strings, since the standard leaves the distributions' method open.
constexpr uint32_t kSeed = 20241222;
constexpr int kFeatures = 1000;
// The order matters: string f * 3 + i belongs to field i of feature f, and the expected columns
// follow the same order.
const std::vector<std::string> kFields{"A", "B", "C"};
const std::string kFffd = "\xEF\xBF\xBD";

// A piece of a random string, and what each format gives back for it.
struct Atom {
    std::string bytes;
    std::string xml;
    std::string sheet;
};

Atom Same(const std::string& text) {
    return {text, text, text};
}

// Pieces no neighbour can change: broken sequences end in ASCII or stand alone.
std::vector<Atom> Atoms() {
    std::vector<Atom> atoms;
    // Text that a writer or reader could take for something else: "_x0041_" looks like the escape
    // .xlsx uses for a character, "=SUM(A1)" like a formula, "007" and "1e5" like numbers. An XML
    // parser turns a bare CR into LF, so CR comes back only if it was written as a character
    // reference.
    for (const char* markup : {"\"",  "'",   "<",  ">",    "&",  "&amp;",   "]]>",     "<!--",
                               "\t",  "\n",  "\r", "\r\n", " ",  "_x0041_", "_x005F_", "=SUM(A1)",
                               "007", "1e5", "-0", "\x7F", "\\", "%s"}) {
        atoms.push_back(Same(markup));
    }
    // Tab, LF and CR are skipped here because XML 1.0 allows them; they are among the pieces above
    // that come back unchanged.
    for (char c = 0x01; c < 0x20; ++c) {
        if (c != '\t' && c != '\n' && c != '\r') {
            atoms.push_back({std::string(1, c), kFffd, std::string(1, c)});
        }
    }
    // The count constructor is needed: a string made from a literal would end at the NUL and be
    // empty.
    atoms.push_back({std::string(1, '\0'), kFffd, std::string(1, '\0')});
    // Well-formed sequences of two, three and four bytes, which both formats must keep.
    for (const char* letters : {"\xC2\x85", "\xC2\xA0", "\xC3\xA9", "\xD0\x96", "\xD1\x8F",
                                "\xE2\x82\xAC", "\xE2\x84\x96", "\xE6\xBC\xA2", "\xEF\xBB\xBF",
                                "\xF0\x9F\x98\x80", "\xF4\x8F\xBF\xBD", "\xF0\x90\x8D\x88"}) {
        atoms.push_back(Same(letters));
    }
    // U+FFFE and U+FFFF are well-formed UTF-8 that XML forbids.
    atoms.push_back({"\xEF\xBF\xBE", kFffd, "\xEF\xBF\xBE"});
    atoms.push_back({"\xEF\xBF\xBF", kFffd, "\xEF\xBF\xBF"});
    // Lone surrogates as UTF-8 encodes them, and bytes no UTF-8 has.
    atoms.push_back({"\xED\xA0\x80", kFffd, kFffd + kFffd + kFffd});
    // The two counts differ here: XML sees one forbidden character and gives one U+FFFD, the
    // workbook sees three bad bytes and gives three.
    atoms.push_back({"\xED\xBF\xBF", kFffd, kFffd + kFffd + kFffd});
    atoms.push_back({"\x80", kFffd, kFffd});
    atoms.push_back({"\xFF", kFffd, kFffd});
    // Neither byte can belong to a character, so both formats count two.
    atoms.push_back({"\xC0\xAF!", kFffd + kFffd + "!", kFffd + kFffd + "!"});
    // A three-byte character cut after two bytes: one U+FFFD in XML, two in the workbook. Without
    // the "!", a following "\x80" piece would complete it into a valid character and the expected
    // values would be wrong.
    atoms.push_back({"\xE2\x82!", kFffd + "!", kFffd + kFffd + "!"});
    return atoms;
}

// A whole random string with what each format should give back for it, built piece by piece so
// that the expectations never come from the code under test.
struct Hostile {
    std::string bytes;
    std::string xml;
    std::string sheet;
};

// Each call of Next goes on from where the last one stopped, so a string depends on the seed and
// on how many were drawn before it.
class Generator {
public:
    explicit Generator(uint32_t seed) : rng_(seed), atoms_(Atoms()) {}

    Hostile Next() {
        Hostile h;
        // The length counts pieces, not bytes. Zero is possible, so empty strings are tested too.
        const int length = std::uniform_int_distribution<int>(0, 24)(rng_);
        for (int i = 0; i < length; ++i) {
            // About one piece in three is a plain printable ASCII character; the others come from
            // the atoms, each equally likely.
            if (std::uniform_int_distribution<int>(0, 2)(rng_) == 0) {
                const char c =
                    static_cast<char>(std::uniform_int_distribution<int>(0x20, 0x7E)(rng_));
                Append(h, Same(std::string(1, c)));
            } else {
                Append(h,
                       atoms_[std::uniform_int_distribution<size_t>(0, atoms_.size() - 1)(rng_)]);
            }
        }
        return h;
    }

private:
    // The three forms must grow together, or the expectations no longer match the input.
    static void Append(Hostile& h, const Atom& atom) {
        h.bytes += atom.bytes;
        h.xml += atom.xml;
        h.sheet += atom.sheet;
    }
    std::mt19937 rng_;
    std::vector<Atom> atoms_;
};

// LibreOffice holds a cell's text as paragraphs and joins them again with its own breaks: it is
// judged with CR and LF left out on both sides. xlrd and openpyxl judge the breaks.
std::string WithoutLineBreaks(std::string text) {
    std::erase_if(text, [](char c) { return c == '\r' || c == '\n'; });
    return text;
}

// Turns pairs of digits back into bytes, "4142" into "AB". An odd last digit is ignored.
std::string FromHex(const std::string& hex) {
    std::string bytes;
    for (size_t i = 0; i + 1 < hex.size(); i += 2) {
        bytes += static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16));
    }
    return bytes;
}

// Drops the "t:" in front, leaving the bare digits for messages.
std::string Hex(const std::string& bytes) {
    return TextValue(bytes).substr(2);
}

// Calls the exporters within the test process; from EndToEnd.h it takes just the free functions,
// not the fixture.
class HostileText : public ExportFixture {
protected:
    void SetUp() override {
        std::string pattern = ::testing::TempDir() + "tarnwick-hostile-XXXXXX";
        // mkdtemp writes the unique name over the X's in place, so it needs the string's own
        // buffer.
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        folder = pattern;
        platform.services.createExcelApplication = [] { return sheet::CreateSheetApplication(); };
        platform.Install();
    }
    void TearDown() override {
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    }

    // A layer whose features carry the strings, three a feature, in field order.
    void LayerOf(const std::vector<Hostile>& strings) {
        std::vector<memory::FieldDef> fields;
        for (const auto& name : kFields) {
            fields.push_back({name});
        }
        UseLayer(LayerKind::Polyline, gt::kPolyline, fields);
        // The number of strings must be a multiple of three: a feature begun with fewer left would
        // read past the end of the vector.
        for (size_t f = 0; f * kFields.size() < strings.size(); ++f) {
            // The first value is the ID, counted from 1; the text file test expects it at the
            // start of each row.
            std::vector<FieldValue> values{static_cast<int32_t>(f + 1)};
            for (size_t i = 0; i < kFields.size(); ++i) {
                values.push_back(strings[f * kFields.size() + i].bytes);
            }
            layer->Data()->AddFeature(values, FixedPolyline({}));
        }
        for (const auto& name : kFields) {
            SelectField(name);
        }
    }
    std::vector<Hostile> RandomStrings() {
        // A new generator on each call, so every test that asks gets the same 3,000 strings.
        Generator generator(kSeed);
        std::vector<Hostile> strings;
        for (int i = 0; i < kFeatures * static_cast<int>(kFields.size()); ++i) {
            strings.push_back(generator.Next());
        }
        return strings;
    }
    std::vector<std::string> ReadBack(const std::string& format, const std::string& path) {
        const auto read = reliability::Shell(
            std::string(reliability::kPython) + " " +
                reliability::Quote(std::string(RELIABILITY_DIR) + "/read_back.py") + " " + format +
                " " + reliability::Quote(path),
            folder + "/reader.txt");
        // EXPECT rather than ASSERT, which cannot be used in a function that returns a value.
        // After a failure the lines read so far are still returned.
        EXPECT_EQ(read.status, 0) << read.err;
        std::vector<std::string> lines;
        std::istringstream in(read.out);
        // Splitting at line ends works because text values arrive as hex: a line break inside a
        // value cannot cut its line.
        for (std::string line; std::getline(in, line);) {
            lines.push_back(line);
        }
        return lines;
    }
    // The field cells of the rows read back hold what a cell can hold of the strings.
    void ExpectCells(const std::vector<Hostile>& strings, const std::vector<std::string>& read,
                     const std::string& reader);
    // Presets the save dialog's answer, then exports. The path comes back even if the export was
    // refused, so callers check Report() first.
    std::string SaveWorkbook(const std::string& extension) {
        const std::string target = folder + "/hostile." + extension;
        platform.saveDialog->answer = target;
        ExportExcell(dialog);
        return target;
    }

    std::string folder;
};

// Up to a few differences, each with what went in.
class Differences {
public:
    // expected and got as read_back.py gives values.
    void Check(const std::string& where, const std::string& in, const std::string& expected,
               const std::string& got) {
        if (expected == got) {
            return;
        }
        // Counting goes on after the fifth difference but the text stops growing, so a broken
        // writer gives a short message with the true total.
        if (++count_ <= 5) {
            text_ += where + ": in " + Hex(in) + ", expected " + expected + ", got " + got + "\n";
        }
    }
    int Count() const { return count_; }
    const std::string& Text() const { return text_; }

private:
    int count_ = 0;
    std::string text_;
};

TEST_F(HostileText, TextFileHoldsEveryValueUnchanged) {
    const auto strings = RandomStrings();
    LayerOf(strings);
    ExportTXT(dialog);
    ASSERT_EQ(Report(), "<no report>");
    std::string expected = "ID\tA\tB\tC\r\n";
    for (size_t f = 0; f < kFeatures; ++f) {
        expected += std::to_string(f + 1);
        for (size_t i = 0; i < kFields.size(); ++i) {
            expected += "\t" + strings[f * kFields.size() + i].bytes;
        }
        expected += "\r\n";
    }
    // Values may hold tabs and line breaks, so the file cannot be split into rows again and is
    // compared whole. EXPECT_TRUE keeps the hostile bytes out of the failure message.
    EXPECT_TRUE(Output() == expected) << "seed " << kSeed << ": the file differs";
}

TEST_F(HostileText, XmlStaysWellFormedAndGivesBackWhatXmlCanHold) {
    const auto strings = RandomStrings();
    LayerOf(strings);
    ExportGoogleMapXML(dialog);
    ASSERT_EQ(Report(), "<no report>");
    const std::string path = folder + "/hostile.xml";
    reliability::WriteFile(path, Output());
    const auto lint =
        reliability::Shell("xmllint --noout " + reliability::Quote(path), folder + "/lint.txt");
    EXPECT_EQ(lint.status, 0) << lint.err;

    std::map<std::pair<std::string, std::string>, std::string> values;
    for (const auto& line : ReadBack("xml", path)) {
        const auto tab1 = line.find('\t');
        const auto tab2 = line.find('\t', tab1 + 1);
        // The key is the feature and the field name; everything after the second tab is the value.
        values[{line.substr(0, tab1), line.substr(tab1 + 1, tab2 - tab1 - 1)}] =
            line.substr(tab2 + 1);
    }
    Differences differences;
    for (size_t f = 0; f < kFeatures; ++f) {
        for (size_t i = 0; i < kFields.size(); ++i) {
            const Hostile& h = strings[f * kFields.size() + i];
            // The reader counts features from 0 and gives names as text values, so field A of the
            // first feature is "0" and "t:41".
            const auto key = std::pair{std::to_string(f), TextValue(kFields[i])};
            // An empty string is expected as "t:", so a value absent from the XML is a difference
            // even when the input was empty.
            differences.Check("feature " + std::to_string(f + 1) + " " + kFields[i], h.bytes,
                              TextValue(h.xml), values.count(key) ? values[key] : "<missing>");
        }
    }
    EXPECT_EQ(differences.Count(), 0) << "seed " << kSeed << "\n" << differences.Text();
}

class HostileWorkbook : public HostileText, public ::testing::WithParamInterface<const char*> {};

TEST_P(HostileWorkbook, OpensAndGivesBackWhatACellCanHold) {
    const auto strings = RandomStrings();
    LayerOf(strings);
    const std::string path = SaveWorkbook(GetParam());
    ASSERT_EQ(Report(), "<no report>");
    ExpectCells(strings, ReadBack(GetParam(), path), GetParam());
    ExpectCells(strings, ReadBack("libreoffice", path), std::string("libreoffice ") + GetParam());
}

void HostileText::ExpectCells(const std::vector<Hostile>& strings,
                              const std::vector<std::string>& read, const std::string& reader) {
    std::map<std::pair<std::string, std::string>, std::string> cells;
    for (const auto& line : read) {
        const auto tab1 = line.find('\t');
        const auto tab2 = line.find('\t', tab1 + 1);
        cells[{line.substr(0, tab1), line.substr(tab1 + 1, tab2 - tab1 - 1)}] =
            line.substr(tab2 + 1);
    }
    Differences differences;
    for (size_t f = 0; f < kFeatures; ++f) {
        for (size_t i = 0; i < kFields.size(); ++i) {
            const Hostile& h = strings[f * kFields.size() + i];
            // Row 1 holds the headings and column 1 the ID, so feature 0, field A is row 2, column
            // 2.
            const auto key = std::pair{std::to_string(f + 2), std::to_string(i + 2)};
            const bool lines = !reader.starts_with("libreoffice");
            std::string text = lines ? h.sheet : WithoutLineBreaks(h.sheet);
            if (reader == "libreoffice xls") {
                // LibreOffice shows a NUL of an .xls string as "?".
                std::replace(text.begin(), text.end(), '\0', '?');
            }
            // An empty string and a cell the reader does not list count as the same. For
            // LibreOffice this includes strings made of line breaks alone.
            const std::string expected = text.empty() ? "<empty>" : TextValue(text);
            std::string got = cells.count(key) ? cells[key] : "<empty>";
            // Only text values are decoded and stripped. Any other kind is compared as it stands,
            // so text that turned into a number shows up as a difference.
            if (!lines && got.starts_with("t:")) {
                got = WithoutLineBreaks(FromHex(got.substr(2)));
                got = got.empty() ? "<empty>" : TextValue(got);
            }
            differences.Check("row " + key.first + " column " + key.second, h.bytes, expected, got);
        }
    }
    EXPECT_EQ(differences.Count(), 0) << reader << ", seed " << kSeed << "\n" << differences.Text();
}

INSTANTIATE_TEST_SUITE_P(Formats, HostileWorkbook, ::testing::Values("xls", "xlsx"),
                         [](const auto& param) { return std::string(param.param); });

// Hostile strings joined up to a length: "x" pads the last bit.
Hostile LongHostile(size_t length) {
    Generator generator(kSeed + 1);
    Hostile h;
    // Adds whole strings until there are at least that many bytes, so the result can run somewhat
    // past the length. The length counts bytes, not characters.
    while (h.bytes.size() < length) {
        const Hostile next = generator.Next();
        h.bytes += next.bytes;
        h.xml += next.xml;
        h.sheet += next.sheet;
    }
    return h;
}

TEST_F(HostileText, FortyThousandCharactersComeBackWholeFromTextAndXml) {
    const Hostile h = LongHostile(40000);
    LayerOf({h, Hostile{"a", "a", "a"}, Hostile{"b", "b", "b"}});
    ExportTXT(dialog);
    ASSERT_EQ(Report(), "<no report>");
    EXPECT_TRUE(Output() == "ID\tA\tB\tC\r\n1\t" + h.bytes + "\ta\tb\r\n");

    // Drops the text export's file, so that the XML is what gets read next.
    platform.files->files.clear();
    ExportGoogleMapXML(dialog);
    ASSERT_EQ(Report(), "<no report>");
    const std::string path = folder + "/long.xml";
    reliability::WriteFile(path, Output());
    const auto read = ReadBack("xml", path);
    EXPECT_NE(std::find(read.begin(), read.end(), "0\t" + TextValue("A") + "\t" + TextValue(h.xml)),
              read.end());
}

struct LongCell {
    const char* name;
    std::string text;
    const char* refusal; // empty when the cell takes it
};

// GoogleTest finds this by argument type and prints the short name instead of tens of thousands of
// characters.
void PrintTo(const LongCell& c, std::ostream* os) {
    *os << c.name;
}

std::string Repeat(const std::string& piece, size_t times) {
    std::string text;
    for (size_t i = 0; i < times; ++i) {
        text += piece;
    }
    return text;
}

class LongCells : public HostileText,
                  public ::testing::WithParamInterface<std::tuple<const char*, LongCell>> {};

// A cell holds 32,767 UTF-16 units: one more is refused through the error route, the cell
// named, and nothing is saved.
TEST_P(LongCells, HoldUpToTheCellLimitAndRefuseMoreClearly) {
    const auto& [extension, cell] = GetParam();
    LayerOf(
        {Hostile{cell.text, cell.text, cell.text}, Hostile{"a", "a", "a"}, Hostile{"b", "b", "b"}});
    const std::string path = SaveWorkbook(extension);
    if (std::string(cell.refusal).empty()) {
        ASSERT_EQ(Report(), "<no report>");
        const auto read = ReadBack(extension, path);
        EXPECT_NE(std::find(read.begin(), read.end(), "2\t2\t" + TextValue(cell.text)), read.end());
        return;
    }
    // The long text is field A of the first feature, hence row 2, column 2 in the message.
    EXPECT_EQ(Report(), ReportOf("ExportExcell  ", errors::kSpreadsheetError,
                                 std::string("Cannot set the value of cell (row 2, column 2): ") +
                                     cell.refusal));
    EXPECT_FALSE(std::filesystem::exists(path));
}

// The cases show that UTF-16 units count, not bytes. AtTheLimit has 4 units a piece: 4 * 8,191 + 3
// = 32,767. A four-byte character takes two units: 2 * 16,383 + 1 = 32,767 fits, while 2 * 16,384
// = 32,768 is refused.
INSTANTIATE_TEST_SUITE_P(
    Limits, LongCells,
    ::testing::Combine(
        ::testing::Values("xls", "xlsx"),
        ::testing::Values(
            LongCell{"AtTheLimit", Repeat("\xD0\x96<&\"", 8191) + "abc", ""},
            LongCell{"AstralAtTheLimit", Repeat("\xF0\x9F\x98\x80", 16383) + "a", ""},
            LongCell{"OnePastTheLimit", Repeat("x", 32768),
                     "the text has 32,768 characters and a cell holds at most 32,767."},
            LongCell{"AstralPastTheLimit", Repeat("\xF0\x9F\x98\x80", 16384),
                     "the text has 32,768 characters and a cell holds at most 32,767."},
            LongCell{"FortyThousand", Repeat("<&\"'", 10000),
                     "the text has 40,000 characters and a cell holds at most 32,767."})),
    [](const auto& param) {
        // Gives names such as "xls_AtTheLimit"; GoogleTest needs them unique and made of letters,
        // digits and underscores.
        return std::string(std::get<0>(param.param)) + "_" + std::get<1>(param.param).name;
    });

} // namespace
} // namespace tarnwick
