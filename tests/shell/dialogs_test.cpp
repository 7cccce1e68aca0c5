// Message boxes and print dialogs through the dialog script.
#include "shell/dialogs.h"

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <QPrinter>

#include "testsupport/qt/scripted_dialogs.h"

namespace {

// The script is filled before the boxes open and is used up in that order: the first call gets
// IDNO, the second IDOK. Each box is also recorded with its text, type and help id.
TEST(DialogsTest, MessageBoxesAreAnsweredInOrder) {
  testsupport::ScriptedDialogs dialogs;
  dialogs.ExpectMessageBox(shell::IDNO);
  dialogs.ExpectMessageBox(shell::IDOK);
  EXPECT_EQ(shell::MessageBox(nullptr, "Weiter?", "Praxel", shell::MB_YESNO | shell::MB_ICONQUESTION, 7),
            shell::IDNO);
  EXPECT_EQ(shell::MessageBox(nullptr, "Fertig", "Praxel"), shell::IDOK);
  ASSERT_EQ(dialogs.message_boxes().size(), 2u);
  EXPECT_EQ(dialogs.message_boxes()[0].text, "Weiter?");
  EXPECT_EQ(dialogs.message_boxes()[0].type, shell::MB_YESNO | shell::MB_ICONQUESTION);
  EXPECT_EQ(dialogs.message_boxes()[0].help_id, 7u);
}

// The macro wants exactly one failure whose message contains the text. The inner comparison must
// therefore hold: the unscripted box still returns, with IDCANCEL.
TEST(DialogsTest, UnexpectedMessageBoxFailsTheTest) {
  EXPECT_NONFATAL_FAILURE(
      {
        testsupport::ScriptedDialogs dialogs;
        EXPECT_EQ(shell::MessageBox(nullptr, "Die Anwendung wurde bereits gestartet.", "Praxel",
                                    shell::MB_OKCANCEL | shell::MB_ICONEXCLAMATION),
                  shell::IDCANCEL);
      },
      "unexpected message box \"Die Anwendung wurde bereits gestartet.\"");
}

// The script object has to live inside the block, since the complaint about answers never used
// comes when it is destroyed, and the macro catches only failures raised within the block.
TEST(DialogsTest, UnusedExpectationFailsTheTest) {
  EXPECT_NONFATAL_FAILURE(
      {
        testsupport::ScriptedDialogs dialogs;
        dialogs.ExpectPrintCancel();
      },
      "expected print dialog(s) never opened");
}

TEST(DialogsTest, PrintDialogChoosesAPdfFileAPrinterOrNothing) {
  testsupport::ScriptedDialogs dialogs;
  dialogs.ExpectPrintToPdf("/tmp/out.pdf");
  dialogs.ExpectPrintCancel();
  dialogs.ExpectPrintToPrinter();
  QPrinter printer;
  EXPECT_EQ(shell::RunPrintDialog({nullptr, "Konfiguration"}, printer), shell::PrintChoice::kPdfFile);
  // The choice is written into the caller's printer: output format, file name, and the title as
  // the document name.
  EXPECT_EQ(printer.outputFormat(), QPrinter::PdfFormat);
  EXPECT_EQ(printer.outputFileName(), "/tmp/out.pdf");
  EXPECT_EQ(printer.docName(), "Konfiguration");
  EXPECT_EQ(shell::RunPrintDialog({nullptr, "Konfiguration"}, printer), shell::PrintChoice::kCancelled);
  EXPECT_EQ(shell::RunPrintDialog({nullptr, "Konfiguration"}, printer), shell::PrintChoice::kPrinter);
}

}  // namespace
