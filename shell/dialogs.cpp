/*
 * Puts Qt's file, message and print dialogs behind one replaceable interface. The free functions
 * carry a request to the UI thread, call whichever implementation is installed there and hand its
 * answer back to the calling thread. Each presets a cancel-like answer first, so a call that is
 * released without running still returns something the caller can act on. The Qt implementation
 * translates flags, filters and button codes into Qt's terms before the dialog runs, and the
 * user's choice back afterwards.
 */
#include "shell/dialogs.h"

#include <QFileDialog>
#include <QMessageBox>
#include <QPrintDialog>
#include <QPrinter>
#include <QStringList>

#include "shell/file_dialog.h"
#include "shell/wnd.h"

namespace shell {
namespace {

// Null stands for the real dialogs. There is no lock, so it may change only on the UI thread or
// while no other thread can be opening a dialog.
IDialogs* g_current = nullptr;

// "desc|pattern|desc|pattern||" as Qt's name filters ("desc (pattern)").
QStringList NameFilters(const QString& filter) {
  const QStringList parts = filter.split('|');
  QStringList out;
  // "Konfiguration|*.cfg||" splits into "Konfiguration", "*.cfg" and two empty parts: the first
  // pair gives "Konfiguration (*.cfg)", the empty pair ends the loop. A last description without a
  // pattern is dropped.
  for (int i = 0; i + 1 < parts.size(); i += 2) {
    if (parts[i].isEmpty() && parts[i + 1].isEmpty()) break;
    // Qt separates patterns by spaces: "*.a;*.b" becomes "*.a *.b". A description that already
    // shows its pattern in brackets is kept as it is.
    const QString pattern = QString(parts[i + 1]).replace(';', ' ');
    out << (parts[i].contains("(" + parts[i + 1] + ")") ? parts[i] : parts[i] + " (" + pattern + ")");
  }
  return out;
}

// The type's extension is forced before Qt checks the name (an existing file
// asks before it is overwritten under the name that will really be written).
class ExtensionDialog final : public QFileDialog {
 public:
  ExtensionDialog(QWidget* owner, const FileDialogRequest& request)
      : QFileDialog(owner), filter_(request.filter), filters_(NameFilters(request.filter)) {}

  // 1-based like the request's index; a filter that is not in the list gives 0, because indexOf
  // returns -1.
  int FilterIndex() const { return static_cast<int>(filters_.indexOf(selectedNameFilter())) + 1; }

  void accept() override {
    const QStringList chosen = selectedFiles();
    if (!chosen.isEmpty()) {
      const QString adjusted = CFileDialogEx::ApplyTypeExtension(chosen.first(), filter_, FilterIndex());
      // The base class reads the selection again in accept(), so the changed name has to be put
      // back into the dialog before that call.
      if (adjusted != chosen.first()) selectFile(adjusted);
    }
    QFileDialog::accept();
  }

 private:
  QString filter_;
  QStringList filters_;
};

class QtDialogs final : public IDialogs {
 public:
  FileDialogResult FileDialog(const FileDialogRequest& request) override {
    ExtensionDialog dialog(request.owner, request);
    // In Qt's own dialog the question about an existing file is asked by QFileDialog::accept,
    // after ExtensionDialog has adjusted the name. A native dialog would ask by itself, about the
    // name as typed.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(request.open ? QFileDialog::AcceptOpen : QFileDialog::AcceptSave);
    dialog.setFileMode(request.open ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
    // Qt's option is the opposite of the flag: flags 0x0006 contain 0x0002 and ask before
    // overwriting, 0x0004 alone does not.
    dialog.setOption(QFileDialog::DontConfirmOverwrite, (request.flags & OFN_OVERWRITEPROMPT) == 0);
    QString ext = request.default_ext;
    if (ext.startsWith("*.")) ext = ext.mid(2);
    dialog.setDefaultSuffix(ext);
    const QStringList filters = NameFilters(request.filter);
    dialog.setNameFilters(filters);
    // Index 2 selects filters[1]; an index outside the list leaves Qt's own selection.
    if (request.filter_index >= 1 && request.filter_index <= filters.size())
      dialog.selectNameFilter(filters[request.filter_index - 1]);
    if (!request.file_name.isEmpty()) dialog.selectFile(request.file_name);
    dialog.setWindowModality(Qt::ApplicationModal);
    FileDialogResult result;
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return result;
    result.ok = true;
    // Read after accept(), so this is the name with the extension already applied.
    result.path = dialog.selectedFiles().first();
    result.filter_index = dialog.FilterIndex();
    return result;
  }

  int MessageBox(const MessageBoxRequest& request) override {
    QMessageBox box(request.owner);
    box.setText(request.text);
    box.setWindowTitle(request.caption);
    // Bits 4 to 7 hold the icon and bits 0 to 3 the button set: 0x24 is MB_ICONQUESTION with
    // MB_YESNO. MB_TASKMODAL lies outside both masks and changes nothing here.
    switch (request.type & 0xF0) {
      case MB_ICONSTOP:
        box.setIcon(QMessageBox::Critical);
        break;
      case MB_ICONQUESTION:
        box.setIcon(QMessageBox::Question);
        break;
      case MB_ICONEXCLAMATION:
        box.setIcon(QMessageBox::Warning);
        break;
      case MB_ICONINFORMATION:
        box.setIcon(QMessageBox::Information);
        break;
      default:
        break;
    }
    switch (request.type & 0x0F) {
      case MB_OKCANCEL:
        box.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel);
        break;
      case MB_YESNOCANCEL:
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
        break;
      case MB_YESNO:
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
        break;
      case MB_RETRYCANCEL:
        box.setStandardButtons(QMessageBox::Retry | QMessageBox::Cancel);
        break;
      default:
        box.setStandardButtons(QMessageBox::Ok);
        break;
    }
    switch (box.exec()) {
      case QMessageBox::Ok:
        return IDOK;
      case QMessageBox::Yes:
        return IDYES;
      case QMessageBox::No:
        return IDNO;
      case QMessageBox::Retry:
        return IDRETRY;
      default:
        // Reached for Cancel and for answers not listed above. A plain OK box has no cancel
        // answer, so its callers get IDOK.
        return (request.type & 0x0F) == MB_OK ? IDOK : IDCANCEL;
    }
  }

  PrintChoice PrintDialog(const PrintDialogRequest& request, QPrinter& printer) override {
    printer.setDocName(request.document_name);
    QPrintDialog dialog(&printer, request.owner);
    if ((request.flags & PD_NOSELECTION) != 0) dialog.setOption(QAbstractPrintDialog::PrintSelection, false);
    if ((request.flags & PD_NOPAGENUMS) != 0) {
      dialog.setOption(QAbstractPrintDialog::PrintPageRange, false);
      dialog.setOption(QAbstractPrintDialog::PrintCurrentPage, false);
    }
    if (dialog.exec() != QDialog::Accepted) return PrintChoice::kCancelled;
    // The accepted dialog has stored the user's choice in the printer, so the output format tells
    // a PDF file from a system printer.
    return printer.outputFormat() == QPrinter::PdfFormat ? PrintChoice::kPdfFile : PrintChoice::kPrinter;
  }
};

}  // namespace

IDialogs& RealDialogs() {
  // Created at first use and not deleted, so the reference stays valid even while other static
  // objects are destroyed at exit.
  static QtDialogs* real = new QtDialogs;
  return *real;
}

IDialogs& IDialogs::Current() {
  return g_current != nullptr ? *g_current : RealDialogs();
}

// Passing the returned pointer back later restores the earlier state, so replacements can be
// nested.
IDialogs* IDialogs::SetCurrent(IDialogs* dialogs) {
  IDialogs* before = g_current;
  g_current = dialogs;
  return before;
}

int MessageBox(const MessageBoxRequest& request) {
  int answer = (request.type & 0x0F) == MB_OK ? IDOK : IDCANCEL;
  // The implementation is looked up inside the call, on the UI thread. Capturing locals by
  // reference relies on RunOnUiThread not returning while the call can still run.
  RunOnUiThread([&] { answer = IDialogs::Current().MessageBox(request); });
  return answer;
}

int MessageBox(QWidget* owner, const QString& text, const QString& caption, unsigned type, unsigned help_id) {
  return MessageBox(MessageBoxRequest{owner, text, caption, type, help_id});
}

FileDialogResult RunFileDialog(const FileDialogRequest& request) {
  FileDialogResult result;
  RunOnUiThread([&] { result = IDialogs::Current().FileDialog(request); });
  return result;
}

PrintChoice RunPrintDialog(const PrintDialogRequest& request, QPrinter& printer) {
  PrintChoice choice = PrintChoice::kCancelled;
  RunOnUiThread([&] { choice = IDialogs::Current().PrintDialog(request, printer); });
  return choice;
}

}  // namespace shell
