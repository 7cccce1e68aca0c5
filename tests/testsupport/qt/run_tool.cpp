/*
 * Runs an external program in a child process and gathers its standard output through a pipe, with
 * PDF page splitting built on top. The parent reads to the end of the output first and judges the
 * exit status afterwards.
 */
#include "testsupport/qt/run_tool.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <vector>

namespace testsupport {

// A plain fork and exec: QProcess starts its child with a clone() that
// ThreadSanitizer cannot follow.
QString RunTool(const QString& program, const QStringList& args) {
  std::vector<std::string> words{program.toStdString()};
  for (const QString& a : args) words.push_back(a.toStdString());
  std::vector<char*> argv;
  for (auto& w : words) argv.push_back(w.data());
  argv.push_back(nullptr);
  int out[2];
  if (::pipe(out) != 0) {
    ADD_FAILURE() << "pipe failed";
    return {};
  }
  const pid_t child = ::fork();
  if (child == 0) {
    ::dup2(out[1], STDOUT_FILENO);
    ::close(out[0]);
    ::close(out[1]);
    ::execvp(argv[0], argv.data());
    ::_exit(127);
  }
  ::close(out[1]);
  std::string text;
  char buf[65536];
  // Draining the pipe before waitpid matters: a child with more output than the pipe holds would
  // block in write and never exit.
  for (ssize_t n; (n = ::read(out[0], buf, sizeof buf)) != 0;) {
    if (n < 0) {
      if (errno == EINTR) continue;
      break;
    }
    text.append(buf, static_cast<size_t>(n));
  }
  ::close(out[0]);
  int status = 0;
  const bool ok =
      child > 0 && ::waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
  if (!ok) {
    ADD_FAILURE() << words[0] << " failed";
    return {};
  }
  return QString::fromStdString(text);
}

QStringList PdfPages(const QString& pdf) {
  // Each page ends with a form feed, so "A\fB\f" splits into "A", "B" and "", and the empty tail
  // is dropped. A failed run's "" becomes an empty list the same way.
  QStringList pages = RunTool("pdftotext", {"-layout", pdf, "-"}).split('\f');
  if (!pages.isEmpty() && pages.last().trimmed().isEmpty()) pages.removeLast();
  return pages;
}

}  // namespace testsupport
