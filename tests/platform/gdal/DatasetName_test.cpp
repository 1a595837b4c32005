/*
 * Checks the short name under which a data source is shown to the user, given the string it is
 * opened with. Each case pairs a file path, connection string or service URL with the expected
 * name, and passwords and tokens in the source must not turn up in it.
 */
#include "platform/gdal/GdalDataset.h"

#include <gtest/gtest.h>
#include <ostream>

namespace tarnwick::gdal {
namespace {

// The sources the tests cannot start a server for, and the spellings of the others.
struct NameCase {
    const char* name;
    const char* source;
    const char* shown;
};

void PrintTo(const NameCase& c, std::ostream* os) {
    *os << c.name;
}

class Naming : public ::testing::TestWithParam<NameCase> {};

TEST_P(Naming, NamesTheSourceWithoutItsSecrets) {
    EXPECT_EQ(DatasetName(GetParam().source), GetParam().shown);
}

// A database is called by its dbname, else its service, else its host. With none of these the
// whole string is shown with the password masked. Table lists and WFS type names stay, since they
// tell apart sources on one server, while user details and other query parameters of a URL go. No
// name generator is given, so the tests are numbered and PrintTo supplies the readable name.
INSTANTIATE_TEST_SUITE_P(
    Sources, Naming,
    ::testing::Values(
        NameCase{"File", "/data/roads.gpkg", "roads"},
        NameCase{"Folder", "/data/shapes/", "shapes"},
        NameCase{"FileOverHttp", "/vsicurl/https://h/x/parcels.fgb?token=s3", "parcels"},
        NameCase{"PostgresDatabase", "PG:host=db dbname = 'my gis' password=s3", "my gis"},
        NameCase{"PostgresService", "PG:service=gisdb password=s3", "gisdb"},
        NameCase{"PostgresHost", "pg:host=db.example user=ann", "db.example"},
        NameCase{"PostgresTables", "PG:dbname=gis tables=a,survey.b", "gis tables=a,survey.b"},
        NameCase{"PostgresUri", "postgresql://ann:s3@db:5432/my%20gis?sslmode=require", "my gis"},
        NameCase{"PostgresUriHosts", "PG:postgresql://db1,db2:5433?user=ann", "db1,db2"},
        NameCase{"PostgresNothingToGoBy", "PG:user=ann password=s3", "PG:user=ann password=***"},
        NameCase{"MySql", "MYSQL:gis,host=127.0.0.1,user=ann,password=s3", "gis"},
        NameCase{"MySqlTables", "MYSQL:gis,host=h,tables=a;b,password=s3", "gis tables=a;b"},
        NameCase{"SqlServer", "MSSQL:server=.;database=gis;uid=ann;pwd=s3;tables=a,b",
                 "gis tables=a,b"},
        NameCase{"Odbc", "ODBC:ann/s3@gisdsn,parcels,roads", "gisdsn"},
        NameCase{"Wfs", "WFS:http://127.0.0.1:58732/", "127.0.0.1:58732"},
        NameCase{"WfsWithTypes",
                 "WFS:https://ann:s3@h/geoserver/ows?service=WFS&typename=t:a,t:b&token=s3",
                 "h/geoserver/ows t:a,t:b"},
        NameCase{"FeaturesApi", "OAPIF:https://h/ogcapi/", "h/ogcapi"},
        NameCase{"ServiceUrl", "https://h/arcgis/rest/services/x/FeatureServer/0/query",
                 "h/arcgis/rest/services/x/FeatureServer/0/query"}));

} // namespace
} // namespace tarnwick::gdal
