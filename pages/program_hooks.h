// The application's side of the pages' hooks: the record lists, the device
// link's reads and PIN field, and the main dialog's command runner, given to
// the pages for the life of one main dialog (installed when it is made, taken
// back when it goes). The program sets it on its application object:
//   app.SetMainDialogHook(pages::InstallProgramHooks);
// UI thread only.
#pragma once

namespace shell {
class CConfigApp;
class DlgHauptfenster;
}  // namespace shell

namespace pages {

void InstallProgramHooks(shell::CConfigApp& app, shell::DlgHauptfenster& dlg);

}  // namespace pages
