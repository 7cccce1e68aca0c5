// Praxel: the configurator of the Quarn R 7. "--tour FOLDER" saves a picture
// of every screen into FOLDER instead of waiting for the user.
#include <fcntl.h>
#include <unistd.h>

#include <QApplication>
#include <QLocale>
#include <QSocketNotifier>
#include <csignal>
#include <cstring>

#include "pages/pages_i.h"
#include "pages/pages_ii.h"
#include "pages/program_hooks.h"
#include "pages/tour.h"
#include "pages/wizard_page.h"
#include "shell/config_app.h"
#include "shell/praxel_pages.h"

namespace {

int g_signal_pipe[2] = {-1, -1};

void OnTerminate(int) {
  const char byte = 1;
  [[maybe_unused]] const ssize_t n = ::write(g_signal_pipe[1], &byte, 1);
}

}  // namespace

int main(int argc, char** argv) {
  std::signal(SIGPIPE, SIG_IGN);
  // The PIN is taken and wiped from the argument memory before anything else
  // can copy the arguments.
  shell::CAppCommandLineInfo command_line;
  command_line.ParseCommandLine(argc, argv);
  shell::CAppCommandLineInfo::ClearArguments(argc, argv);

  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("Praxel"));
  QApplication::setDesktopFileName(QStringLiteral("praxel"));
  QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));

  shell::CConfigApp the_app;
  the_app.SetCommandLinePin(command_line.GetPin());
  // The program's pages; slots without one keep their placeholder.
  the_app.SetPageFactory(
      pages::WizardFactory(pages::PagesIFactory(pages::PagesIIFactory(shell::PraxelPageFactory()))));
  the_app.SetMainDialogHook(pages::InstallProgramHooks);
  command_line.Clear();

  // The end of the session (SIGTERM, SIGINT) is the close box's exit request,
  // taken on the UI thread.
  if (::pipe2(g_signal_pipe, O_CLOEXEC | O_NONBLOCK) == 0) {
    auto* notifier = new QSocketNotifier(g_signal_pipe[0], QSocketNotifier::Read, &app);
    QObject::connect(notifier, &QSocketNotifier::activated, &app, [&the_app] {
      char byte = 0;
      while (::read(g_signal_pipe[0], &byte, 1) == 1) {
      }
      the_app.RequestExit();
    });
    struct sigaction sa {};
    sa.sa_handler = OnTerminate;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESTART;
    sigaction(SIGTERM, &sa, nullptr);
    sigaction(SIGINT, &sa, nullptr);
  }
  if (argc == 3 && std::strcmp(argv[1], "--tour") == 0) {
    const int result = pages::RunTourProgram(the_app, argv[2]);
    the_app.ExitInstance();
    return result;
  }
  the_app.InitInstance();
  the_app.ExitInstance();
  return 0;
}
