// Dialogs answered from a script: each expectation answers the next dialog of
// its kind, in order. A dialog nobody expected fails the running test (and is
// answered "cancelled"); an expectation left unused at the end fails it too.
// Installed as the dialogs of the program for the object's lifetime. UI
// thread only (dialogs opened by workers arrive here on the UI thread).
#pragma once

#include <QString>
#include <deque>
#include <vector>

#include "shell/dialogs.h"

namespace testsupport {

class ScriptedDialogs final : public shell::IDialogs {
 public:
  ScriptedDialogs();
  ~ScriptedDialogs() override;
  ScriptedDialogs(const ScriptedDialogs&) = delete;
  ScriptedDialogs& operator=(const ScriptedDialogs&) = delete;

  // The next file dialog is confirmed with `path` (as if typed) and the file
  // type `filter_index`, or cancelled.
  void ExpectFile(const QString& path, int filter_index = 1);
  void ExpectFileCancel();
  // The next message box is answered with `answer` (IDOK, IDYES, ...).
  void ExpectMessageBox(int answer);
  // The next print dialog prints into `pdf_path`, is cancelled, or chooses a
  // printer of the system.
  void ExpectPrintToPdf(const QString& pdf_path);
  void ExpectPrintCancel();
  void ExpectPrintToPrinter();

  // What was asked, in order.
  const std::vector<shell::FileDialogRequest>& file_requests() const { return file_requests_; }
  const std::vector<shell::MessageBoxRequest>& message_boxes() const { return message_boxes_; }
  const std::vector<shell::PrintDialogRequest>& print_requests() const { return print_requests_; }

  shell::FileDialogResult FileDialog(const shell::FileDialogRequest& request) override;
  int MessageBox(const shell::MessageBoxRequest& request) override;
  shell::PrintChoice PrintDialog(const shell::PrintDialogRequest& request, QPrinter& printer) override;

 private:
  struct PrintAnswer {
    shell::PrintChoice choice;
    QString pdf_path;
  };

  std::deque<shell::FileDialogResult> files_;
  std::deque<int> boxes_;
  std::deque<PrintAnswer> prints_;
  std::vector<shell::FileDialogRequest> file_requests_;
  std::vector<shell::MessageBoxRequest> message_boxes_;
  std::vector<shell::PrintDialogRequest> print_requests_;
  shell::IDialogs* before_;
};

}  // namespace testsupport
