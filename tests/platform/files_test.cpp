/*
 * Tries the path and file helpers on real temporary directories. Files are mostly made or checked
 * with Qt or the standard library directly, so a name that a helper translates wrongly shows up as
 * a file that is not there. The drive test goes through the process environment, which it restores
 * before it ends.
 */
#include "platform/files.h"

#include "support/printers.h"

#include <QDir>
#include <QTemporaryDir>

#include <filesystem>
#include <fstream>

namespace tambu::test {
namespace {

TEST(Files, PathsIgnoreCaseTakeBothSeparatorsAndKnowDrives)
{
    const QTemporaryDir root;
    QDir(root.path()).mkpath("2340/data");
    // The directory exists as "data", so DATA has to find it rather than make a second one, while
    // the new file keeps the case it is given.
    ASSERT_TRUE(saveFile(root.path() + "\\2340\\DATA\\Fil.TXT", "x"));
    EXPECT_TRUE(QFile::exists(root.filePath("2340/data/Fil.TXT")));

    qputenv("TAMBU_DRIVE_Q", root.path().toUtf8());
    EXPECT_EQ(readFile("q:\\2340/Data\\fil.txt", 10), "x");
    EXPECT_TRUE(isDirectory("Q:"));
    qunsetenv("TAMBU_DRIVE_Q");
    EXPECT_FALSE(isDirectory("Q:"));
    EXPECT_FALSE(saveFile("Q:\\fil.txt", "x"));
    EXPECT_TRUE(listFiles("").empty()) << "an empty path is not the current directory";
    // A C function would end the path at the null character and so reach the root itself.
    EXPECT_FALSE(resolvePath(root.path() + QChar::Null + "x").startsWith(root.path()));
}

TEST(Files, AListingHoldsTheOrdinaryFilesThatAreNotTemporary)
{
    const QTemporaryDir root;
    QDir(root.path()).mkdir("sub.ok1");
    for (const char* name :
         {"b.OK2", "a.ok1", "c.xml", ".d.ok1", ".e.ok.202502", ".a.ok1.Xq3zLm", "._a.ok1", ".a.ok1.tmp"})
        ASSERT_TRUE(QFile(root.filePath(name)).open(QIODevice::WriteOnly));

    QStringList names;
    for (const FileEntry& file : listFiles(root.path(), "*.ok*"))
        names << file.name;
    // The pattern ignores case, so b.OK2 is in. A leading dot alone does not hide a file, but the
    // directory sub.ok1 and the last three names are left out.
    EXPECT_THAT(names, testing::ElementsAre(".d.ok1", ".e.ok.202502", "a.ok1", "b.OK2"));
    EXPECT_FALSE(renameFile(root.filePath("a.ok1"), root.filePath("C.XML"))) << "a rename replaces nothing";
}

TEST(Files, EveryNameLeadsToItsOwnFileAndIsKeptByteForByte)
{
    // The first two are different files that show the same text: a lone byte D8 is not UTF-8 and
    // is shown as Ø. The UTF-8 bytes of U+EFD8 are EE BF 98, shown one by one as î¿˜.
    const std::pair<std::string, QString> namesAndTexts[] = {
        {"OPPGJ\xD8R.TXT", "OPPGJØR.TXT"},
        {"OPPGJØR.TXT", "OPPGJØR.TXT"},
        {"x\\..\\..\\å", "x\\..\\..\\å"},
        {"OPPGJ\uEFD8R.TXT", "OPPGJî¿˜R.TXT"},
    };
    const QTemporaryDir root;
    const std::filesystem::path base = root.path().toStdString();
    for (const char* directory : {"inn", "kopi", "flyttet"})
        std::filesystem::create_directory(base / directory);
    // Each file holds its own name, so what is read from a copy tells which file was really
    // reached.
    for (const auto& [name, text] : namesAndTexts)
        std::ofstream(base / "inn" / name) << name;

    std::vector<std::pair<std::string, QString>> found;
    for (const FileEntry& file : listFiles(root.filePath("inn"))) {
        const auto in = [&](const char* directory) { return joinPath(root.filePath(directory), file.name); };
        // The copy comes first, since the move takes the source away.
        EXPECT_TRUE(copyFile(in("inn"), in("kopi")) && moveFile(in("inn"), in("flyttet")));
        const std::string name = readFile(in("kopi"), 100).value_or("missing").toStdString();
        EXPECT_TRUE(exists(base / "kopi" / name) && exists(base / "flyttet" / name)) << name;
        EXPECT_TRUE(removeFile(in("kopi")));
        found.emplace_back(name, shownPath(file.name));
    }
    EXPECT_THAT(found, testing::UnorderedElementsAreArray(namesAndTexts));
    EXPECT_TRUE(is_empty(base / "inn") && is_empty(base / "kopi"));
}

} // namespace
} // namespace tambu::test
