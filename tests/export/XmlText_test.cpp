/*
 * Checks how UTF-8 text becomes XML attribute content, XML names and windows-1251 bytes, and how
 * escaped names are read back. Most checks are tables: a case holds an input and the exact bytes
 * expected, and a short parameterized test calls the function and compares. The escaping that goes
 * straight to windows-1251 is also held against the two separate steps, on chosen and on random
 * bytes. Outside programs judge the code page and a whole document; those tests write scratch
 * files, run a shell command, read its output, and are skipped where a program is absent.
 */
#include "export/XmlText.h"

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <ostream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace tarnwick {
namespace {

// U+FFFD in UTF-8, the character that takes the place of whatever XML cannot hold or UTF-8 does
// not allow.
const std::string kFFFD = "\xEF\xBF\xBD";

// The texts are std::string so that a case can hold a NUL byte by giving its length. The name
// becomes part of the test's name, so it is letters and digits only and unique within its table.
struct TextCase {
    const char* name;
    std::string input;
    std::string expected;
};

// GoogleTest finds this overload by the argument's type and shows the case's name instead of
// dumping its bytes.
void PrintTo(const TextCase& c, std::ostream* os) {
    *os << c.name;
}

// Works for any case type with a member called name, so the tables below share it.
template <typename Case> std::string CaseName(const testing::TestParamInfo<Case>& info) {
    return info.param.name;
}

class XmlEscaped : public testing::TestWithParam<TextCase> {};

// The output starts with "=" to show that the function appends and leaves alone what the string
// already holds.
TEST_P(XmlEscaped, MakesAttributeContent) {
    const TextCase& c = GetParam();
    std::string out = "=";
    AppendXmlEscaped(out, c.input);
    EXPECT_EQ(out, "=" + c.expected);
}

// Malformed input is replaced piece by piece. E2 82 cut short is one replacement, as it began a
// valid sequence; C0 AF is two, as C0 can begin nothing; F4 90 80 80 is four, as 90 may not follow
// F4. An encoded surrogate such as ED A0 80 is the exception, one replacement for its three bytes.
// Tab, line feed and carriage return become references, because a parser would turn them into
// blanks. Some literals are split so that a hex escape does not swallow the letter after it.
INSTANTIATE_TEST_SUITE_P(
    Cases, XmlEscaped,
    testing::Values(
        TextCase{"PlainUnchanged", "Parcel 12/b (north)", "Parcel 12/b (north)"},
        TextCase{"Empty", "", ""},
        TextCase{"MarkupCharacters", "a&b<c>d\"e'f", "a&amp;b&lt;c&gt;d&quot;e'f"},
        TextCase{"AlreadyEscapedTextEscapedAgain", "&amp;", "&amp;amp;"},
        TextCase{"WhitespaceAsReferences", "a\tb\nc\rd\r\n", "a&#9;b&#10;c&#13;d&#13;&#10;"},
        TextCase{"OtherControlsReplaced",
                 std::string("a\x01"
                             "b\x1F"
                             "c\0d",
                             7),
                 "a" + kFFFD + "b" + kFFFD + "c" + kFFFD + "d"},
        TextCase{"DeleteAndC1Kept",
                 "a\x7F"
                 "b\xC2\x85",
                 "a\x7F"
                 "b\xC2\x85"},
        TextCase{"OtherScriptsKept", "Площадь 面積 😀 \xF4\x8F\xBF\xBF",
                 "Площадь 面積 😀 \xF4\x8F\xBF\xBF"},
        TextCase{"ReplacementCharacterKept", kFFFD, kFFFD},
        TextCase{"NonCharactersFFFEAndFFFFReplaced", "\xEF\xBF\xBE|\xEF\xBF\xBF",
                 kFFFD + "|" + kFFFD},
        TextCase{"LoneSurrogateIsOneReplacement",
                 "a\xED\xA0\x80"
                 "b",
                 "a" + kFFFD + "b"},
        TextCase{"SurrogatePairIsTwoReplacements", "\xED\xA0\xBD\xED\xB8\x80", kFFFD + kFFFD},
        TextCase{"StrayContinuationByte",
                 "a\x80"
                 "b",
                 "a" + kFFFD + "b"},
        TextCase{"TruncatedSequenceAtEnd", "a\xE2\x82", "a" + kFFFD},
        TextCase{"TruncatedSequenceBeforeAscii", "\xE2\x82<", kFFFD + "&lt;"},
        TextCase{"OverlongSlash", "\xC0\xAF", kFFFD + kFFFD},
        TextCase{"OverlongThreeBytes", "\xE0\x80\xAF", kFFFD + kFFFD + kFFFD},
        TextCase{"AboveUnicodeRange", "\xF4\x90\x80\x80", kFFFD + kFFFD + kFFFD + kFFFD},
        TextCase{"InvalidLeadBytes", "\xF5\xFF", kFFFD + kFFFD}),
    CaseName<TextCase>);

class XmlNames : public testing::TestWithParam<TextCase> {};

TEST_P(XmlNames, EscapesWhatMayNotStandInAName) {
    const TextCase& c = GetParam();
    EXPECT_EQ(XmlName(c.input), c.expected);
}

// A character that may not stand in its place becomes _xHHHH_, with eight digits beyond U+FFFF.
// Letters that XML allows but windows-1251 lacks, such as 面 and é, are escaped too. An underscore
// is escaped only where "x" and four hex digits follow, since it could then be read as an escape:
// "a_x00e9" becomes "a_x005F_x00e9", while "_x12" stays. That holds even without a closing
// underscore, because the next escaped character would supply one.
INSTANTIATE_TEST_SUITE_P(
    Cases, XmlNames,
    testing::Values(TextCase{"ValidUnchanged", "Shape_Area", "Shape_Area"},
                    TextCase{"InnerPunctuationAllowed", "a-b.c1", "a-b.c1"},
                    TextCase{"EmptyIsUnderscore", "", "_"}, TextCase{"LoneUnderscore", "_", "_"},
                    TextCase{"Blank", "Land use", "Land_x0020_use"},
                    TextCase{"LeadingDigit", "1st", "_x0031_st"},
                    TextCase{"LeadingHyphenAndDot", "-a.", "_x002D_a."},
                    TextCase{"LeadingMiddleDot",
                             "\xC2\xB7"
                             "a\xC2\xB7",
                             "_x00B7_a\xC2\xB7"},
                    TextCase{"MarkupCharacters", "a<b&c\"d'e>",
                             "a_x003C_b_x0026_c_x0022_d_x0027_e_x003E_"},
                    TextCase{"Colon", "gml:id", "gml_x003A_id"},
                    TextCase{"Controls", "a\tb\x01", "a_x0009_b_x0001_"},
                    TextCase{"CyrillicLettersKept", "Площадь_Ёё_ЇїЂђ", "Площадь_Ёё_ЇїЂђ"},
                    TextCase{"LetterlikeSymbolsEscaped", "№1€™", "_x2116_1_x20AC__x2122_"},
                    TextCase{"LettersOutsideTheCodePageEscaped", "面積é", "_x9762__x7A4D__x00E9_"},
                    TextCase{"SupplementaryEightDigits", "a\xF0\x9D\x92\x9C", "a_x0001D49C_"},
                    TextCase{"NonCharacterEscaped", "a\xEF\xBF\xBE", "a_xFFFE_"},
                    TextCase{"EscapeLookalikeEscaped", "_x0041_", "_x005F_x0041_"},
                    TextCase{"LookalikeWithoutClosingEscaped", "a_x00e9", "a_x005F_x00e9"},
                    TextCase{"UnderscoreXWithoutFourHexKept", "_xcoord_x12", "_xcoord_x12"},
                    TextCase{"UpperCaseXKept", "_X0041_", "_X0041_"},
                    TextCase{"InvalidUtf8BecomesReplacement", "a\xFF", "a_xFFFD_"},
                    TextCase{"LeadingInvalidUtf8",
                             "\xED\xA0\x80"
                             "b",
                             "_xFFFD_b"}),
    CaseName<TextCase>);

class XmlNameDecoding : public testing::TestWithParam<TextCase> {};

// Decoding does not fail on text that merely resembles an escape; it hands that text back
// unchanged.
TEST_P(XmlNameDecoding, ReadsEscapes) {
    const TextCase& c = GetParam();
    EXPECT_EQ(XmlNameDecode(c.input), c.expected);
}

// An escape needs four or eight hex digits of either case, a closing underscore and a number that
// is a character. D800 is a surrogate and 110000 lies past the last character, so both stay as
// written. Neighbouring escapes each have their own underscores: "_x0020__x0020_" is two blanks.
INSTANTIATE_TEST_SUITE_P(Cases, XmlNameDecoding,
                         testing::Values(TextCase{"FourDigits", "Land_x0020_use", "Land use"},
                                         TextCase{"EightDigits", "_x0001F600_", "😀"},
                                         TextCase{"LowerCaseHex", "_x00e9_", "é"},
                                         TextCase{"NotHexKept", "_x004G_", "_x004G_"},
                                         TextCase{"UnclosedKept", "_x0041", "_x0041"},
                                         TextCase{"SurrogateKept", "_xD800_", "_xD800_"},
                                         TextCase{"BeyondUnicodeKept", "_x00110000_",
                                                  "_x00110000_"},
                                         TextCase{"AdjacentEscapes", "_x0020__x0020_", "  "}),
                         CaseName<TextCase>);

// Names chosen so that a careless encoder produces text the decoder reads differently.
struct NameCase {
    const char* name;
    std::string input;
};

void PrintTo(const NameCase& c, std::ostream* os) {
    *os << c.name;
}

class XmlNameRoundTrip : public testing::TestWithParam<NameCase> {};

// Holds for valid UTF-8 only. A malformed byte is encoded as U+FFFD and cannot be recovered, so
// such inputs belong in the XmlNames table instead.
TEST_P(XmlNameRoundTrip, DecodesToTheOriginal) {
    const NameCase& c = GetParam();
    EXPECT_EQ(XmlNameDecode(XmlName(c.input)), c.input) << "encoded: " << XmlName(c.input);
}

// In "_x0000 " the blank becomes "_x0020_", whose first underscore would close the lookalike and
// make it read as a NUL; escaping the leading underscore prevents that. In "_x12 3" the same
// underscore follows only two digits, so nothing needs escaping there.
INSTANTIATE_TEST_SUITE_P(Cases, XmlNameRoundTrip,
                         testing::Values(NameCase{"EscapeOfUnderscore", "_x005F_"},
                                         NameCase{"LookalikeClosedByEscapedCharacter", "_x0000 "},
                                         NameCase{"LookalikeOfEightDigits", "_x0000004A_"},
                                         NameCase{"ShortLookalikeBeforeEscape", "_x12 3"},
                                         NameCase{"DoubleUnderscore", "__x0041_"},
                                         NameCase{"UnderscoreBeforeBlank", "_ _"},
                                         NameCase{"EscapesBackToBack", "1 2 3"},
                                         NameCase{"Everything",
                                                  "1 \"Name\" <&>:\t名前 😀 _x0020_ \xEF\xBF\xBF"}),
                         CaseName<NameCase>);

// Both lists run in parallel: expected[i] is the attribute name for fields[i], and the order
// matters because earlier fields get the plainer names.
struct AttributeNamesCase {
    const char* name;
    std::vector<std::string> fields;
    std::vector<std::string> expected;
};

void PrintTo(const AttributeNamesCase& c, std::ostream* os) {
    *os << c.name;
}

class XmlAttributeNamesCases : public testing::TestWithParam<AttributeNamesCase> {};

// The names "id" and "Area" are passed as already taken, so no field may receive them. Apart from
// the exact names, the test checks that each can be traced back to its field.
TEST_P(XmlAttributeNamesCases, AreUniqueAndDecodeToTheFieldNames) {
    const AttributeNamesCase& c = GetParam();
    const auto names = XmlAttributeNames(c.fields, {"id", "Area"});
    EXPECT_EQ(names, c.expected);
    // The field's name, or with a number after it; an empty name is written "_".
    for (size_t i = 0; i < names.size() && i < c.fields.size(); ++i) {
        const std::string decoded = XmlNameDecode(names[i]);
        const std::string field = c.fields[i].empty() ? "_" : c.fields[i];
        // Searching backwards from position 0 can match only at the start, so this asks whether
        // the decoded name begins with the field's name and an underscore. "id_2" passes for the
        // field "id".
        EXPECT_TRUE(decoded == field || decoded.rfind(c.fields[i] + "_", 0) == 0) << names[i];
    }
}

// Names are compared with their case, so "ID" and "area" are free. A name in use gets one more
// character escaped from the left, which changes its spelling but not what it decodes to. When no
// character is left, a number is added and the escaping starts over: four fields "id" become
// "_x0069_d", "_x0069__x0064_", "id_2" and "_x0069_d_2".
INSTANTIATE_TEST_SUITE_P(
    Cases, XmlAttributeNamesCases,
    testing::Values(
        AttributeNamesCase{"FreeNamesAsThey", {"NAME", "ID", "area"}, {"NAME", "ID", "area"}},
        AttributeNamesCase{
            "TakenNamesFirstCharacterEscaped", {"id", "Area"}, {"_x0069_d", "_x0041_rea"}},
        // A namespace declaration would move the element into the namespace; other names that
        // begin with "xml" are well-formed and read back as they are.
        AttributeNamesCase{"NamespaceDeclarationEscapedOtherXmlNamesKept",
                           {"xmlns", "XMLdata", "xMl", "xml", "xmlnsx"},
                           {"_x0078_mlns", "XMLdata", "xMl", "xml", "xmlnsx"}},
        AttributeNamesCase{"RepeatsOneMoreCharacterEscapedEachTime",
                           {"ab", "ab", "ab"},
                           {"ab", "_x0061_b", "_x0061__x0062_"}},
        AttributeNamesCase{"AnEscapedNameIsEscapedFurtherPastItsEscapes",
                           {"1st", "1st"},
                           {"_x0031_st", "_x0031__x0073_t"}},
        AttributeNamesCase{"EmptyAndUnderscore", {"", "_"}, {"_", "_x005F_"}},
        AttributeNamesCase{"MoreRepeatsThanEscapesGetANumber",
                           {"", "", "", ""},
                           {"_", "_x005F_", "_2", "_x005F_2"}},
        AttributeNamesCase{"NumberedNamesStayClearOfTheTakenOnes",
                           {"id", "id", "id", "id"},
                           {"_x0069_d", "_x0069__x0064_", "id_2", "_x0069_d_2"}}),
    CaseName<AttributeNamesCase>);

class Windows1251Cases : public testing::TestWithParam<TextCase> {};

// Runs the appending and the returning form on the same input, so the two cannot drift apart.
TEST_P(Windows1251Cases, ConvertsOrReferences) {
    const TextCase& c = GetParam();
    std::string out = "<";
    AppendWindows1251(out, c.input);
    EXPECT_EQ(out, "<" + c.expected);
    EXPECT_EQ(Utf8ToWindows1251(c.input), c.expected);
}

// A character the code page lacks becomes a decimal reference, so 中 turns into "&#20013;". Markup
// passes through untouched, because the conversion is applied to finished XML. Malformed input is
// written as the reference of U+FFFD, 65533. Byte 98 stands for no character in windows-1251, so
// U+0098 is referenced as well.
INSTANTIATE_TEST_SUITE_P(
    Cases, Windows1251Cases,
    testing::Values(TextCase{"MarkupUnchanged", "<e a=\"1&amp;2\"\t/>\r\n",
                             "<e a=\"1&amp;2\"\t/>\r\n"},
                    TextCase{"Russian", "Привет, Ёж", "\xCF\xF0\xE8\xE2\xE5\xF2, \xA8\xE6"},
                    TextCase{"UkrainianAndSerbian", "ЇїҐґЂђ", "\xAF\xBF\xA5\xB4\x80\x90"},
                    TextCase{"PunctuationOfTheCodePage", "€№™…«»", "\x88\xB9\x99\x85\xAB\xBB"},
                    TextCase{"NoBreakSpace", "\xC2\xA0", "\xA0"},
                    TextCase{"LatinOutsideReferenced", "Àé", "&#192;&#233;"},
                    TextCase{"CyrillicOutsideReferenced", "ЀѐӘ", "&#1024;&#1104;&#1240;"},
                    TextCase{"TheGapAt98IsNoCharacter", "\xC2\x98", "&#152;"},
                    TextCase{"CjkAndEmoji", "中😀", "&#20013;&#128512;"},
                    TextCase{"InvalidUtf8",
                             "a\xFF"
                             "b\xE2\x82",
                             "a&#65533;b&#65533;"},
                    TextCase{"Surrogate", "\xED\xB0\x80", "&#65533;"}),
    CaseName<TextCase>);

// The order matters: converting first would add references whose "&" the escaping would then
// escape again, making "&amp;#20013;" of 中.
std::string EscapedThen1251(std::string_view utf8) {
    std::string escaped;
    AppendXmlEscaped(escaped, utf8);
    return Utf8ToWindows1251(escaped);
}

class XmlEscaped1251 : public testing::TestWithParam<TextCase> {};

// The expected bytes guard against both ways being wrong alike, and the comparison with the two
// steps against their drifting apart. IsPlainAttributeText must be true exactly when the output
// equals the input, so text with Cyrillic letters is not plain even though nothing in it is
// escaped.
TEST_P(XmlEscaped1251, IsTheEscapingThenTheCodePageInOnePass) {
    const TextCase& c = GetParam();
    std::string out = "=";
    AppendXmlEscaped1251(out, c.input);
    EXPECT_EQ(out, "=" + c.expected);
    EXPECT_EQ(out, "=" + EscapedThen1251(c.input));
    EXPECT_EQ(IsPlainAttributeText(c.input), out == "=" + c.input);
}

// The long cases put escapes and Cyrillic letters between and after long plain runs, and one
// begins with a letter that is not ASCII. In D0 < D0 C0 D1 8F both D0 bytes lack their second byte
// and C0 is never valid, so three references appear around "&lt;", while D1 8F is я, byte FF.
// U+D7FF and U+E000, the neighbours of the surrogate range, must come through as themselves, 55295
// and 57344.
INSTANTIATE_TEST_SUITE_P(
    Cases, XmlEscaped1251,
    testing::Values(
        TextCase{"Empty", "", ""},
        TextCase{"PlainRunAroundEscapes", "a&b<c>d\"e'f\tg\nh\ri",
                 "a&amp;b&lt;c&gt;d&quot;e'f&#9;g&#10;h&#13;i"},
        TextCase{"LongPlainRunsAroundEscapes",
                 "Parcel 12/b (north)<abcdefg\xD0\x96hijklmnopqrstuv\"wxyz0123456\x7F\x01",
                 "Parcel 12/b (north)&lt;abcdefg\xC6hijklmnopqrstuv&quot;wxyz0123456\x7F&#65533;"},
        TextCase{
            "LongTextBeginningOtherwise",
            "\xD0\x96 abcdefghijklmnopqrstuvwxyz0123456789 abcdefghijklmnopqrstuvwxyz&<>",
            "\xC6 abcdefghijklmnopqrstuvwxyz0123456789 abcdefghijklmnopqrstuvwxyz&amp;&lt;&gt;"},
        TextCase{"ControlsAndNul", std::string("\x01\x1F\0\x7F", 4),
                 "&#65533;&#65533;&#65533;\x7F"},
        TextCase{"CyrillicAndPunctuationToBytes", "Ёж №5 — «ъ»",
                 "\xA8\xE6 \xB9\x35 \x97 \xAB\xFA\xBB"},
        TextCase{"LackingCharactersReferenced", "é\xC2\x85\xC2\x98中😀",
                 "&#233;&#133;&#152;&#20013;&#128512;"},
        TextCase{"ReplacementCharacterReferenced", kFFFD, "&#65533;"},
        TextCase{"NonCharactersAndSurrogates", "\xEF\xBF\xBE\xEF\xBF\xBF\xED\xA0\x80\xED\xBF\xBF",
                 "&#65533;&#65533;&#65533;&#65533;"},
        TextCase{"TwoByteLeadCutShort", "\xD0", "&#65533;"},
        TextCase{"TwoByteLeadBeforeAscii", "\xD0<\xD0\xC0\xD1\x8F",
                 "&#65533;&lt;&#65533;&#65533;\xFF"},
        TextCase{"OverlongsAndBeyondUnicode", "\xC0\xAF\xC1\xBF\xE0\x80\xAF\xF4\x90\x80\x80",
                 "&#65533;&#65533;&#65533;&#65533;&#65533;&#65533;&#65533;&#65533;&#65533;&#65533;&"
                 "#65533;"},
        TextCase{"TruncatedLongSequences", "\xE2\x82\xF0\x9F\x98<", "&#65533;&#65533;&lt;"},
        TextCase{"StrayContinuationAndBadLeads", "\x80\xBF\xF5\xFF",
                 "&#65533;&#65533;&#65533;&#65533;"},
        TextCase{"HighestCharacters", "\xF4\x8F\xBF\xBF\xEF\xBF\xBD\xED\x9F\xBF\xEE\x80\x80",
                 "&#1114111;&#65533;&#55295;&#57344;"}),
    CaseName<TextCase>);

// Random byte strings drawn mostly from the pieces where the two passes could part ways.
TEST(XmlEscaped1251Random, MatchesTheTwoPassesOnRandomBytes) {
    // Single bytes: ASCII escaped and not, and lead and trailing bytes of every kind.
    constexpr char kBytes[] =
        "aZ &<>\"'\t\n\r\0\x1F\x7F\xC2\xD0\xD1\xDF\xE0\xE2\xED\xEF\xF0\xF4\xF5"
        "\xFF\x80\x8F\x90\x9F\xA0\xBF\xC0\xC1";
    std::vector<std::string> pieces = {"Ж",
                                       "€",
                                       "\xEF\xBF\xBD",
                                       "\xEF\xBF\xBE",
                                       "\xED\xA0\x80",
                                       "\xF0\x9F\x98\x80",
                                       "Parcel 12/b",
                                       "0123456789abcdef"};
    // Goes by the array's size and not by a string length, because the list holds a NUL; the last
    // element, the literal's own terminator, is left out.
    for (size_t k = 0; k + 1 < sizeof kBytes; ++k) {
        pieces.emplace_back(1, kBytes[k]);
    }
    // The fixed seed makes a failing input come up again on the next run.
    std::mt19937 random(1251);
    // Counts draws, not bytes; 0 is included, so empty input occurs as well.
    std::uniform_int_distribution<size_t> length(0, 40);
    std::uniform_int_distribution<size_t> piece(0, pieces.size() - 1);
    std::uniform_int_distribution<int> byte(0, 255);
    for (int n = 0; n < 5000; ++n) {
        // Long text is taken another way, by words where it begins with plain text.
        std::string input = n % 4 == 0 ? "Parcel 12/b north " : "";
        for (size_t k = length(random); k > 0; --k) {
            // One draw in four any byte at all, the others a chosen piece.
            input += byte(random) < 64 ? std::string(1, static_cast<char>(byte(random)))
                                       : pieces[piece(random)];
        }
        std::string out;
        AppendXmlEscaped1251(out, input);
        // An ASSERT, so the loop ends at the first mismatch instead of reporting up to 5000.
        ASSERT_EQ(out, EscapedThen1251(input)) << testing::PrintToString(input);
        ASSERT_EQ(IsPlainAttributeText(input), out == input) << testing::PrintToString(input);
    }
}

// Runs a shell command line; standard output goes to `output`.
int RunShell(const std::string& command, const std::filesystem::path& output) {
    // Error output goes to the same file, so a caller can show it or check that there was none.
    // The result is the raw status of std::system, where 0 means success. The path stands in
    // single quotes: blanks in it are fine, a single quote is not.
    return std::system((command + " >'" + output.string() + "' 2>&1").c_str());
}

// Asks the shell itself, so a name is looked up on the PATH and an absolute path works too.
bool HaveProgram(const std::string& name) {
    return std::system(("command -v " + name + " >/dev/null 2>&1").c_str()) == 0;
}

// Reads in binary so that line ends and high bytes stay as they are. A file that cannot be opened
// gives an empty string.
std::string ReadFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The stream closes on return, so a command started afterwards finds the whole content.
void WriteFile(const std::filesystem::path& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary);
    out << bytes;
}

// Owns a directory under the system's temporary one and deletes it with all its files when the
// test's scope ends, also when a failed ASSERT leaves the test early.
class ScratchDirectory {
public:
    ScratchDirectory() {
        // The clock's count sets the directory's name apart from those of other runs.
        const auto stamp = std::chrono::steady_clock::now().time_since_epoch().count();
        path_ = std::filesystem::temp_directory_path() / ("xmltext_test_" + std::to_string(stamp));
        std::filesystem::create_directories(path_);
    }
    ~ScratchDirectory() { std::filesystem::remove_all(path_); }
    const std::filesystem::path& Path() const { return path_; }

private:
    std::filesystem::path path_;
};

// Has iconv turn the upper half of the code page into UTF-8 and back, then converts the same UTF-8
// with Utf8ToWindows1251. ASCII is left out, as it is the same in both encodings.
TEST(Windows1251, MatchesIconvOnEveryCharacterOfTheCodePage) {
    if (!HaveProgram("iconv")) {
        GTEST_SKIP() << "iconv not installed";
    }
    ScratchDirectory dir;
    std::string codePage;
    for (int b = 0x80; b <= 0xFF; ++b) {
        // No character is assigned to this byte, so iconv would reject the file. 127 bytes remain.
        if (b != 0x98) {
            codePage += static_cast<char>(b);
        }
    }
    WriteFile(dir.Path() / "cp1251.bin", codePage);
    ASSERT_EQ(
        RunShell("iconv -f WINDOWS-1251 -t UTF-8 '" + (dir.Path() / "cp1251.bin").string() + "'",
                 dir.Path() / "utf8.txt"),
        0);
    const std::string utf8 = ReadFile(dir.Path() / "utf8.txt");
    ASSERT_EQ(
        RunShell("iconv -f UTF-8 -t WINDOWS-1251 '" + (dir.Path() / "utf8.txt").string() + "'",
                 dir.Path() / "back.bin"),
        0);

    EXPECT_EQ(Utf8ToWindows1251(utf8), ReadFile(dir.Path() / "back.bin"));
    // The check before compares with iconv's way back, this one with the bytes at the start, so a
    // loss in iconv's own round trip would show as well.
    EXPECT_EQ(Utf8ToWindows1251(utf8), codePage);
}

// Value and name have separate expectations because they lose different things. XML 1.0 cannot
// hold a control character even as a reference, so a value gets U+FFFD for it, whereas a name
// spells it out as _x0001_ and gives it back.
struct Hostile {
    const char* name;
    std::string input;
    std::string value;       // as read back from an attribute value
    std::string decodedName; // as read back from an element name, decoded
};

// No text here may be empty: the reader's output is split at white space, and an empty field would
// shift those after it. Malformed UTF-8 is the one thing that comes back changed from names as
// well as values.
std::vector<Hostile> HostileStrings() {
    return {
        {"Quotes", "He said \"hi\" & 'bye'", "He said \"hi\" & 'bye'", "He said \"hi\" & 'bye'"},
        {"Markup", "<e a=\"1\"/> ]]> &amp;", "<e a=\"1\"/> ]]> &amp;", "<e a=\"1\"/> ]]> &amp;"},
        {"Whitespace", "\ttab\nline\rcr\r\n  ", "\ttab\nline\rcr\r\n  ", "\ttab\nline\rcr\r\n  "},
        {"Cyrillic", "Площадь участка №5 — «центр» Ёё", "Площадь участка №5 — «центр» Ёё",
         "Площадь участка №5 — «центр» Ёё"},
        {"Cjk", "面積 日本語", "面積 日本語", "面積 日本語"},
        {"Emoji", "😀 𝄞", "😀 𝄞", "😀 𝄞"},
        {"Latin", "Àé ü ß", "Àé ü ß", "Àé ü ß"},
        {"Controls",
         "a\x01"
         "b\x1F"
         "c",
         "a" + kFFFD + "b" + kFFFD + "c",
         "a\x01"
         "b\x1F"
         "c"},
        {"NonCharacter", "x\xEF\xBF\xBEy", "x" + kFFFD + "y", "x\xEF\xBF\xBEy"},
        {"InvalidUtf8", "bad\xFF\xC0!", "bad" + kFFFD + kFFFD + "!", "bad" + kFFFD + kFFFD + "!"},
        {"Surrogate", "s\xED\xA0\x80", "s" + kFFFD, "s" + kFFFD},
        {"LeadingDigitAndColon", "1st:x_x0041_", "1st:x_x0041_", "1st:x_x0041_"},
    };
}

// Takes two digits at a time, so "d096" becomes the bytes D0 96. A digit left over at the end is
// ignored, and std::stoi throws where no hex digit is found.
std::string FromHex(const std::string& hex) {
    std::string bytes;
    for (size_t i = 0; i + 1 < hex.size(); i += 2) {
        bytes += static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16));
    }
    return bytes;
}

// An independent parser reads back what the escaping and the code-page conversion produced.
TEST(XmlText, DocumentRoundTripsThroughIndependentParsers) {
    if (!HaveProgram("xmllint") || !HaveProgram("/usr/bin/python3")) {
        GTEST_SKIP() << "xmllint or /usr/bin/python3 not installed";
    }
    const std::vector<Hostile> cases = HostileStrings();
    // The declared encoding has to match what AppendWindows1251 writes, since the parsers decode
    // the file by it.
    std::string document = "<?xml version=\"1.0\" encoding=\"windows-1251\"?>\r\n<root>\r\n";
    for (const Hostile& c : cases) {
        std::string line = "<v a=\"";
        AppendXmlEscaped(line, c.input);
        // Each case adds three elements: one with the text as a value, one named after it, and one
        // with an attribute named after it. The reading script relies on these groups of three.
        line += "\"/><" + XmlName(c.input) + "/><w " + XmlName(c.input) + "=\"\"/>\r\n";
        // Converts the whole line, markup included. Characters outside the code page become
        // references, which XML allows in a value but not in a name; this works because XmlName
        // has already escaped such characters.
        AppendWindows1251(document, line);
    }
    document += "</root>\r\n";

    ScratchDirectory dir;
    const auto file = dir.Path() / "hostile.xml";
    WriteFile(file, document);
    // A document that is not well-formed ends the test here, with the parser's own message shown.
    ASSERT_EQ(RunShell("xmllint --noout '" + file.string() + "'", dir.Path() / "lint.txt"), 0)
        << ReadFile(dir.Path() / "lint.txt");
    // Warnings need not change the exit status, so the output has to be empty too.
    EXPECT_EQ(ReadFile(dir.Path() / "lint.txt"), "");

    // One line per case: value, element name, attribute name, as hex of their UTF-8.
    const std::string script = "import sys, xml.etree.ElementTree as ET\n"
                               "r = list(ET.parse(sys.argv[1]).getroot())\n"
                               "h = lambda s: s.encode('utf-8').hex()\n"
                               "for i in range(0, len(r), 3):\n"
                               "    print(h(r[i].get('a')), h(r[i + 1].tag),\n"
                               "          h(list(r[i + 2].attrib)[0]))\n";
    // The script prints hex so that white space, control characters and the console's encoding
    // cannot disturb what is read back.
    WriteFile(dir.Path() / "read.py", script);
    ASSERT_EQ(RunShell("/usr/bin/python3 '" + (dir.Path() / "read.py").string() + "' '" +
                           file.string() + "'",
                       dir.Path() / "read.txt"),
              0)
        << ReadFile(dir.Path() / "read.txt");

    std::istringstream lines(ReadFile(dir.Path() / "read.txt"));
    // Elements come back in document order, so the lines follow the order of the cases. Names are
    // decoded here, because the parser returns them still in their escaped form.
    for (const Hostile& c : cases) {
        std::string value, element, attribute;
        ASSERT_TRUE(lines >> value >> element >> attribute) << c.name;
        EXPECT_EQ(FromHex(value), c.value) << c.name;
        EXPECT_EQ(XmlNameDecode(FromHex(element)), c.decodedName) << c.name;
        EXPECT_EQ(XmlNameDecode(FromHex(attribute)), c.decodedName) << c.name;
    }
}

} // namespace
} // namespace tarnwick
