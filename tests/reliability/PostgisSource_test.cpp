// A layer in a real PostgreSQL with PostGIS, through the command-line host: both connection
// forms, every output format equal to the same layer read from a GeoPackage, server-side
// filters, tables of every kind, a table someone is editing, and a server that goes away.
// One server for the whole program.

#include "EndToEnd.h"
#include "export/FeatureRun.h"
#include "platform/Error.h"
#include "platform/gdal/GdalDataset.h"
#include "platform/gdal/GdalFeatureClass.h"
#include "tests/support/LocalServers.h"
#include "tests/support/PostgisServer.h"
#include "tests/support/ScratchFolder.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <set>
#include <sstream>
#include <thread>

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
            server->Sql("CREATE SCHEMA survey AUTHORIZATION analyst");
            server->Load(kParcels, "survey.parcels", "-lco FID=fid -preserve_fid");
            server->Sql("CREATE TABLE nokey AS SELECT * FROM parcels ORDER BY fid;"
                        "ALTER TABLE nokey OWNER TO analyst;"
                        "CREATE VIEW parcels_view AS SELECT * FROM parcels ORDER BY fid;"
                        "ALTER VIEW parcels_view OWNER TO analyst");
        } catch (const std::exception& e) {
            reason = e.what();
            server.reset();
        }
    }
    void TearDown() override { server.reset(); }

    std::unique_ptr<PostgisServer> server;
    std::string reason;
};

// Started before the first test and stopped after the last.
Server* const gServer = static_cast<Server*>(::testing::AddGlobalTestEnvironment(new Server()));

class Postgis : public EndToEnd {
public:
    void SetUp() override {
        if (!gServer->server) {
            GTEST_SKIP() << "no PostgreSQL server with PostGIS could be started: "
                         << gServer->reason;
        }
        EndToEnd::SetUp();
    }
    PostgisServer& Db() { return *gServer->server; }
};

const std::vector<std::string> kEverything = {
    "--srs", "EPSG:3857", "--area", "--perimeter", "--centroid", "--vertices", "--all-fields"};
// For tables whose object identifiers differ from the GeoPackage's.
const std::vector<std::string> kByCode = {
    "--srs", "EPSG:3857", "--id",    "code",    "--perimeter", "--area",     "--field",
    "name",  "--field",   "area_ha", "--field", "surveyed",    "--centroid", "--vertices"};

// The lines of a one-line-a-feature text export, header first.
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        lines.push_back(line);
    }
    return lines;
}

TEST_F(Postgis, OpensInBothConnectionFormsAndListsWithoutThePassword) {
    for (const std::string& source : {Db().Connection(), Db().Url()}) {
        const Outcome list = Run({source, "--list"});
        ASSERT_TRUE(EndedWith(list, {0})) << source;
        EXPECT_NE(list.out.find("parcels  (group gis)  Polygon  7 features"), std::string::npos)
            << list.out;
        EXPECT_NE(list.out.find("survey.parcels  (group gis)"), std::string::npos) << list.out;
        EXPECT_NE(list.out.find("parcels_view  (group gis)"), std::string::npos) << list.out;
        EXPECT_EQ(list.out.find(PostgisServer::kPassword), std::string::npos) << list.out;
    }
}

TEST_F(Postgis, OpensWhereTheRasterExtensionIsInstalledToo) {
    // A raster driver given the connection first found no raster tables and said the database
    // had no layers.
    Db().Sql("CREATE DATABASE gis_raster OWNER analyst", "postgres");
    Db().Sql("CREATE EXTENSION postgis; CREATE EXTENSION postgis_raster", "gis_raster");
    const std::string connection =
        "PG:host=127.0.0.1 port=" + std::to_string(Db().Port()) +
        " dbname=gis_raster user=analyst password=" + PostgisServer::kPassword;
    const testing::CommandResult loaded = testing::RunCommand(
        "ogr2ogr -f PostgreSQL " + testing::Quoted(connection) + " " + testing::Quoted(kParcels));
    ASSERT_EQ(loaded.status, 0) << loaded.output;
    const Outcome list = Run({connection, "--list"});
    EXPECT_TRUE(EndedWith(list, {0}));
    EXPECT_NE(list.out.find("parcels  Polygon  7 features"), std::string::npos) << list.out;
    Db().Sql("DROP DATABASE gis_raster", "postgres");
}

TEST_F(Postgis, TablesOptionChoosesTheTableAndItsGeometryColumn) {
    const Outcome list = Run({Db().Connection("tables=survey.parcels(geom)"), "--list"});
    ASSERT_TRUE(EndedWith(list, {0}));
    EXPECT_EQ(list.out.substr(list.out.find('\n') + 1, 36), "survey.parcels  Polygon  7 features\n")
        << list.out;
    EXPECT_EQ(list.out.find("parcels_view"), std::string::npos) << list.out;
}

TEST_F(Postgis, TableReadOnSeveralThreadsEqualsOneWalk) {
    // Enough rows for several ranges of blocks, in a schema other than the current one; with a
    // key, and without one, whose rows the driver numbers as it reads them.
    Db().Sql("CREATE TABLE survey.many AS SELECT row_number() OVER () AS n, p.code, p.geom"
             " FROM parcels p, generate_series(1, 400) g;"
             "CREATE TABLE survey.keyed AS SELECT * FROM survey.many;"
             "ALTER TABLE survey.keyed ADD PRIMARY KEY (n);"
             "ALTER TABLE survey.many OWNER TO analyst; ALTER TABLE survey.keyed OWNER TO analyst;"
             "ANALYZE survey.many; ANALYZE survey.keyed");
    const std::vector<std::string> options = {"--area", "--centroid", "--all-fields"};
    for (const std::string table : {"survey.keyed", "survey.many"}) {
        std::vector<std::string> walk = options;
        walk.insert(walk.end(), {"--threads", "1"});
        std::vector<std::string> parallel = options;
        parallel.insert(parallel.end(), {"--threads", "4"});
        const std::string source = Db().Connection("tables=" + table);
        const std::string expected = ReadFile(Exported(source, table + ".walk.txt", walk));
        EXPECT_EQ(std::count(expected.begin(), expected.end(), '\n'), 2801) << table;
        EXPECT_TRUE(ReadFile(Exported(source, table + ".parallel.txt", parallel)) == expected)
            << table;
    }
    Db().Sql("DROP TABLE survey.many; DROP TABLE survey.keyed");
}

TEST_F(Postgis, TableReadInTheSameOrderWhileAnotherSessionScansIt) {
    // Larger than a quarter of the server's shared buffers (128 MB), where PostgreSQL lets a
    // sequential scan start where another one is: four rows of 1,856 characters a block.
    Db().Sql("CREATE TABLE survey.big AS SELECT n, repeat(md5(n::text), 58) AS filler,"
             " ST_SetSRID(ST_MakePoint(n % 100, n / 100), 4326)::geometry(Point, 4326) AS geom"
             " FROM generate_series(1, 20000) n;"
             "ALTER TABLE survey.big ADD PRIMARY KEY (n);"
             "ALTER TABLE survey.big OWNER TO analyst; ANALYZE survey.big");
    ASSERT_GT(std::stoi(Db().Sql("SELECT pg_relation_size('survey.big') / 8192")), 4096);
    // Another session's scan, a row a millisecond, from the first block on.
    std::thread scanner([&] {
        try {
            Db().Sql("SET statement_timeout = '120s';"
                     "SELECT count(*) FROM (SELECT pg_sleep(0.001) FROM survey.big) crawl");
        } catch (const std::exception&) {
            // cancelled below
        }
    });
    const std::string scanning = "SELECT count(*) FROM pg_stat_activity WHERE state = 'active'"
                                 " AND query LIKE '%FROM survey.big) crawl%'";
    for (int i = 0; i < 3000 && Db().Sql(scanning) == "0\n"; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // Far enough into the table that its position is where other scans would begin.
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    const std::string source = Db().Connection("tables=survey.big");
    const std::string walk =
        ReadFile(Exported(source, "walk.txt", {"--id", "n", "--threads", "1"}));
    const std::string parallel =
        ReadFile(Exported(source, "parallel.txt", {"--id", "n", "--threads", "4"}));
    const bool scannedAlongside = Db().Sql(scanning) != "0\n";
    Db().Sql("SELECT pg_cancel_backend(pid) FROM pg_stat_activity WHERE query LIKE "
             "'%FROM survey.big) crawl%' AND pid <> pg_backend_pid()");
    scanner.join();
    EXPECT_TRUE(scannedAlongside) << "the other scan ended before the exports did";
    EXPECT_EQ(std::count(walk.begin(), walk.end(), '\n'), 20001) << walk.substr(0, 100);
    EXPECT_EQ(walk.substr(0, walk.find('\n', walk.find('\n') + 1) + 1), "ID\r\n1\r\n")
        << "the one-connection read began at another row";
    EXPECT_TRUE(walk == parallel);
    Db().Sql("DROP TABLE survey.big");
}

TEST_F(Postgis, TablesWithChildrenReadOnSeveralThreadsEqualOneWalk) {
    // Rows enough for several ranges in an inheritance parent and in each of its children,
    // one of them a keyed parent itself; a parent whose child holds no rows yet; a partitioned
    // table and one of its partitions.
    Db().Sql("CREATE TABLE survey.zones (n int PRIMARY KEY, code text, geom geometry(MultiPolygon, "
             "4326));"
             "CREATE TABLE survey.zones_north () INHERITS (survey.zones);"
             "CREATE TABLE survey.zones_south () INHERITS (survey.zones);"
             "CREATE TABLE survey.zones_far_south () INHERITS (survey.zones_south);"
             "ALTER TABLE survey.zones_north ADD PRIMARY KEY (n);"
             "ALTER TABLE survey.zones_south ADD PRIMARY KEY (n);"
             "INSERT INTO survey.zones SELECT n, p.code, p.geom FROM parcels p,"
             " generate_series(1, 2000) n WHERE p.fid = 1;"
             "INSERT INTO survey.zones_north SELECT 10000 + n, p.code, p.geom FROM parcels p,"
             " generate_series(1, 2000) n WHERE p.fid = 2;"
             "INSERT INTO survey.zones_south SELECT 20000 + n, p.code, p.geom FROM parcels p,"
             " generate_series(1, 2000) n WHERE p.fid = 3;"
             "INSERT INTO survey.zones_far_south SELECT 30000 + n, p.code, p.geom FROM parcels p,"
             " generate_series(1, 2000) n WHERE p.fid = 4;"
             "CREATE TABLE survey.plots (n int PRIMARY KEY, code text, geom geometry(MultiPolygon, "
             "4326));"
             "CREATE TABLE survey.plots_empty () INHERITS (survey.plots);"
             "INSERT INTO survey.plots SELECT n, p.code, p.geom FROM parcels p,"
             " generate_series(1, 3000) n WHERE p.fid = 5;"
             "CREATE TABLE survey.lots (n int, code text, geom geometry(MultiPolygon, 4326),"
             " PRIMARY KEY (n)) PARTITION BY RANGE (n);"
             "CREATE TABLE survey.lots_low PARTITION OF survey.lots FOR VALUES FROM (0) TO (1000);"
             "CREATE TABLE survey.lots_high PARTITION OF survey.lots FOR VALUES FROM (1000) TO "
             "(5000);"
             "INSERT INTO survey.lots SELECT n, p.code, p.geom FROM parcels p,"
             " generate_series(1, 2400) n WHERE p.fid = 6;"
             "ALTER TABLE survey.zones OWNER TO analyst; ALTER TABLE survey.zones_north OWNER TO "
             "analyst;"
             "ALTER TABLE survey.zones_south OWNER TO analyst;"
             "ALTER TABLE survey.zones_far_south OWNER TO analyst;"
             "ALTER TABLE survey.plots OWNER TO analyst; ALTER TABLE survey.plots_empty OWNER TO "
             "analyst;"
             "ALTER TABLE survey.lots OWNER TO analyst; ALTER TABLE survey.lots_low OWNER TO "
             "analyst;"
             "ALTER TABLE survey.lots_high OWNER TO analyst;"
             "ANALYZE survey.zones; ANALYZE survey.zones_north; ANALYZE survey.zones_south;"
             "ANALYZE survey.zones_far_south; ANALYZE survey.plots; ANALYZE survey.lots");
    const std::vector<std::string> options = {"--id", "n", "--area", "--field", "code"};
    struct Case {
        std::string table;
        size_t rows;
        bool ranges; // read in ranges of blocks, not on one cursor
    };
    for (const Case& c : std::vector<Case>{{"survey.zones", 8000, false},
                                           {"survey.zones_south", 4000, false},
                                           {"survey.plots", 3000, true},
                                           {"survey.lots", 2400, false},
                                           {"survey.lots_high", 1401, true}}) {
        const std::string& table = c.table;
        std::vector<std::string> walk = options;
        walk.insert(walk.end(), {"--threads", "1"});
        std::vector<std::string> parallel = options;
        parallel.insert(parallel.end(), {"--threads", "4"});
        const std::string source = Db().Connection("tables=" + table);
        const std::string expected = ReadFile(Exported(source, "walk.txt", walk));
        const auto lines = Lines(expected);
        EXPECT_EQ(std::set<std::string>(lines.begin() + 1, lines.end()).size(), c.rows) << table;
        EXPECT_TRUE(ReadFile(Exported(source, "parallel.txt", parallel)) == expected) << table;
        auto featureClass =
            gdal::GdalFeatureClass::Open(gdal::OpenVectorDataset(source), source, 0, nullptr);
        EXPECT_EQ(featureClass->RangeCount(1024) > 1, c.ranges) << table;
        featureClass->EndRanges();
    }
    Db().Sql("DROP TABLE survey.zones CASCADE; DROP TABLE survey.plots CASCADE;"
             "DROP TABLE survey.lots");
}

TEST_F(Postgis, TableReadOnSeveralThreadsSeesOneSnapshotWhileAnotherSessionCommits) {
    Db().Sql("CREATE TABLE survey.edited AS SELECT row_number() OVER () AS n, p.code, p.geom"
             " FROM parcels p, generate_series(1, 400) g;"
             "ALTER TABLE survey.edited ADD PRIMARY KEY (n);"
             "ALTER TABLE survey.edited OWNER TO analyst; ANALYZE survey.edited");
    const std::string source = Db().Connection("tables=survey.edited");
    const std::vector<std::string> options = {"--all-fields", "--threads"};
    std::vector<std::string> walk = options;
    walk.push_back("1");
    std::vector<std::string> parallel = options;
    parallel.push_back("4");
    const std::string before = ReadFile(Exported(source, "before.txt", walk));
    // Another session moves every row to new blocks and commits as soon as the export has
    // taken its snapshot, before the other connections have had time to open where it sees
    // that in time. Its sign is the file the server keeps for an exported snapshot: a query
    // shows in pg_stat_activity from its start, before it has taken its snapshot, so one
    // waited for by its text let the commit fall before the snapshot on a loaded machine. The
    // export holds that transaction to its end, so the commit falls within the export.
    std::atomic<bool> committed{false};
    std::thread editor([&] {
        Db().Sql("BEGIN; UPDATE survey.edited SET code = 'changed';"
                 "DO $$ BEGIN FOR i IN 1..20000 LOOP"
                 " EXIT WHEN EXISTS (SELECT 1 FROM pg_ls_dir('pg_snapshots') f);"
                 " PERFORM pg_sleep(0.001); END LOOP; END $$; COMMIT");
        committed = true;
    });
    for (int i = 0;
         i < 3000 && Db().Sql("SELECT count(*) FROM pg_stat_activity WHERE "
                              "wait_event = 'PgSleep' AND query LIKE '%survey.edited%'") == "0\n";
         ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    const std::string during = ReadFile(Exported(source, "during.txt", parallel));
    const bool committedDuring = committed;
    editor.join();
    EXPECT_TRUE(committedDuring) << "the other session did not commit while the export ran";
    size_t changed = 0;
    for (size_t at = during.find("\tchanged"); at != std::string::npos;
         at = during.find("\tchanged", at + 1)) {
        ++changed;
    }
    // All 2,800 would be a snapshot taken after the commit; some, rows read outside it.
    EXPECT_TRUE(during == before) << changed << " of 2800 rows were read as changed";
    EXPECT_EQ(Db().Sql("SELECT count(*) FROM survey.edited WHERE code = 'changed'"), "2800\n");
    Db().Sql("DROP TABLE survey.edited");
}

TEST_F(Postgis, TableReadOnSeveralThreadsWhereTheServerAllowsFewConnectionsEqualsOneWalk) {
    // A role the server lets open one, two or three connections: none, one or two more than
    // the one the map holds, for an export that would take five.
    Db().Sql("CREATE TABLE survey.scarce AS SELECT row_number() OVER () AS n, p.code, p.geom"
             " FROM parcels p, generate_series(1, 400) g;"
             "ALTER TABLE survey.scarce ADD PRIMARY KEY (n); ANALYZE survey.scarce;"
             "CREATE ROLE scarce LOGIN PASSWORD 'Scarce-s3cret' CONNECTION LIMIT 1;"
             "GRANT USAGE ON SCHEMA survey TO scarce; GRANT SELECT ON survey.scarce TO scarce");
    const std::string source = "PG:host=127.0.0.1 port=" + std::to_string(Db().Port()) +
                               " dbname=gis user=scarce password=Scarce-s3cret" +
                               " tables=survey.scarce";
    const std::vector<std::string> options = {"--all-fields", "--centroid", "--threads"};
    std::vector<std::string> walk = options;
    walk.push_back("1");
    std::vector<std::string> parallel = options;
    parallel.push_back("4");
    const std::string expected = ReadFile(Exported(source, "walk.txt", walk));
    EXPECT_EQ(std::count(expected.begin(), expected.end(), '\n'), 2801);
    for (const int limit : {1, 2, 3}) {
        Db().Sql("ALTER ROLE scarce CONNECTION LIMIT " + std::to_string(limit));
        std::string error;
        const std::string output = "parallel" + std::to_string(limit) + ".txt";
        EXPECT_TRUE(ReadFile(Exported(source, output, parallel, &error)) == expected) << limit;
        EXPECT_EQ(error, "") << limit;
    }
    Db().Sql("DROP TABLE survey.scarce; DROP OWNED BY scarce; DROP ROLE scarce");
}

// Puts out nothing: the run fails on its first feature, read for an identifier field that the
// layer does not have.
class NothingPut : public FeatureWriter {
public:
    void Put(const FeatureRecord&, const FeatureLines&, size_t, size_t, bool) override {}
};

TEST_F(Postgis, FailedRunOnSeveralThreadsLetsItsOtherConnectionsGo) {
    // In-process, as the hosts that keep the map open after a run run it.
    // More ranges than a run has in flight at once, so that a failure leaves some unsearched.
    Db().Sql("CREATE TABLE survey.failing AS SELECT row_number() OVER () AS n, p.code, p.geom"
             " FROM parcels p, generate_series(1, 800) g;"
             "ALTER TABLE survey.failing ADD PRIMARY KEY (n);"
             "ALTER TABLE survey.failing OWNER TO analyst; ANALYZE survey.failing");
    const std::string source = Db().Connection("tables=survey.failing");
    auto featureClass =
        gdal::GdalFeatureClass::Open(gdal::OpenVectorDataset(source), source, 0, nullptr);
    auto walk = featureClass->Search(nullptr, false);
    ExportPlan plan;
    plan.kind = LayerKind::Polygon;
    plan.vertices = true; // the smallest ranges
    plan.layerName = "survey.failing";
    plan.identifier = {"missing", -1};
    plan.threads = 4;
    plan.ranges = featureClass;
    NothingPut writer;
    EXPECT_THROW(RunFeatures(*walk, plan, writer), Error);
    // The map's own connection is left; a backend may take a moment to go after its client.
    const std::string backends = "SELECT count(*) FROM pg_stat_activity WHERE usename = "
                                 "'analyst' AND backend_type = 'client backend'";
    std::string left = Db().Sql(backends);
    for (int i = 0; i < 100 && left != "1\n"; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        left = Db().Sql(backends);
    }
    EXPECT_EQ(left, "1\n");
    // The map closes: a connection left in its transaction would hold the table from DROP.
    walk.reset();
    featureClass.reset();
    Db().Sql("DROP TABLE survey.failing");
}

class PostgisFormats : public Postgis, public ::testing::WithParamInterface<const char*> {};

TEST_P(PostgisFormats, ExportEqualsTheSameLayerReadFromAGeoPackage) {
    const std::string format = GetParam();
    const std::string fromFile = Exported(kParcels, "file." + format, kEverything);
    const std::string fromDb =
        Exported(Db().Connection("tables=parcels"), "db." + format, kEverything);
    const std::string expected = Content(format, fromFile);
    EXPECT_GT(expected.size(), 100u);
    EXPECT_EQ(Content(format, fromDb), expected);
}

INSTANTIATE_TEST_SUITE_P(Formats, PostgisFormats, ::testing::Values("txt", "xml", "xls", "xlsx"));

TEST_F(Postgis, SchemaQualifiedTableViewAndTableWithoutKeyExportAsTheGeoPackage) {
    const std::string expected = ReadFile(Exported(kParcels, "file.txt", kByCode));
    for (const std::string table : {"survey.parcels", "parcels_view", "nokey"}) {
        const std::string fromDb =
            Exported(Db().Connection("tables=" + table), table + ".txt", kByCode);
        EXPECT_EQ(ReadFile(fromDb), expected) << table;
    }
}

TEST_F(Postgis, WhereTakesPostgisFunctionsAndBoundingBoxes) {
    const std::vector<std::string> options = {"--id", "code", "--area", "--field", "name"};
    const auto all = Lines(ReadFile(Exported(kParcels, "all.txt", options)));
    ASSERT_EQ(all.size(), 8u);

    // Independent figures: the parcels' areas in square degrees, as the tool's own export of
    // the GeoPackage gives them, and their envelopes as GDAL's Python binding reads them.
    std::vector<std::string> large{all[0]};
    for (size_t i = 1; i < all.size(); ++i) {
        if (std::stod(all[i].substr(all[i].find('\t') + 1)) > 1.2e-6) {
            large.push_back(all[i]);
        }
    }
    ASSERT_GT(large.size(), 1u);
    ASSERT_LT(large.size(), all.size());
    const std::string where = "ST_Area(geom) > 1.2e-6";
    auto byArea = Exported(Db().Connection("tables=parcels"), "area.txt",
                           {"--id", "code", "--area", "--field", "name", "--where", where});
    EXPECT_EQ(Lines(ReadFile(byArea)), large);

    const std::string box = "9.1000, 45.4000, 9.1020, 45.4010";
    const std::string inBox = Python(R"(
import sys
from osgeo import ogr
dataset = ogr.Open(sys.argv[1])
layer = dataset.GetLayer(0)
x0, y0, x1, y1 = [float(v) for v in sys.argv[2].split(",")]
for f in layer:
    if f.GetGeometryRef() is None:
        continue
    minx, maxx, miny, maxy = f.GetGeometryRef().GetEnvelope()
    if minx <= x1 and maxx >= x0 and miny <= y1 and maxy >= y0:
        print(f.GetField("code"))
)",
                                     {kParcels, box});
    std::vector<std::string> expected{all[0]};
    for (size_t i = 1; i < all.size(); ++i) {
        if (inBox.find(all[i].substr(0, all[i].find('\t')) + "\n") != std::string::npos) {
            expected.push_back(all[i]);
        }
    }
    ASSERT_GT(expected.size(), 1u);
    ASSERT_LT(expected.size(), all.size());
    auto byBox = Exported(Db().Connection("tables=parcels"), "box.txt",
                          {"--id", "code", "--area", "--field", "name", "--where",
                           "geom && ST_MakeEnvelope(" + box + ", 4326)"});
    EXPECT_EQ(Lines(ReadFile(byBox)), expected);
}

TEST_F(Postgis, ExportOfATableSomeoneIsEditingSucceeds) {
    // Every row read makes another session insert and commit a row, as an editor would while
    // the export runs; the export holds the rows of its own snapshot.
    Db().Sql("CREATE TABLE IF NOT EXISTS edited AS SELECT * FROM parcels ORDER BY fid;"
             "ALTER TABLE edited OWNER TO analyst;"
             "CREATE OR REPLACE FUNCTION someone_inserts() RETURNS boolean LANGUAGE sql AS $$"
             " SELECT dblink_exec('host=127.0.0.1 port=" +
             std::to_string(Db().Port()) +
             " dbname=gis user=analyst password=" + PostgisServer::kPassword +
             "', 'INSERT INTO edited SELECT * FROM parcels LIMIT 1') IS NOT NULL $$;"
             "CREATE OR REPLACE VIEW being_edited AS SELECT * FROM edited WHERE "
             "someone_inserts();"
             "ALTER VIEW being_edited OWNER TO analyst");
    const Outcome run = Run({Db().Connection("tables=being_edited"), "-o", Path("live.txt"), "-q",
                             "--id", "code", "--area"});
    EXPECT_TRUE(EndedWith(run, {0}));
    const size_t rows = Lines(ReadFile(Path("live.txt"))).size();
    EXPECT_GE(rows, 8u);
    EXPECT_GT(std::stoi(Db().Sql("SELECT count(*) FROM edited")), static_cast<int>(rows));
    Db().Sql("DROP VIEW being_edited; DROP TABLE edited");
}

class PostgisStopped : public Postgis, public ::testing::WithParamInterface<const char*> {
public:
    void TearDown() override {
        if (gServer->server) {
            EXPECT_TRUE(Db().Restart());
        }
        Postgis::TearDown();
    }
};

TEST_P(PostgisStopped, MidExportFailsKeepsTheOldOutputAndHidesThePassword) {
    // Rows that come slowly to a cursor, so that the server can be stopped while they are
    // read; counted at once.
    Db().Sql("CREATE OR REPLACE VIEW slow AS SELECT p.* FROM parcels p, generate_series(1, 300) g"
             " WHERE CASE WHEN current_query() LIKE 'FETCH%' THEN pg_sleep(0.002) IS NOT NULL"
             " ELSE true END;"
             "ALTER VIEW slow OWNER TO analyst");
    const std::string output = Path(std::string("out.") + GetParam());
    WriteFile(output, "the earlier export");
    std::thread stopper([&] {
        // Stop once the export's cursor is being read.
        for (int i = 0; i < 300; ++i) {
            if (Db().Sql("SELECT count(*) FROM pg_stat_activity WHERE usename = 'analyst' AND "
                         "state = 'active' AND query LIKE 'FETCH%'") != "0\n") {
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        Db().StopNow();
    });
    const Outcome run = Run({Db().Connection("tables=slow"), "-o", output, "-q", "--force", "--id",
                             "code", "--vertices"});
    stopper.join();
    EXPECT_TRUE(EndedWith(run, {1}));
    EXPECT_EQ(ReadFile(output), "the earlier export");
    // Nor is the part written before the server went left beside it.
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{std::string("out.") + GetParam(), "stderr.txt"}));
    EXPECT_EQ(run.err.find(PostgisServer::kPassword), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("dbname=gis user=analyst password=*** tables=slow"), std::string::npos)
        << run.err;
}

INSTANTIATE_TEST_SUITE_P(Formats, PostgisStopped, ::testing::Values("txt", "xml", "xls", "xlsx"));

TEST_F(Postgis, WrongPasswordIsRefusedWithoutShowingIt) {
    const Outcome run = Run({"PG:host=127.0.0.1 port=" + std::to_string(Db().Port()) +
                                 " dbname=gis user=analyst password='not it'",
                             "--list"});
    EXPECT_TRUE(EndedWith(run, {2}));
    EXPECT_NE(run.err.find("password='***'"), std::string::npos) << run.err;
    EXPECT_EQ(run.err.find("not it"), std::string::npos) << run.err;
}

// The group of a connection's layers is named after its database, else its service, else its
// host, and the layers the connection narrows to; never after the whole connection string.
TEST_F(Postgis, GroupIsNamedAfterTheDatabaseServiceOrHostAndLayerSet) {
    const std::string port = std::to_string(Db().Port());
    WriteFile(Path("services.conf"),
              "[gisdb]\nhost=127.0.0.1\nport=" + port +
                  "\ndbname=gis\nuser=analyst\npassword=" + PostgisServer::kPassword + "\n");
    struct Case {
        std::string source;
        std::string prefix; // the environment the tool runs in
        std::string group;
    };
    const std::vector<Case> cases = {
        {"PG:service=gisdb", "env PGSERVICEFILE=" + Quote(Path("services.conf")), "gisdb"},
        {"PG:service = 'gisdb' tables=parcels,survey.parcels",
         "env PGSERVICEFILE=" + Quote(Path("services.conf")),
         "gisdb tables=parcels,survey.parcels"},
        {"PG:host=127.0.0.1 port=" + port + " user=analyst password=" + PostgisServer::kPassword,
         "env PGDATABASE=gis", "127.0.0.1"},
        {Db().Connection("schemas=public"), "", "gis schemas=public"},
        {"postgresql://analyst@127.0.0.1:" + port + "/gis?password=" + PostgisServer::kPassword, "",
         "gis"}};
    for (const Case& c : cases) {
        const Outcome list = Run({c.source, "--list"}, c.prefix);
        EXPECT_TRUE(EndedWith(list, {0})) << c.source;
        EXPECT_NE(list.out.find("parcels  (group " + c.group + ")  Polygon  7 features"),
                  std::string::npos)
            << c.source << "\n"
            << list.out;
        EXPECT_EQ(list.out.find(PostgisServer::kPassword), std::string::npos) << list.out;
    }
}

// Every form in which libpq takes a password, and the URL forms beside them, given to the tool:
// where the server lets the role in, --list lists the database and shows no part of the secret;
// where the database does not exist, the message says so and names the source with the secret
// masked as shown.
struct SecretForm {
    const char* name;
    // {port} and {db} are filled in; the password, in the form the case writes it, is part of it
    const char* source;
    const char* shown; // in the message, where the database does not exist
};

void PrintTo(const SecretForm& c, std::ostream* os) {
    *os << c.name;
}

class PostgisSecretForms : public Postgis, public ::testing::WithParamInterface<SecretForm> {
public:
    static void SetUpTestSuite() {
        if (gServer->server) {
            // Blanks, quotes, '?', '&' and '%': each needs its own spelling in each form.
            gServer->server->Sql("CREATE ROLE masked LOGIN PASSWORD 'Q7 zx''v?w&9%';"
                                 "GRANT SELECT ON ALL TABLES IN SCHEMA public TO masked;"
                                 "GRANT USAGE ON SCHEMA survey TO masked;"
                                 "GRANT SELECT ON ALL TABLES IN SCHEMA survey TO masked");
        }
    }
    static void TearDownTestSuite() {
        if (gServer->server) {
            gServer->server->Sql("DROP OWNED BY masked; DROP ROLE masked");
        }
    }
    std::string Source(const std::string& database) {
        std::string source = GetParam().source;
        for (const auto& [placeholder, value] :
             {std::pair<std::string, std::string>{"{port}", std::to_string(Db().Port())},
              {"{db}", database}}) {
            for (size_t at = source.find(placeholder); at != std::string::npos;
                 at = source.find(placeholder)) {
                source.replace(at, placeholder.size(), value);
            }
        }
        return source;
    }
    static void ExpectNoPartOfTheSecret(const Outcome& run) {
        for (const char* part : {"Q7", "zx", "v?w", "9%", "Q7%20zx", "v%3Fw"}) {
            EXPECT_EQ(run.out.find(part), std::string::npos) << part << " in " << run.out;
            EXPECT_EQ(run.err.find(part), std::string::npos) << part << " in " << run.err;
        }
    }
};

TEST_P(PostgisSecretForms, ListsAndFailsWithoutShowingTheSecret) {
    const Outcome list = Run({Source("gis"), "--list"});
    EXPECT_TRUE(EndedWith(list, {0})) << Source("gis");
    EXPECT_NE(list.out.find("parcels  (group gis)  Polygon  7 features"), std::string::npos)
        << list.out;
    ExpectNoPartOfTheSecret(list);

    const Outcome missing = Run({Source("nosuch"), "--list"});
    EXPECT_TRUE(EndedWith(missing, {2}));
    EXPECT_NE(missing.err.find("database \"nosuch\" does not exist"), std::string::npos)
        << "libpq did not read the password so: " << missing.err;
    EXPECT_NE(missing.err.find(GetParam().shown), std::string::npos) << missing.err;
    ExpectNoPartOfTheSecret(missing);
}

INSTANTIATE_TEST_SUITE_P(
    Forms, PostgisSecretForms,
    ::testing::Values(
        SecretForm{
            "Quoted",
            R"(PG:host=127.0.0.1 port={port} dbname={db} user=masked password='Q7 zx\'v?w&9%')",
            "user=masked password='***''"},
        SecretForm{
            "BlanksAroundEquals",
            R"(PG:host=127.0.0.1 port={port} password = 'Q7 zx\'v?w&9%' dbname={db} user=masked)",
            "password = '***' dbname=nosuch user=masked'"},
        SecretForm{
            "Escaped",
            R"(PG:host=127.0.0.1 port={port} dbname={db} user=masked password=Q7\ zx'v?w&9%)",
            "user=masked password=***':"},
        SecretForm{"UriUserInfo", "postgresql://masked:Q7%20zx'v%3Fw%269%25@127.0.0.1:{port}/{db}",
                   "'postgresql://masked:***@127.0.0.1:"},
        SecretForm{"UriQueryKeyEscaped",
                   "PG:postgresql://masked@127.0.0.1:{port}/{db}?passw%6Frd=Q7%20zx'v%3Fw%269%25",
                   "/nosuch?passw%6Frd=***':"}));

} // namespace
} // namespace tarnwick::reliability
