// What the source holds reaches the file as it is, end to end through the command-line host and
// judged by the independent readers: identifiers that look like numbers stay texts on every
// workbook row.

#include "EndToEnd.h"

#include <algorithm>

namespace tarnwick::reliability {
namespace {

bool Holds(const std::vector<std::string>& lines, const std::string& line) {
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

// Parcel codes a spreadsheet would read as numbers, each on a line of three vertices.
const char* kParcels = R"({"type":"FeatureCollection","features":[
{"type":"Feature","properties":{"code":"007"},
 "geometry":{"type":"LineString","coordinates":[[0,0],[1,0],[2,0]]}},
{"type":"Feature","properties":{"code":"01001"},
 "geometry":{"type":"LineString","coordinates":[[0,1],[1,1],[2,1]]}},
{"type":"Feature","properties":{"code":"1E5"},
 "geometry":{"type":"LineString","coordinates":[[0,2],[1,2],[2,2]]}}]})";

const char* kCodes[] = {"007", "01001", "1E5"};

class IdentifiersOnVertexRows : public EndToEnd,
                                public ::testing::WithParamInterface<const char*> {};

TEST_P(IdentifiersOnVertexRows, StayTheTextsTheLayerStores) {
    const std::string data = FromGeoJson("parcels.gpkg", kParcels, "parcels");
    const std::string target = Path(std::string("parcels.") + GetParam());
    const Outcome run = Run({data, "-o", target, "--id", "code", "--vertices", "-q"});
    ASSERT_TRUE(EndedWith(run, {0}));

    const auto read = ReadBack(GetParam(), target);
    const auto shown = ReadBack("libreoffice", target);
    for (int feature = 0; feature < 3; ++feature) {
        for (int vertex = 0; vertex < 3; ++vertex) {
            const std::string cell = std::to_string(2 + feature * 3 + vertex) + "\t1\t";
            EXPECT_TRUE(Holds(read, cell + TextValue(kCodes[feature]))) << cell;
            EXPECT_TRUE(Holds(shown, cell + TextValue(kCodes[feature]))) << "LibreOffice " << cell;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Formats, IdentifiersOnVertexRows, ::testing::Values("xls", "xlsx"),
                         [](const auto& param) { return std::string(param.param); });

} // namespace
} // namespace tarnwick::reliability
