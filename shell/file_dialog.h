// The program's open and save dialog: the file dialog of dialogs.h that forces
// the extension of the chosen file type onto the name. Created on the stack
// and run modally, from the UI thread or a worker.
//
// The type's extension is the one of the chosen pattern ("*.cfg": "cfg"). A
// name that ends in an extension as long as that one has it replaced
// ("a.txt" -> "a.cfg"); any other name gets it appended ("a" -> "a.cfg",
// "a.json" -> "a.json.cfg"). Filter index 0, or a pattern with no plain
// extension ("*.*"), leaves the name as chosen.
#pragma once

#include <QString>
#include <string>

#include "shell/dialogs.h"

class QWidget;

class CFileDialogEx {
 public:
  CFileDialogEx(bool open, const QString& default_ext, const QString& file_name, unsigned flags,
                const QString& filter, QWidget* parent = nullptr);

  // IDOK (1) with the path chosen, or IDCANCEL (2) leaving it unchanged.
  int DoModal();
  // Applies the type's extension to the chosen path; false would refuse the
  // name (never here).
  bool OnFileNameOK();

  QString GetPathName() const { return m_strPath; }
  // The file name without its folder, and its extension without the dot.
  QString GetFileName() const;
  QString GetFileExt() const;
  int GetFilterIndex() const { return m_request.filter_index; }
  void SetFilterIndex(int index) { m_request.filter_index = index; }

  // The extension of pattern `index` (1-based) of a "desc|pattern|...||"
  // filter; empty when there is none.
  static QString TypeExtension(const QString& filter, int index);
  // `path` with the extension rule above applied.
  static QString ApplyTypeExtension(const QString& path, const QString& filter, int index);

 private:
  shell::FileDialogRequest m_request;
  QString m_strPath;
};

namespace shell {

// A path as the core keeps and opens it (the file system's own bytes) for a
// dialog or control, and back. Never DocText: paths are no Windows-1252
// document texts.
QString PathText(const std::string& path);
std::string ToPath(const QString& path);

}  // namespace shell
