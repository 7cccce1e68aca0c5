// Every file, message and print dialog of the programs goes through one
// interface, so tests answer them without a window (see
// tests/testsupport/qt/scripted_dialogs.h) and every flow runs headless.
//
// The functions below may be called from any thread: from another thread
// they run the dialog on the UI thread and wait for it (released with a
// cancel answer by StopCrossThreadSends). The interface itself is called on
// the UI thread only.
#pragma once

#include <QString>

#include "shell/message.h"

class QPrinter;
class QWidget;

namespace shell {

// File dialog flags.
enum : unsigned { OFN_OVERWRITEPROMPT = 0x0002, OFN_HIDEREADONLY = 0x0004 };

// Message box types: one button set, optionally one icon.
enum : unsigned {
  MB_OK = 0x00,
  MB_OKCANCEL = 0x01,
  MB_YESNOCANCEL = 0x03,
  MB_YESNO = 0x04,
  MB_RETRYCANCEL = 0x05,
  MB_ICONSTOP = 0x10,
  MB_ICONQUESTION = 0x20,
  MB_ICONEXCLAMATION = 0x30,
  MB_ICONINFORMATION = 0x40,
  MB_TASKMODAL = 0x2000,
};

struct FileDialogRequest {
  bool open = true;     // open or save
  QString default_ext;  // "cfg", appended when the user typed no extension
  QString file_name;    // initial name, possibly with its folder
  unsigned flags = 0;   // OFN_*
  // Pairs of description and pattern, each followed by "|", ended by a
  // second "|": "Konfiguration|*.cfg||".
  QString filter;
  int filter_index = 1;  // 1-based
  QWidget* owner = nullptr;
};

struct FileDialogResult {
  bool ok = false;
  QString path;          // as chosen, before the type's extension is forced
  int filter_index = 1;  // the type chosen, 1-based
};

struct MessageBoxRequest {
  QWidget* owner = nullptr;
  QString text;
  QString caption;
  unsigned type = MB_OK;  // MB_*
  unsigned help_id = 0;
};

enum class PrintChoice {
  kCancelled,
  kPdfFile,  // the printer prints into a PDF file (QPrinter::outputFileName)
  kPrinter,  // a printer of the system
};

// Print dialog flags.
enum : unsigned {
  PD_NOSELECTION = 0x4,
  PD_NOPAGENUMS = 0x8,
  PD_USEDEVMODECOPIESANDCOLLATE = 0x40000,
  PD_HIDEPRINTTOFILE = 0x100000,
};

struct PrintDialogRequest {
  QWidget* owner = nullptr;
  QString document_name;
  // PD_*. The PDF file stays offered with PD_HIDEPRINTTOFILE: it is how a
  // printout is kept as a file here.
  unsigned flags = 0;
};

class IDialogs {
 public:
  virtual ~IDialogs() = default;
  virtual FileDialogResult FileDialog(const FileDialogRequest& request) = 0;
  // IDOK, IDCANCEL, IDYES, IDNO or IDRETRY.
  virtual int MessageBox(const MessageBoxRequest& request) = 0;
  // Sets `printer` up for the choice (a PDF file or a system printer).
  virtual PrintChoice PrintDialog(const PrintDialogRequest& request, QPrinter& printer) = 0;

  // The interface in use: real dialogs unless a test installed another.
  static IDialogs& Current();
  // Installs `dialogs` (not owned; nullptr restores the real ones). Returns
  // the one installed before.
  static IDialogs* SetCurrent(IDialogs* dialogs);
};

// Real dialogs: QFileDialog, QMessageBox, QPrintDialog.
IDialogs& RealDialogs();

// The message box wrapper: IDOK ... IDNO.
int MessageBox(const MessageBoxRequest& request);
int MessageBox(QWidget* owner, const QString& text, const QString& caption, unsigned type = MB_OK,
               unsigned help_id = 0);
FileDialogResult RunFileDialog(const FileDialogRequest& request);
PrintChoice RunPrintDialog(const PrintDialogRequest& request, QPrinter& printer);

}  // namespace shell
