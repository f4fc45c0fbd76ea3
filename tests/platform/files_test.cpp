#include "platform/files.h"

#include "support/printers.h"

#include <QDir>
#include <QTemporaryDir>

namespace tambu::test {
namespace {

TEST(Files, PathsIgnoreCaseTakeBothSeparatorsAndKnowDrives)
{
    const QTemporaryDir root;
    QDir(root.path()).mkpath("2340/data");
    ASSERT_TRUE(saveFile(root.path() + "\\2340\\DATA\\Fil.TXT", "x"));
    EXPECT_TRUE(QFile::exists(root.filePath("2340/data/Fil.TXT")));

    qputenv("TAMBU_DRIVE_Q", root.path().toUtf8());
    EXPECT_EQ(readFile("q:\\2340/Data\\fil.txt", 10), "x");
    EXPECT_TRUE(isDirectory("Q:"));
    qunsetenv("TAMBU_DRIVE_Q");
    EXPECT_FALSE(isDirectory("Q:"));
    EXPECT_FALSE(saveFile("Q:\\fil.txt", "x"));
    EXPECT_TRUE(listFiles("").empty()) << "an empty path is not the current directory";
    EXPECT_FALSE(resolvePath(root.path() + QChar::Null + "x").startsWith(root.path()));
}

TEST(Files, AListingHoldsOrdinaryFilesWhoseNamesLeadNowhereElse)
{
    const QTemporaryDir root;
    QDir(root.path()).mkdir("sub.ok1");
    for (const char* name : {"b.OK2", "a.ok1", "c.xml", ".hidden.ok1", "x\\..\\..\\y.ok1"})
        ASSERT_TRUE(QFile(root.filePath(name)).open(QIODevice::WriteOnly));

    QStringList names;
    for (const FileEntry& file : listFiles(root.path(), "*.ok*"))
        names << file.name;
    EXPECT_THAT(names, testing::ElementsAre("a.ok1", "b.OK2"));
    EXPECT_FALSE(renameFile(root.filePath("a.ok1"), root.filePath("C.XML"))) << "a rename replaces nothing";
}

} // namespace
} // namespace tambu::test
