// Server URIs read without a server: what a message may name, and no part
// of a password in any message, whatever is wrong with the URI.
#include "db/ServerName.h"

#include <gtest/gtest.h>

#include <sstream>

#include "app/Archive.h"
#include "batch/BatchRunner.h"
#include "db/DataSource.h"
#include "support/TempDir.h"

namespace {

using namespace tessaro7::db;

TEST(ServerNameTest, ReadsTheNamedPartsEvenFromAUriLibpqRefuses) {
    const struct {
        const char* uri;
        UriParts parts;
    } cases[] = {
        {"postgresql://mario@dbserver:5432/tessaro", {"mario", "dbserver", "5432", "tessaro", false}},
        {"postgresql://mario:S3gr%zzt0Pw@/f1?host=/run/postgresql", {"mario", "/run/postgresql", "", "f1", true}},
        {"postgresql:///f1?user=anna&password=x&port=6543", {"anna", "", "6543", "f1", true}},
        {"postgresql:///f1?pass%77ord=x", {"", "", "", "f1", true}},
        {"postgres://[::1]:5433/db%20due", {"", "[::1]", "5433", "db due", false}},
        {"postgresql://", {"", "", "", "", false}},
    };
    for (const auto& c : cases) {
        UriParts p = readUriParts(c.uri);
        EXPECT_EQ(p.user, c.parts.user) << c.uri;
        EXPECT_EQ(p.host, c.parts.host) << c.uri;
        EXPECT_EQ(p.port, c.parts.port) << c.uri;
        EXPECT_EQ(p.dbname, c.parts.dbname) << c.uri;
        EXPECT_EQ(p.password, c.parts.password) << c.uri;
    }
}

// Each URI carries the secret S3gr...t0Pw in some faulty form.
const char* const kUrisWithAPassword[] = {
    "postgresql://mario:S3gr%zzt0Pw@/f1?host=/tmp",
    "postgresql://mario:S3gr%zzt0Pw@dbserver:5432/f1",
    "postgresql://mario:S3grzzt0Pw@dbserver/f1",
    "postgresql:///f1?user=mario&password=S3gr%zzt0Pw",
    "postgresql:///f1?user=mario&pass%77ord=S3grzzt0Pw",
    "postgresql://mario:S3gr%zzt0Pw@dbserver/f1?%zz=1",
};

void expectNoPassword(const std::string& text, const std::string& uri) {
    for (const char* part : {"S3gr", "zzt0", "t0Pw", "%zz"})
        EXPECT_EQ(text.find(part), std::string::npos) << uri << "\n" << text;
}

TEST(ServerNameTest, NoMessageShowsAnyPartOfThePassword) {
    for (const char* uri : kUrisWithAPassword) {
        ServerDescription d = describeServer(uri);
        EXPECT_TRUE(d.text.empty()) << uri;
        EXPECT_NE(d.problem.find("database 'f1'"), std::string::npos) << d.problem;
        EXPECT_NE(d.problem.find("utente 'mario'"), std::string::npos) << d.problem;
        expectNoPassword(d.problem, uri);
        DataSource data;
        data.setDatabaseName(uri);
        data.setRecordSource("clienti");
        try {
            data.refresh();
            ADD_FAILURE() << uri;
        } catch (const EngineError& e) {
            EXPECT_EQ(e.number(), engine_error::kConnectionFailed);
            expectNoPassword(e.what(), uri);
        }
    }
}

TEST(ServerNameTest, ABadEscapeWithoutAPasswordNamesTheDatabaseNotTheUri) {
    ServerDescription d = describeServer("postgresql://mario@dbserver/f%zz1");
    EXPECT_NE(d.problem.find("non è valido"), std::string::npos) << d.problem;
    EXPECT_NE(d.problem.find("utente 'mario'"), std::string::npos) << d.problem;
    EXPECT_EQ(d.problem.find("postgresql://"), std::string::npos) << d.problem;
}

TEST(ServerNameTest, NeitherTheNetworkFileNorTheBatchProgramShowThePassword) {
    for (const char* uri : kUrisWithAPassword) {
        tessaro7::testing::TempDir dir;
        dir.write("TS7Rete.dat", dir.path().string() + "\r\ndatabase=" + uri + "\r\n");
        tessaro7::app::ArchiveReading reading = tessaro7::app::readArchive(dir.path());
        EXPECT_EQ(reading.status, tessaro7::app::ArchiveStatus::Invalid) << uri;
        expectNoPassword(reading.problem, uri);
        for (const std::vector<std::string>& args : {std::vector<std::string>{"info"},
                                                     {"create-demo", "nuovo", "--server", uri},
                                                     {"copy-to-server", uri}}) {
            std::ostringstream out, err;
            EXPECT_NE(tessaro7::batch::runBatch(args, out, err, dir.path()), 0) << args[0] << " " << uri;
            expectNoPassword(out.str() + err.str(), uri);
        }
    }
}

}  // namespace
