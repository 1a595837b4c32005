#include "platform/SecretMask.h"
#include "platform/libpq/Conninfo.h"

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
    const std::string shown = MaskSecrets(GetParam().text);
    EXPECT_EQ(shown, GetParam().shown);
    EXPECT_EQ(MaskSecrets(shown), shown) << "masking again changes what was shown";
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
        // libpq's keyword=value grammar: blanks around '=', escapes, a quote inside a value.
        MaskCase{"BlanksAroundEquals", "PG:host=db password = S3cr3t dbname=gis",
                 "PG:host=db password = *** dbname=gis"},
        MaskCase{"QuotedAfterBlanks", "PG:dbname=gis password =\t'S3 cr3t' port=5",
                 "PG:dbname=gis password =\t'***' port=5"},
        MaskCase{"EscapedBlank", R"(PG:dbname=gis password=S3\ cr3t user=ann)",
                 "PG:dbname=gis password=*** user=ann"},
        MaskCase{"QuoteInsideAnUnquotedValue", "PG:dbname=gis password=S3'cr3t user=ann",
                 "PG:dbname=gis password=*** user=ann"},
        MaskCase{"EmptyPasswordTakesTheNextWord", "PG:dbname=gis password= user=ann",
                 "PG:dbname=gis password= ***"},
        MaskCase{"PasswordLeftEmptyAtTheEnd", "PG:dbname=gis password=", "PG:dbname=gis password="},
        MaskCase{"SslKeyPassword", "PG:dbname=gis sslkey=/home/ann/k.pem sslpassword=S3cr3t",
                 "PG:dbname=gis sslkey=/home/ann/k.pem sslpassword=***"},
        MaskCase{"KeywordLibpqRefuses", "PG:dbname=gis PASSWORD=S3cr3t",
                 "PG:dbname=gis PASSWORD=***"},
        MaskCase{"ConnectionStringAsAValue", "PG:dbname='host=h password=S3cr3t' user=ann",
                 "PG:dbname='host=h password=***' user=ann"},
        MaskCase{"UpperCaseKeysAndPwd", "ODBC:DSN=x;UID=ann;PWD=hunter2;Database=gis",
                 "ODBC:DSN=x;UID=ann;PWD=***;Database=gis"},
        MaskCase{"OdbcUserAndPassword", "ODBC:ann/S3cr3t@gisdsn,parcels,roads",
                 "ODBC:ann/***@gisdsn,parcels,roads"},
        MaskCase{"MysqlOptions", "MYSQL:gis,host=h,user=ann,password=S3cr3t,port=3306",
                 "MYSQL:gis,host=h,user=ann,password=***,port=3306"},
        MaskCase{"UrlUserInfo", "postgresql://ann:p%40ss:w@db.example:5432/gis?sslmode=require",
                 "postgresql://ann:***@db.example:5432/gis?sslmode=require"},
        MaskCase{"UrlUserWithoutPassword", "postgresql://ann@db/gis", "postgresql://ann@db/gis"},
        // libpq's user info runs to the first '@' that no '/' precedes.
        MaskCase{"UrlPasswordWithAQuestionMark", "PG:postgresql://ann:S3?cr3t@db/gis",
                 "PG:postgresql://ann:***@db/gis"},
        MaskCase{"UrlQueryPassword", "postgresql://db/gis?user=ann&password=x&sslmode=require",
                 "postgresql://db/gis?user=ann&password=***&sslmode=require"},
        MaskCase{"UrlQueryKeyEscaped", "postgresql://ann@db/gis?passw%6Frd=S3cr3t&sslmode=require",
                 "postgresql://ann@db/gis?passw%6Frd=***&sslmode=require"},
        MaskCase{"QueryTokens",
                 "/vsicurl/https://h/a.fgb?token=abc&v=2&X-Amz-Signature=f00&api_key=k#top",
                 "/vsicurl/https://h/a.fgb?token=***&v=2&X-Amz-Signature=***&api_key=***#top"},
        MaskCase{"QueryKeyEscaped", "/vsicurl/https://h/a.fgb?acc%65ss_token=S3cr3t&v=2",
                 "/vsicurl/https://h/a.fgb?acc%65ss_token=***&v=2"},
        MaskCase{"NestedEscapedUrl",
                 "/vsicurl?url=http%3A%2F%2Fh%2Fa.gpkg%3Fv%3D1%26token%3DS3cr3t&use_head=no",
                 "/vsicurl?url=http://h/a.gpkg?v=1&token=***&use_head=no"},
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
        // libpq reads the message's closing quote as part of an unquoted password: all of it
        // goes.
        MaskCase{"InsideAMessage",
                 "Cannot open dataset 'PG:dbname=gis password=pw': connection to "
                 "'postgres://u:pw@h/gis' refused",
                 "Cannot open dataset 'PG:dbname=gis password=*** connection to "
                 "'postgres://u:***@h/gis' refused"},
        MaskCase{"OptionWithBlanksInAMessage", "the option password = S3cr3t was not taken",
                 "the option password = *** was not taken"},
        MaskCase{"HeaderOption", "/vsicurl?header.Authorization=Bearer%20xyz&url=http://h/a.gpkg",
                 "/vsicurl?header.Authorization=***&url=http://h/a.gpkg"}));

// libpq itself judges the masked connection strings: it reads every value as before but the
// secrets (and a value that holds a connection string of its own, masked as such).
struct LibpqCase {
    const char* name;
    const char* conninfo; // as libpq takes it, without GDAL's prefix or keywords
};

void PrintTo(const LibpqCase& c, std::ostream* os) {
    *os << c.name;
}

class MaskedForLibpq : public ::testing::TestWithParam<LibpqCase> {};

TEST_P(MaskedForLibpq, ReadsEveryOtherValueAsBefore) {
    const std::string conninfo = GetParam().conninfo;
    const auto before = libpq::Parse(conninfo);
    ASSERT_TRUE(before) << "libpq refuses the case itself";
    const auto after = libpq::Parse(MaskSecrets(conninfo));
    ASSERT_TRUE(after) << MaskSecrets(conninfo);
    ASSERT_EQ(before->size(), after->size()) << MaskSecrets(conninfo);
    for (const auto& [keyword, value] : *before) {
        ASSERT_EQ(after->count(keyword), 1u) << keyword;
        if (libpq::IsSecretKeyword(keyword)) {
            EXPECT_EQ(after->at(keyword), kMaskedSecret) << keyword;
        } else {
            EXPECT_EQ(after->at(keyword), MaskSecrets(value)) << keyword;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Forms, MaskedForLibpq,
    ::testing::Values(
        LibpqCase{"Plain", "host=db dbname=gis user=ann password=S3cr3t port=5432"},
        LibpqCase{"Blanks", "  host = db password\t=\t S3cr3t   dbname =gis "},
        LibpqCase{"Quoted", R"(password='S3 cr\'3t' application_name='a b' dbname=gis)"},
        LibpqCase{"Escaped", R"(password=S3\ cr3t\\ dbname=g\ is)"},
        LibpqCase{"TakesTheNextWord", "dbname=gis password= user=ann"},
        LibpqCase{"BothSecrets", "sslpassword=k3y password=S3cr3t sslmode=require"},
        LibpqCase{"Repeated", "password=first dbname=gis password=second"},
        LibpqCase{"NestedInAValue", "dbname='host=h password=S3cr3t' user=ann"},
        LibpqCase{"Uri", "postgresql://ann:S3%3Acr3t@db:5432,db2:5433/gis?sslmode=require"},
        LibpqCase{"UriQuery", "postgres://db/gis?user=ann&passw%6Frd=S3cr3t&sslpassword=k3y"},
        LibpqCase{"UriQuestionMarkInPassword", "postgresql://ann:S3?cr3t@db/gis"}));

} // namespace
} // namespace tarnwick
