/*
 * Keeps a queue of prepared answers and a log of requests for each kind of dialog. The Expect
 * calls append to a queue; the dialog overrides log the request and then take the front answer, so
 * the order between different kinds is not checked. An answer must be queued before its dialog
 * opens, because an empty queue is answered at once as a test failure.
 */
#include "testsupport/qt/scripted_dialogs.h"

#include <gtest/gtest.h>

#include <QPrinter>

namespace testsupport {

// SetCurrent returns the dialogs installed until now. The destructor puts them back, so nested
// objects must end in reverse order of creation.
ScriptedDialogs::ScriptedDialogs() : before_(shell::IDialogs::SetCurrent(this)) {}

ScriptedDialogs::~ScriptedDialogs() {
  shell::IDialogs::SetCurrent(before_);
  EXPECT_TRUE(files_.empty()) << files_.size() << " expected file dialog(s) never opened";
  EXPECT_TRUE(boxes_.empty()) << boxes_.size() << " expected message box(es) never shown";
  EXPECT_TRUE(prints_.empty()) << prints_.size() << " expected print dialog(s) never opened";
}

void ScriptedDialogs::ExpectFile(const QString& path, int filter_index) {
  files_.push_back({true, path, filter_index});
}

void ScriptedDialogs::ExpectFileCancel() {
  files_.push_back({false, {}, 1});
}

void ScriptedDialogs::ExpectMessageBox(int answer) {
  boxes_.push_back(answer);
}

void ScriptedDialogs::ExpectPrintToPdf(const QString& pdf_path) {
  prints_.push_back({shell::PrintChoice::kPdfFile, pdf_path});
}

void ScriptedDialogs::ExpectPrintCancel() {
  prints_.push_back({shell::PrintChoice::kCancelled, {}});
}

void ScriptedDialogs::ExpectPrintToPrinter() {
  prints_.push_back({shell::PrintChoice::kPrinter, {}});
}

shell::FileDialogResult ScriptedDialogs::FileDialog(const shell::FileDialogRequest& request) {
  file_requests_.push_back(request);
  if (files_.empty()) {
    ADD_FAILURE() << "unexpected " << (request.open ? "open" : "save") << " dialog, filter \""
                  << request.filter.toStdString() << "\", file \"" << request.file_name.toStdString() << "\"";
    return {};
  }
  shell::FileDialogResult answer = files_.front();
  files_.pop_front();
  return answer;
}

int ScriptedDialogs::MessageBox(const shell::MessageBoxRequest& request) {
  message_boxes_.push_back(request);
  if (boxes_.empty()) {
    ADD_FAILURE() << "unexpected message box \"" << request.text.toStdString() << "\" (caption \""
                  << request.caption.toStdString() << "\")";
    // The low four bits of the type select the buttons. A box with only OK gets IDOK, since it has
    // no cancel button; others get IDCANCEL.
    return (request.type & 0x0F) == shell::MB_OK ? shell::IDOK : shell::IDCANCEL;
  }
  const int answer = boxes_.front();
  boxes_.pop_front();
  return answer;
}

shell::PrintChoice ScriptedDialogs::PrintDialog(const shell::PrintDialogRequest& request, QPrinter& printer) {
  print_requests_.push_back(request);
  if (prints_.empty()) {
    ADD_FAILURE() << "unexpected print dialog for \"" << request.document_name.toStdString() << "\"";
    return shell::PrintChoice::kCancelled;
  }
  const PrintAnswer answer = prints_.front();
  prints_.pop_front();
  // The document name is set for every scripted answer, but format and file name only for the PDF
  // one.
  printer.setDocName(request.document_name);
  if (answer.choice == shell::PrintChoice::kPdfFile) {
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(answer.pdf_path);
  }
  return answer.choice;
}

}  // namespace testsupport
