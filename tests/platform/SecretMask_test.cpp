#include "platform/SecretMask.h"

#include <gtest/gtest.h>
#include <ostream>

namespace tarnwick {
namespace {

struct MaskCase {
    const char* name;
    const char* text;
    const char* shown;
};

void PrintTo(const MaskCase& c, std::ostream* os) {
    *os << c.name;
}

class Masking : public ::testing::TestWithParam<MaskCase> {};

TEST_P(Masking, ShowsTheSourceWithoutItsSecrets) {
    EXPECT_EQ(MaskSecrets(GetParam().text), GetParam().shown);
}

INSTANTIATE_TEST_SUITE_P(
    Sources, Masking,
    ::testing::Values(
        MaskCase{"PlainPath", "/data/roads.shp", "/data/roads.shp"},
        MaskCase{"ConnectionWithoutPassword", "PG:host=db dbname=gis user=ann",
                 "PG:host=db dbname=gis user=ann"},
        MaskCase{"Password", "PG:host=db dbname=gis user=ann password=s3cr;t&x tables=a.b",
                 "PG:host=db dbname=gis user=ann password=*** tables=a.b"},
        MaskCase{"QuotedPasswordWithBlanks", R"(PG:dbname=gis password='a b\' c' port=5)",
                 "PG:dbname=gis password='***' port=5"},
        MaskCase{"UnclosedQuote", "PG:dbname=gis password='a b", "PG:dbname=gis password='***"},
        MaskCase{"UpperCaseKeysAndPwd", "ODBC:DSN=x;UID=ann;PWD=hunter2;Database=gis",
                 "ODBC:DSN=x;UID=ann;PWD=***;Database=gis"},
        MaskCase{"EmptyPassword", "PG:dbname=gis password= user=ann",
                 "PG:dbname=gis password= user=ann"},
        MaskCase{"UrlUserInfo", "postgresql://ann:p%40ss:w@db.example:5432/gis?sslmode=require",
                 "postgresql://ann:***@db.example:5432/gis?sslmode=require"},
        MaskCase{"UrlUserWithoutPassword", "postgresql://ann@db/gis", "postgresql://ann@db/gis"},
        MaskCase{"UrlQueryPassword", "postgresql://db/gis?user=ann&password=x&sslmode=require",
                 "postgresql://db/gis?user=ann&password=***&sslmode=require"},
        MaskCase{"QueryTokens",
                 "/vsicurl/https://h/a.fgb?token=abc&v=2&X-Amz-Signature=f00&api_key=k#top",
                 "/vsicurl/https://h/a.fgb?token=***&v=2&X-Amz-Signature=***&api_key=***#top"},
        MaskCase{"AzureSas", "/vsicurl/https://a.blob.core/c/x.gpkg?sv=2020&sig=Zm9v%3D&se=1",
                 "/vsicurl/https://a.blob.core/c/x.gpkg?sv=2020&sig=***&se=1"},
        MaskCase{"GoogleKey", "https://maps.example/x.json?key=AIzaXYZ",
                 "https://maps.example/x.json?key=***"},
        MaskCase{"CloudConfiguration",
                 "/vsis3/bucket/x.fgb AWS_ACCESS_KEY_ID=AKIA AWS_SECRET_ACCESS_KEY=wJal/K+7 "
                 "AWS_SESSION_TOKEN=FQo AWS_REGION=eu-west-1",
                 "/vsis3/bucket/x.fgb AWS_ACCESS_KEY_ID=*** AWS_SECRET_ACCESS_KEY=*** "
                 "AWS_SESSION_TOKEN=*** AWS_REGION=eu-west-1"},
        MaskCase{"ConnectionStringList",
                 "AZURE_STORAGE_CONNECTION_STRING=DefaultEndpointsProtocol=https;AccountName=a;"
                 "AccountKey=Zm9v==;EndpointSuffix=core",
                 "AZURE_STORAGE_CONNECTION_STRING=DefaultEndpointsProtocol=https;AccountName=a;"
                 "AccountKey=***;EndpointSuffix=core"},
        MaskCase{"InsideAMessage",
                 "Cannot open dataset 'PG:dbname=gis password=pw': connection to "
                 "'postgres://u:pw@h/gis' refused",
                 "Cannot open dataset 'PG:dbname=gis password=***': connection to "
                 "'postgres://u:***@h/gis' refused"},
        MaskCase{"HeaderOption", "/vsicurl?header.Authorization=Bearer%20xyz&url=http://h/a.gpkg",
                 "/vsicurl?header.Authorization=***&url=http://h/a.gpkg"}));

} // namespace
} // namespace tarnwick
