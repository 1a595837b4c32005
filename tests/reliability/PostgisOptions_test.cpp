// GDAL's options on a real PostgreSQL with PostGIS, through the command-line host: a statement
// the server runs as the layer, a table of two geometry columns exported by either, and a
// spatial filter the server applies. One server for the whole program.

#include "EndToEnd.h"
#include "tests/support/PostgisServer.h"

#include <sstream>

namespace tarnwick::reliability {
namespace {

using testing::PostgisServer;

const std::string kParcels = std::string(PROJECT_DIR) + "/examples/parcels.gpkg";

class Server : public ::testing::Environment {
public:
    void SetUp() override {
        server = PostgisServer::Start(reason);
        if (!server) {
            return;
        }
        try {
            server->Load(kParcels, "parcels", "-lco FID=fid -preserve_fid");
            // Each parcel's outline and its centre, in two columns of their own.
            server->Sql(
                "CREATE TABLE twogeom AS SELECT fid, code, geom AS outline, "
                "ST_Centroid(geom)::geometry(Point, 4326) AS centre FROM parcels "
                "WHERE geom IS NOT NULL ORDER BY fid;"
                "ALTER TABLE twogeom ADD PRIMARY KEY (fid);"
                "ALTER TABLE twogeom OWNER TO analyst;"
                // Shapes of every kind in a column that declares none.
                "CREATE TABLE mixedkinds (id integer PRIMARY KEY, geom geometry);"
                "INSERT INTO mixedkinds VALUES (1, 'POINT(1 1)'), (2, 'LINESTRING(0 0,3 4)'),"
                " (3, 'MULTIPOINT((5 5),(6 6))'), (4, 'POLYGON((0 0,4 0,4 4,0 0))'),"
                " (5, NULL), (6, 'MULTILINESTRINGM((0 0 1,0 2 2))');"
                "ALTER TABLE mixedkinds OWNER TO analyst");
        } catch (const std::exception& e) {
            reason = e.what();
            server.reset();
        }
    }
    void TearDown() override { server.reset(); }

    std::unique_ptr<PostgisServer> server;
    std::string reason;
};

Server* const gServer = static_cast<Server*>(::testing::AddGlobalTestEnvironment(new Server()));

class PostgisOptions : public EndToEnd {
public:
    void SetUp() override {
        if (!gServer->server) {
            GTEST_SKIP() << "no PostgreSQL server with PostGIS could be started: "
                         << gServer->reason;
        }
        EndToEnd::SetUp();
    }
    PostgisServer& Db() { return *gServer->server; }
    // The first cell of each line after the header.
    static std::string Identifiers(const std::string& text) {
        std::string ids;
        std::istringstream lines(text);
        std::string line;
        std::getline(lines, line);
        while (std::getline(lines, line)) {
            ids += line.substr(0, line.find_first_of("\t\r")) + "\n";
        }
        return ids;
    }
};

TEST_F(PostgisOptions, TheServerRunsTheStatementWhoseResultIsExported) {
    const std::string out =
        Exported(Db().Connection(), "out.txt",
                 {"--sql",
                  "SELECT code, ST_Area(geom::geography) AS m2, geom FROM parcels "
                  "WHERE geom IS NOT NULL ORDER BY code DESC",
                  "--where", "m2 > 8000", "--id", "code", "--field", "m2"});
    const std::string expected = Db().Sql(
        "SELECT code FROM parcels WHERE geom IS NOT NULL AND ST_Area(geom::geography) > 8000 "
        "ORDER BY code DESC");
    EXPECT_EQ(Identifiers(ReadFile(out)), expected);
    EXPECT_FALSE(expected.empty());
    EXPECT_NE(ReadFile(out).find("ID\tm2\r\n"), std::string::npos) << ReadFile(out);
}

TEST_F(PostgisOptions, ATableOfTwoGeometryColumnsIsExportedByEither) {
    const Outcome listed = Run({Db().Connection(), "--list"});
    ASSERT_TRUE(EndedWith(listed, {0})) << Describe(listed);
    EXPECT_NE(listed.out.find("\n  twogeom  (group gis)  Polygon  6 features\n"), std::string::npos)
        << listed.out;
    EXPECT_NE(listed.out.find("\n  twogeom(centre)  (group gis)  Point  6 features\n"),
              std::string::npos)
        << listed.out;

    const std::vector<std::string> options = {"--id", "code", "--vertices"};
    std::vector<std::string> named = {"--layer", "twogeom(centre)"};
    named.insert(named.end(), options.begin(), options.end());
    const std::string byName = ReadFile(Exported(Db().Connection(), "named.txt", named));
    std::vector<std::string> byField = {"--layer", "twogeom", "--geom-field", "centre"};
    byField.insert(byField.end(), options.begin(), options.end());
    const std::string byOption = ReadFile(Exported(Db().Connection(), "field.txt", byField));
    // GDAL's own name for the column chosen in the connection.
    const std::string byTables =
        ReadFile(Exported(Db().Connection("tables=twogeom(centre)"), "tables.txt", options));
    EXPECT_EQ(byOption, byName);
    EXPECT_EQ(byTables, byName);

    const std::string centres = Db().Sql("SELECT code || E'\\t' || ST_X(centre) || E'\\t' || "
                                         "ST_Y(centre) FROM twogeom ORDER BY fid");
    std::string expected;
    std::istringstream lines(byName);
    std::string line;
    std::getline(lines, line);
    EXPECT_EQ(line, "ID\tPoint_X\tPoint_Y\tPoint_Z\tPoint_M\r");
    int rows = 0;
    std::istringstream wanted(centres);
    for (std::string row; std::getline(lines, line) && std::getline(wanted, row); ++rows) {
        std::istringstream ours(line);
        std::istringstream theirs(row);
        std::string code, theirCode;
        double x = 0, y = 0, theirX = 0, theirY = 0;
        ours >> code >> x >> y;
        theirs >> theirCode >> theirX >> theirY;
        EXPECT_EQ(code, theirCode);
        EXPECT_NEAR(x, theirX, 1e-12);
        EXPECT_NEAR(y, theirY, 1e-12);
    }
    EXPECT_EQ(rows, 6);
}

TEST_F(PostgisOptions, TheServerAppliesTheSpatialFilter) {
    const std::string out = Exported(
        Db().Connection(), "out.txt",
        {"--layer", "parcels", "--spat", "9.1005", "45.4005", "9.1020", "45.4015", "--id", "code"});
    EXPECT_EQ(Identifiers(ReadFile(out)),
              Db().Sql("SELECT code FROM parcels WHERE geom && "
                       "ST_MakeEnvelope(9.1005, 45.4005, 9.1020, 45.4015, 4326) ORDER BY fid"));
}

TEST_F(PostgisOptions, AColumnOfSeveralKindsIsALayerForEach) {
    const Outcome listed = Run({Db().Connection(), "--list"});
    ASSERT_TRUE(EndedWith(listed, {0})) << Describe(listed);
    for (const char* line : {"\n  mixedkinds Point  (group gis)  Point  2 features\n",
                             "\n  mixedkinds LineString  (group gis)  Polyline  2 features\n",
                             "\n  mixedkinds Polygon  (group gis)  Polygon  1 feature\n"}) {
        EXPECT_NE(listed.out.find(line), std::string::npos) << line << listed.out;
    }
    const std::string lines = ReadFile(Exported(
        Db().Connection(), "lines.txt", {"--layer", "mixedkinds LineString", "--perimeter"}));
    EXPECT_EQ(Identifiers(lines), "2\n6\n");
    EXPECT_NE(lines.find("\r\n2\t5\r\n"), std::string::npos) << lines;
}

} // namespace
} // namespace tarnwick::reliability
