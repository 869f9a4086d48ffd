// What only the server can do wrong: not answering, refusing the login, a
// missing database, a password in the name; and names spelled with capitals
// on the server, found without regard to case as on the embedded engine.
#include <gtest/gtest.h>

#include "db/DataSource.h"
#include "support/ServerDatabase.h"

namespace {

using namespace tessaro7::db;
using namespace tessaro7::testing;

EngineError openingError(const std::string& uri) {
    DataSource data;
    data.setDatabaseName(uri);
    data.setRecordSource("clienti");
    try {
        data.refresh();
    } catch (const EngineError& e) {
        return e;
    }
    return EngineError(0, "aperto");
}

TEST(ServerConnectionTest, AServerThatCannotBeUsedIsNamedInAnItalianMessageWithoutThePassword) {
    TESSARO7_SKIP_WITHOUT_SERVER(Engine::Server);
    ServerDatabase database;
    struct Case {
        std::string uri, says, names;
    } cases[] = {
        {"postgresql://mario@/tessaro?host=/nessuna/cartella&connect_timeout=2", "il server non risponde",
         "database 'tessaro' sul server PostgreSQL /nessuna/cartella, utente 'mario'"},
        {database.uri() + "&user=nessuno", "il server ha rifiutato l'accesso", "utente 'nessuno'"},
        {database.uri() + "&dbname=manca", "il database non esiste sul server", "database 'manca'"},
        {"postgresql://mario:segreta@server/tessaro", "~/.pgpass", ""},
    };
    for (const Case& c : cases) {
        EngineError e = openingError(c.uri);
        EXPECT_EQ(e.number(), 3151) << e.what();
        EXPECT_NE(std::string(e.what()).find(c.says), std::string::npos) << e.what();
        EXPECT_NE(std::string(e.what()).find(c.names), std::string::npos) << e.what();
        EXPECT_EQ(std::string(e.what()).find("segreta"), std::string::npos) << e.what();
    }
}

TEST(ServerConnectionTest, NamesWithCapitalsOnTheServerAreFoundWhateverTheirCase) {
    TESSARO7_SKIP_WITHOUT_SERVER(Engine::Server);
    ServerDatabase database;
    ServerSession(database.uri())
        .exec(R"(create table "Clienti" ("Nominativo" varchar(80), "DescListino" varchar(50), "Anno" integer);
                 insert into "Clienti" values ('Zeta', 'b', 2026), ('alfa', NULL, 2025);)");
    DataSource data;
    data.setDatabaseName(database.uri());
    data.setRecordSource("select * from clienti where [ANNO] like '2026' or [anno]=2025 order by [nominativo]");
    data.refresh();
    EXPECT_EQ(data.fieldText("nominativo"), "alfa");
    data.setRecordSource("clienti");
    data.refresh();
    data.addNew();
    data.setField("desclistino", "Listino in percentuale 100%");
    data.setField("NOMINATIVO", "Nuovo");
    data.update();
    EXPECT_EQ(data.recordCount(), 3);
    data.setRecordSource("select [descListino] from CLIENTI where nominativo like 'nuovo'");
    data.refresh();
    EXPECT_EQ(data.fieldText("DescListino"), "Listino in percentuale 100%");
}

}  // namespace

namespace {

// A database in another encoding, dropped at the end.
class EncodedDatabase {
public:
    explicit EncodedDatabase(const std::string& encoding) : m_name("t7enc_" + std::to_string(::getpid()) + encoding) {
        for (char& c : m_name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        ServerSession(testServer())
            .exec("create database " + m_name + " encoding '" + encoding + "' locale 'C' template template0");
        std::string base = testServer();
        m_uri = base + (base.find('?') == std::string::npos ? "?" : "&") + "dbname=" + m_name;
    }
    ~EncodedDatabase() {
        try {
            ServerSession(testServer()).exec("drop database if exists " + m_name + " with (force)");
        } catch (...) {
        }
    }
    const std::string& uri() const { return m_uri; }

private:
    std::string m_name, m_uri;
};

TEST(ServerConnectionTest, ADatabaseNotInUtf8IsRefusedNamingItsEncoding) {
    TESSARO7_SKIP_WITHOUT_SERVER(Engine::Server);
    for (const char* encoding : {"SQL_ASCII", "LATIN1"}) {
        EncodedDatabase database(encoding);
        EngineError e = openingError(database.uri());
        EXPECT_EQ(e.number(), engine_error::kOther) << e.what();
        EXPECT_NE(std::string(e.what()).find(std::string("usa la codifica ") + encoding), std::string::npos) << e.what();
        EXPECT_NE(std::string(e.what()).find("createdb -E UTF8 -T template0"), std::string::npos) << e.what();
    }
}

}  // namespace
