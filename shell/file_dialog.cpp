/*
 * Wraps the shared file dialog so that the path it returns carries the extension of the chosen
 * file type. The constructor fills a request, DoModal runs it and stores the result, and
 * OnFileNameOK rewrites the path through the two static helpers, which work on text alone and do
 * not touch the disk.
 */
#include "shell/file_dialog.h"

#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include "shell/wnd.h"

CFileDialogEx::CFileDialogEx(bool open, const QString& default_ext, const QString& file_name, unsigned flags,
                             const QString& filter, QWidget* parent) {
  m_request.open = open;
  m_request.default_ext = default_ext;
  m_request.file_name = file_name;
  m_request.flags = flags;
  m_request.filter = filter;
  m_request.owner = parent;
}

int CFileDialogEx::DoModal() {
  const shell::FileDialogResult result = shell::RunFileDialog(m_request);
  // Returns before anything is stored, so an earlier path and filter index survive a cancel.
  if (!result.ok) return shell::IDCANCEL;
  // Must be stored before OnFileNameOK, which picks the extension by this index.
  m_request.filter_index = result.filter_index;
  m_strPath = result.path;
  OnFileNameOK();
  return shell::IDOK;
}

bool CFileDialogEx::OnFileNameOK() {
  m_strPath = ApplyTypeExtension(m_strPath, m_request.filter, m_request.filter_index);
  return true;
}

QString CFileDialogEx::GetFileName() const {
  return QFileInfo(m_strPath).fileName();
}

QString CFileDialogEx::GetFileExt() const {
  const QString name = GetFileName();
  const qsizetype dot = name.lastIndexOf('.');
  return dot < 0 ? QString() : name.mid(dot + 1);
}

QString CFileDialogEx::TypeExtension(const QString& filter, int index) {
  if (index < 1) return {};
  const QStringList parts = filter.split('|');
  // Descriptions and patterns alternate. In "Config|*.cfg|All|*.*||" index 1 gives part 1,
  // "*.cfg", and index 2 gives part 3, "*.*", which yields no extension.
  const qsizetype at = 2 * static_cast<qsizetype>(index) - 1;
  if (at >= parts.size()) return {};
  // Of several patterns ("*.wav;*.mp3") the last, as the rule always had.
  const QString pattern = parts[at].split(';').last().trimmed();
  const qsizetype dot = pattern.lastIndexOf('.');
  if (dot < 0) return {};
  const QString ext = pattern.mid(dot + 1);
  if (ext.isEmpty() || ext.contains('*') || ext.contains('?')) return {};
  return ext;
}

QString CFileDialogEx::ApplyTypeExtension(const QString& path, const QString& filter, int index) {
  const QString ext = TypeExtension(filter, index);
  if (ext.isEmpty() || path.isEmpty()) return path;
  // Only the last path component is searched, so a dot in a folder name is not taken for an
  // extension.
  const qsizetype slash = path.lastIndexOf('/');
  const QString name = path.mid(slash + 1);
  if (name.isEmpty()) return path;
  const qsizetype dot = name.lastIndexOf('.');
  const qsizetype suffix = dot < 0 ? -1 : name.size() - dot - 1;
  // Only the lengths are compared, not the letters. A leading dot does not count: ".cfg" becomes
  // ".cfg.cfg".
  if (dot > 0 && suffix == ext.size()) return path.left(path.size() - ext.size()) + ext;
  if (dot > 0 && suffix == 0) return path + ext;  // "a." names no extension
  return path + "." + ext;
}

namespace shell {

QString PathText(const std::string& path) {
  return QFile::decodeName(QByteArray::fromStdString(path));
}

std::string ToPath(const QString& path) {
  return QFile::encodeName(path).toStdString();
}

}  // namespace shell
