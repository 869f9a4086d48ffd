#include <gtest/gtest.h>

#include "app/Archive.h"
#include "app/Messages.h"
#include "app/StartUp.h"
#include "support/RecordingDialogs.h"
#include "support/TempDir.h"

using namespace tessaro7::app;
using tessaro7::testing::RecordingDialogs;
using tessaro7::testing::TempDir;

namespace {

ArchiveReading readFrom(const std::string& bytes) {
    TempDir dir;
    dir.write(kNetworkFileName, bytes);
    return readArchive(dir.path());
}

}  // namespace

TEST(Archive, FirstLineExactlyAsRead) {
    struct Case {
        std::string bytes, folder;
    } cases[] = {
        {"C:\\Dati\r\nanything else\r\n", "C:\\Dati"},
        {"C:\\Dati\nsecond\n", "C:\\Dati"},
        {"C:\\Dati\rsecond", "C:\\Dati"},
        {"/srv/archivi", "/srv/archivi"},  // no final line end
        {"  C:\\Dati  \r\n", "  C:\\Dati  "},
        {"C:\\Dati\\\r\n", "C:\\Dati\\"},
        {"\xEF\xBB\xBF/srv/archivi\r\n", "/srv/archivi"},  // Notepad's byte-order mark is no part of the line
        {"\xEF\xBB\xBF\xEF\xBB\xBF/srv\r\n", "\xEF\xBB\xBF/srv"},  // only the first is a mark
    };
    for (const Case& c : cases) {
        ArchiveReading r = readFrom(c.bytes);
        ASSERT_EQ(r.status, ArchiveStatus::Found) << c.bytes;
        EXPECT_EQ(r.archive.ArchiveFolder, c.folder);
        EXPECT_EQ(r.archive.DatabasePath, c.folder + "\\Tessaro7.mdb");
    }
    EXPECT_EQ(readFrom("C:\\Dati\\\r\n").archive.DatabasePath, "C:\\Dati\\\\Tessaro7.mdb");
}

TEST(Archive, AFolderWrittenOnAWindowsWorkstationIsReadAsWindows1252) {
    EXPECT_EQ(readFrom("C:\\Citt\xE0\r\n").archive.ArchiveFolder, "C:\\Città");
    EXPECT_EQ(readFrom("/srv/Città\n").archive.ArchiveFolder, "/srv/Città");
}

TEST(Archive, MissingEmptyOrBlankFirstLineLeavesTheFolderNotSet) {
    TempDir dir;
    EXPECT_EQ(readArchive(dir.path()).status, ArchiveStatus::Missing);
    EXPECT_EQ(readFrom("").status, ArchiveStatus::NotSet);
    EXPECT_EQ(readFrom("\r\nC:\\Dati\r\n").status, ArchiveStatus::NotSet);
    EXPECT_EQ(readFrom("\n").status, ArchiveStatus::NotSet);
    EXPECT_EQ(readFrom("\xEF\xBB\xBF\r\n/srv\r\n").status, ArchiveStatus::NotSet);
}

TEST(Archive, TheNetworkFileIsFoundWhateverItsCaseButNotWhenTwoCasesExist) {
    for (std::string name : {"ts7rete.dat", "TS7RETE.DAT", "Ts7Rete.Dat"}) {
        TempDir dir;
        dir.write(name, "/srv/dati\r\n");
        ArchiveReading r = readArchive(dir.path());
        EXPECT_EQ(r.status, ArchiveStatus::Found) << name;
        EXPECT_EQ(r.archive.ArchiveFolder, "/srv/dati");
    }
    TempDir dir;
    dir.write("TS7Rete.dat", "/srv/uno\r\n");
    dir.write("ts7rete.dat", "/srv/due\r\n");
    RecordingDialogs dialogs;
    EXPECT_FALSE(startUp(dir.path(), dialogs).has_value());
    ASSERT_EQ(dialogs.calls.size(), 1u);
    EXPECT_EQ(dialogs.last().text, "E' necessario impostare Percorso degli Archivi !\nIl nome '" +
                                       (dir / "TS7Rete.dat").string() +
                                       "' corrisponde a più file che differiscono solo per maiuscole e minuscole: '" +
                                       (dir / "TS7Rete.dat").string() + "' e '" + (dir / "ts7rete.dat").string() +
                                       "'. Rinominare o spostare uno dei due, poi riprovare.");
}

TEST(Archive, PathsBuiltFromTheFolder) {
    Archive a = archiveFromFolder("/srv/dati");
    EXPECT_EQ(a.mappingDatabasePath(), "/srv/dati\\Tessaro7a.mdb");
    EXPECT_EQ(a.textMappingDatabasePath(), "/srv/dati\\tessaro7a.mdb");
    EXPECT_EQ(a.textImportDatabasePath(), "/srv/dati\\tessaro7.mdb");
    EXPECT_EQ(a.fileInFolder("XLSClienti.xls"), "/srv/dati\\XLSClienti.xls");
}

TEST(StartUp, WithoutTheArchiveFolderTheUserIsToldWhereItWasLookedForAndTheProgramEnds) {
    struct Case {
        std::string content;  // "<none>": no file
        std::string second;   // the line after the fixed one, before the folder
    } cases[] = {{"<none>", "TS7Rete.dat non si trova nella cartella "},
                 {"", "TS7Rete.dat è vuoto o non leggibile nella cartella "},
                 {"\r\n/srv/dati\r\n", "TS7Rete.dat è vuoto o non leggibile nella cartella "}};
    for (const Case& c : cases) {
        TempDir dir;
        if (c.content != "<none>") dir.write(kNetworkFileName, c.content);
        RecordingDialogs dialogs;
        dialogs.answers.push_back(Answer::Cancel);
        EXPECT_FALSE(startUp(dir.path(), dialogs).has_value());
        ASSERT_EQ(dialogs.calls.size(), 1u);
        EXPECT_EQ(dialogs.last().text, "E' necessario impostare Percorso degli Archivi !\n" + c.second + dir.str() +
                                           ".\nMettere TS7Rete.dat (la prima riga è la cartella degli archivi) nella "
                                           "propria cartella personale, oppure avviare il programma dalla cartella "
                                           "che lo contiene.");
        EXPECT_EQ(dialogs.last().title, "Attenzione");
        EXPECT_EQ(dialogs.last().buttons, Buttons::OkCancel);
        EXPECT_EQ(dialogs.last().icon, Icon::Information);
    }
}

TEST(StartUp, AFolderThatDoesNotExistStillStarts) {
    TempDir dir;
    dir.write(kNetworkFileName, "/non/esiste\r\n");
    RecordingDialogs dialogs;
    auto archive = startUp(dir.path(), dialogs);
    ASSERT_TRUE(archive.has_value());
    EXPECT_EQ(archive->DatabasePath, "/non/esiste\\Tessaro7.mdb");
    EXPECT_TRUE(dialogs.calls.empty());
}

TEST(Archive, ASecondLineDatabaseEqualsPutsTheBusinessDatabaseOnAServer) {
    const std::string uri = "postgresql://mario@server.ufficio:5433/tessaro";
    for (const std::string& bytes : {"C:\\Dati\r\ndatabase=" + uri + "\r\n", "C:\\Dati\n  DATABASE=" + uri + " \n",
                                     "C:\\Dati\rdatabase=" + uri}) {
        ArchiveReading r = readFrom(bytes);
        ASSERT_EQ(r.status, ArchiveStatus::Found) << bytes;
        EXPECT_EQ(r.archive.ArchiveFolder, "C:\\Dati");
        EXPECT_EQ(r.archive.DatabasePath, uri);
        EXPECT_EQ(r.archive.DatabaseServer, uri);
        EXPECT_EQ(r.archive.textImportDatabasePath(), uri);
        EXPECT_EQ(r.archive.mappingDatabasePath(), "C:\\Dati\\Tessaro7a.mdb");  // stays in the folder
        EXPECT_EQ(r.archive.fileInFolder("XLSClienti.xls"), "C:\\Dati\\XLSClienti.xls");
    }
}

TEST(Archive, AServerLineThatCannotBeUsedStopsTheStartWithoutShowingAPassword) {
    struct Case {
        std::string line, problem;
    } cases[] = {
        {"database=postgresql://mario:segreta@server/tessaro", "~/.pgpass"},
        {"database=postgresql://server/tessaro?password=segreta", "PGPASSWORD"},
        {"database=host=server password=segreta", "postgresql://utente@server:porta/database"},
        {"database=", "postgresql://utente@server:porta/database"},
        {"database=postgresql://[::1", "non è valido"},
    };
    for (const Case& c : cases) {
        ArchiveReading r = readFrom("C:\\Dati\r\n" + c.line + "\r\n");
        EXPECT_EQ(r.status, ArchiveStatus::Invalid) << c.line;
        EXPECT_NE(r.problem.find(c.problem), std::string::npos) << r.problem;
        EXPECT_EQ(r.problem.find("segreta"), std::string::npos) << r.problem;
        TempDir dir;
        dir.write(kNetworkFileName, "C:\\Dati\r\n" + c.line + "\r\n");
        RecordingDialogs dialogs;
        EXPECT_FALSE(startUp(dir.path(), dialogs).has_value());
        ASSERT_EQ(dialogs.calls.size(), 1u);
        EXPECT_EQ(dialogs.calls[0].text, r.problem);
    }
    EXPECT_EQ(readFrom("C:\\Dati\r\ndatabaseX=qualcosa\r\n").status, ArchiveStatus::Found);  // any other line: ignored
}
