#include "pages/program_hooks.h"

#include <devicelink/device_link.h>

#include <QObject>

#include "pages/dlg_gespraechsdaten.h"
#include "pages/dlg_kurzwahlen.h"
#include "pages/dlg_sicherheit.h"
#include "pages/dlg_weitere.h"
#include "pages/pages_iii.h"
#include "pages/pages_software.h"
#include "shell/config_app.h"
#include "shell/dlg_hauptfenster.h"
#include "shell/dlg_meldung.h"

namespace pages {
namespace {

// The dialog the hooks serve; a dialog that goes takes back only its own.
const QObject*& Owner() {
  static const QObject* owner = nullptr;
  return owner;
}

void RemoveHooks() {
  RegisterPagesIII(nullptr, nullptr);
  DlgWeitere::SetControllerRead({});
  DlgSicherheit::SetPinSink({});
  DlgKurzwahlen::SetBlockModeQuery({});
  DlgStatistik::SetScoreReader({});
  DlgStatistik::SetBusyQuery({});
}

}  // namespace

void InstallProgramHooks(shell::CConfigApp& app, shell::DlgHauptfenster& dlg) {
  // Before the dialog makes its pages: the more-features page counts the
  // lists when it is made.
  RegisterPagesIII(app.GetCallDatabase(), app.GetChargeList());
  RegisterPagesSoftware();
  shell::DlgHauptfenster* main = &dlg;
  DlgWeitere::SetControllerRead([main](std::function<void(bool)> done) {
    // Refused beside another command: the page opens on the document's values.
    auto report = done;
    if (!main->StartControllerRead(std::move(done)) && report) report(false);
  });
  DlgStatistik::SetBusyQuery([main] { return main->IsBusy(); });
  // The link outlives the dialog (the application closes it after).
  if (CDeviceLink* link = app.GetDeviceLink()) {
    DlgSicherheit::SetPinSink([link](const std::string& pin) { link->SetPin(pin.c_str()); });
    // Unknown until the device answered: the record form, which the save
    // converts once the device told its form.
    DlgKurzwahlen::SetBlockModeQuery([link] { return link->IsHotDialBlockMode(); });
    DlgStatistik::SetScoreReader(
        [link](DlgStatistik::ScoreBlock& block) { return link->GetChargeScore(block) == 1; });
  }
  Owner() = &dlg;
  QObject::connect(&dlg, &QObject::destroyed, [](QObject* gone) {
    if (Owner() != gone) return;
    Owner() = nullptr;
    RemoveHooks();
  });
}

}  // namespace pages
