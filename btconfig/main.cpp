// r7: the access-point configurator. "--tour FOLDER" saves a picture of every
// screen into FOLDER instead of waiting for the user.
#include <QApplication>
#include <csignal>
#include <cstring>

#include "btconfig/bt_config_app.h"
#include "btconfig/err_text_lib.h"
#include "btconfig/tour.h"

int main(int argc, char** argv) {
  std::signal(SIGPIPE, SIG_IGN);
  QApplication qt(argc, argv);
  r7::CBtConfigApp app(r7::gErrTextLib);
  if (argc == 3 && std::strcmp(argv[1], "--tour") == 0) return r7::RunTourProgram(app, argv[2]);
  app.InitInstance();
  return app.ExitInstance();
}
