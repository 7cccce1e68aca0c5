// The error-text library: loaded only from the program's folder, once per
// language, and message 614 when it or one of its functions is missing.
#include "btconfig/err_text_lib.h"

#include <gtest/gtest.h>

#include <QTextBrowser>
#include <cstdlib>
#include <filesystem>

#include "btconfig/bt_config_app.h"
#include "btconfig/r7_strings.h"
#include "r7_test_util.h"

namespace {

using r7::CErrTextLib;

// The second Load of the same language must succeed with the library already open, so the open
// count stays at 1. ShowErrorText reports a shown text with 1; here the text arrives on stderr,
// which is why it is captured.
TEST(ErrTextLibTest, LoadsOnceFromTheProgramFolder) {
  CErrTextLib lib(r7test::ProgramDir());
  ASSERT_TRUE(lib.Load("deu")) << lib.LastError();
  EXPECT_TRUE(lib.Load("deu"));
  EXPECT_EQ(lib.OpenCount(), 1);
  EXPECT_EQ(lib.Language(), "deu");
  EXPECT_EQ(lib.GetErrorText(0x1009), "CAPI ist nicht installiert.");
  testing::internal::CaptureStderr();
  EXPECT_EQ(lib.ShowErrorText(0x1009, 0), 1);
  EXPECT_NE(testing::internal::GetCapturedStderr().find("CAPI ist nicht installiert."), std::string::npos);
}

// A failed Load must set an error text and leave the earlier library in use. The names tried are
// another language, two with a path separator and the empty string.
TEST(ErrTextLibTest, FailuresLeaveTheLoadedLibrary) {
  CErrTextLib lib(r7test::ProgramDir());
  EXPECT_FALSE(lib.Load(""));
  EXPECT_EQ(lib.ShowErrorText(1, 0), 0);  // nothing loaded: nothing shown
  ASSERT_TRUE(lib.Load("deu"));
  for (const char* language : {"eng", "../deu", "de/u", ""}) {
    EXPECT_FALSE(lib.Load(language)) << language;
    EXPECT_FALSE(lib.LastError().empty());
  }
  EXPECT_EQ(lib.Language(), "deu");
  EXPECT_EQ(lib.GetErrorText(0x1009), "CAPI ist nicht installiert.");
}

TEST(ErrTextLibTest, NeverLoadedByTheSearchOrder) {
  // The library is on the loader's path, but the program's folder has none.
  const std::string old = std::getenv("LD_LIBRARY_PATH") ? std::getenv("LD_LIBRARY_PATH") : "";
  setenv("LD_LIBRARY_PATH", r7test::ProgramDir().c_str(), 1);
  CErrTextLib lib(std::filesystem::temp_directory_path() / "no-such-folder");
  EXPECT_FALSE(lib.Load("deu"));
  setenv("LD_LIBRARY_PATH", old.c_str(), 1);
  EXPECT_FALSE(lib.IsLoaded());
}

// Two faults take the same path: a folder that does not exist, and one whose message must name
// TovixShowErrorText. In both, InitInstance has to return -1 after a single box.
TEST(ErrTextLibTest, MissingLibraryOrExportShows614AndEndsTheProgram) {
  struct Case {
    std::filesystem::path folder;
    const char* reason;
  } cases[] = {
      {std::filesystem::temp_directory_path() / "no-such-folder", "nicht gefunden"},
      {r7test::BuildDir() / "tests/btconfig/partial", "TovixShowErrorText"},
  };
  for (const Case& c : cases) {
    r7test::ScriptedBoxes boxes;
    boxes.Expect(r7::IDS_ERRTEXT_LIBRARY);
    CErrTextLib lib(c.folder);
    r7::CBtConfigApp app(lib);
    bool sheetRan = false;
    // Replaces the wizard's run, so that a start by mistake is noticed through the flag and no
    // dialog waits for input.
    app.SetSheetRunner([&](r7::CApWizard&) {
      sheetRan = true;
      return 0;
    });
    EXPECT_EQ(app.InitInstance(), -1);
    EXPECT_FALSE(sheetRan);
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].icon, r7::BoxIcon::Exclamation);
    const std::string text = boxes.shown[0].text.toStdString();
    // rfind with position 0 can match at the start alone, so this is a starts-with test. The
    // reason may stand anywhere in the text.
    EXPECT_EQ(text.rfind("Bibliothek libTovixdeu.so kann nicht geladen werden\n\n", 0), 0u) << text;
    EXPECT_NE(text.find(c.reason), std::string::npos) << text;
  }
}

// The number selects a page under kHelpContext; with kHelpIndex, or for a number without a page
// such as 4711, the index opens.
TEST(HelpTest, ContextsOpenTheirPages) {
  EXPECT_EQ(r7::HelpTopicFor(0x20000 + 312, r7::kHelpContext), "einstellungen.html");
  EXPECT_EQ(r7::HelpTopicFor(0x20000 + 309, r7::kHelpContext), "kennwort.html");
  EXPECT_EQ(r7::HelpTopicFor(0x20000 + 312, r7::kHelpIndex), "index.html");
  EXPECT_EQ(r7::HelpTopicFor(4711, r7::kHelpContext), "index.html");
  CErrTextLib lib(r7test::ProgramDir());
  r7::CBtConfigApp app(lib);
  app.WinHelp(0x20000 + 316, r7::kHelpContext);
  ASSERT_NE(app.HelpBrowser(), nullptr);
  EXPECT_EQ(app.HelpBrowser()->source().toString(), "qrc:/r7/verbindungen.html");
  // Looks for a word of the page itself, since the address alone does not show that its content
  // was loaded.
  EXPECT_TRUE(app.HelpBrowser()->toPlainText().contains("Aktualisieren"));
}

}  // namespace
