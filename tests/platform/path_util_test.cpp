/*
 * Checks the path helpers: pure string functions that join and split paths, and functions that
 * touch the disk or the environment to create folders and find the user's special folders. The
 * string tests need no files. The others work under HOME, which must be set, and the last one
 * changes the environment and a config file to walk through the fallbacks for the documents
 * folder.
 */
#include "platform/path_util.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>

#include "testsupport/temp_home.h"

namespace {

namespace fs = std::filesystem;

TEST(PathUtilTest, JoinPath) {
  struct Case {
    const char* folder;
    const char* name;
    const char* joined;
  };
  // Exactly one slash ends up between the parts, whether neither, one or both bring it. An empty
  // name adds no slash, but an empty folder with a name still gives a leading one.
  for (const Case& c :
       {Case{"", "Export.txt", "/Export.txt"}, Case{"/home/u/", "Export.txt", "/home/u/Export.txt"},
        Case{"/home/u", "Export.txt", "/home/u/Export.txt"}, Case{"/home/u", "/x", "/home/u/x"},
        Case{"/home/u/", "/x", "/home/u/x"}, Case{"/home/u", "", "/home/u"}, Case{"", "", ""}}) {
    EXPECT_EQ(JoinPath(c.folder, c.name), c.joined) << c.folder << " + " << c.name;
  }
}

TEST(PathUtilTest, GetDirectory) {
  EXPECT_EQ(GetDirectory("Datei.cfg"), ".");
  EXPECT_EQ(GetDirectory("/a/b/Datei.cfg"), "/a/b");
  // The root keeps its slash; elsewhere the trailing slash is dropped.
  EXPECT_EQ(GetDirectory("/Datei.cfg"), "/");
  EXPECT_EQ(GetDirectory("a/Datei.cfg"), "a");
  EXPECT_EQ(GetDirectory("D:Datei"), ".");  // no drives here: ':' is a plain character
}

TEST(PathUtilTest, FilePathParts) {
  CFilePath p("/home/u/Anrufe.dbf");
  // Unlike GetDirectory, GetDir keeps the trailing slash, so that directory, name and extension
  // can be put together again.
  EXPECT_EQ(p.GetDir(), "/home/u/");
  EXPECT_EQ(p.GetName(), "Anrufe");
  EXPECT_EQ(p.GetExtension(), ".dbf");
  EXPECT_EQ(p.GetFileName(), "Anrufe.dbf");
  // The dot belongs to the folder, so the name has no extension. With several dots only the last
  // one counts.
  EXPECT_EQ(CFilePath("a.b/noext").GetFileName(), "noext");
  EXPECT_EQ(CFilePath("a.b/noext").GetExtension(), "");
  EXPECT_EQ(CFilePath("x.tar.gz").GetExtension(), ".gz");
}

TEST(PathUtilTest, CreatePathMakesFoldersButNotTheFile) {
  const fs::path root = getenv("HOME");
  // Doubled slashes must not produce empty folder names. The last part is taken as a file name and
  // is not created.
  const std::string path = root.string() + "//a/b//c/Datei.cfg";
  EXPECT_TRUE(CreatePath(path));
  EXPECT_TRUE(fs::is_directory(root / "a/b/c"));
  EXPECT_FALSE(fs::exists(root / "a/b/c/Datei.cfg"));
  // Folders count as existing too, not just regular files.
  EXPECT_TRUE(FileExists((root / "a/b").string()));
  EXPECT_FALSE(FileExists((root / "a/b/c/Datei.cfg").string()));
  EXPECT_FALSE(FileExists(""));
  // A file where a folder should be: reported, not hidden.
  testsupport::WriteFileBytes(root / "blocked", "x");
  EXPECT_FALSE(CreatePath((root / "blocked/sub/file").string()));
}

TEST(PathUtilTest, SpecialFolders) {
  const fs::path home = getenv("HOME");
  EXPECT_EQ(GetSpecialFolder(kFolderDocuments), (home / "Dokumente/").string());
  EXPECT_EQ(GetSpecialFolder(kFolderAppData), (home / ".local/share/").string());
  EXPECT_EQ(GetSpecialFolder(kFolderCommonAppData, "Quarn R 7/"),
            (home / ".local/share/Quarn R 7/").string());
  // An unknown folder number gives an empty string instead of some default folder.
  EXPECT_EQ(GetSpecialFolder(12345), "");
  EXPECT_EQ(GetSpecialFolderFile(kFolderDocuments, "Export.txt"), (home / "Dokumente/Export.txt").string());
  EXPECT_TRUE(fs::is_directory(home / "Dokumente"));
}

TEST(PathUtilTest, DocumentsFolderFromUserDirs) {
  const fs::path home = getenv("HOME");
  // With the variable gone, the folder comes from user-dirs.dirs, where $HOME is expanded.
  unsetenv("XDG_DOCUMENTS_DIR");
  testsupport::WriteFileBytes(home / ".config/user-dirs.dirs",
                              "# comment\nXDG_DOCUMENTS_DIR=\"$HOME/Texte\"\n");
  EXPECT_EQ(GetSpecialFolder(kFolderDocuments), (home / "Texte/").string());
  fs::remove(home / ".config/user-dirs.dirs");
  // With neither variable nor file, the home folder itself is the answer.
  EXPECT_EQ(GetSpecialFolder(kFolderDocuments), home.string() + "/");
}

}  // namespace
