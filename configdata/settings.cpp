/*
 * Sets up, resets and tears down the configuration document and trashes its data files. The
 * constructor registers the document with two outside hooks before it loads the defaults, and the
 * destructor withdraws them. Deleting works on the current paths first, because the reset replaces
 * them.
 */
#include "configdata/settings.h"

#include <atomic>

#include "configdata/data_file_trash.h"
#include "configdata/lcr_model_sync.h"
#include "configdata/number_filter.h"
#include "platform/output.h"
#include "platform/profile_store.h"

namespace {
// The document whose LCR part the image applier writes into.
std::atomic<const CSettings*> gLcrApplierOwner{nullptr};
}  // namespace

CSettings::CSettings() : m_Env(DefaultSystemEnvironment()) {
  SetPlusMapperSource(&m_General);
  gLcrApplierOwner.store(this);
  SetLcrImageApplier([this](CLcrDeviceImage&, CLcrSettings&) {
    return ApplyLcrDeviceImage(
        LcrDocumentParts{m_Zonen, m_Lcr, m_Version, m_Files.m_strLcrFile, [this] { SetDirty(); }});
  });
  Reset();
}

CSettings::~CSettings() {
  ClearPlusMapperSource(&m_General);
  const CSettings* self = this;
  // The applier holds a raw pointer to this document, so it must not outlive it. The exchange
  // succeeds only while this document is the registered owner; an applier set by a later document
  // stays in place.
  if (gLcrApplierOwner.compare_exchange_strong(self, nullptr)) SetLcrImageApplier(nullptr);
}

void CSettings::Reset() {
  m_General.Reset(m_Env);
  m_CtrlGeneral.Reset();
  m_Charges.Reset();
  m_Controller.Reset();
  m_Files.Reset(m_Env);
  m_Lcr.Reset(&m_Version);
  {
    platform::MutexLock lock(m_MsnLock);
    m_Msn.Reset();
  }
  m_RufUmleitung.Reset();
  m_Version.Reset();
  m_Zonen.Reset(m_Env);
  m_pProfile = GetProfile();
  // Comes after the reset of the General part, which would otherwise overwrite the stored prefix.
  if (m_pProfile != nullptr) m_pProfile->GetString("General", "StdDialling", m_General.m_strStdDialling);
}

int CSettings::DeleteDataFiles() {
  const std::vector<std::string> folders = {m_Env.strUserDataFolder, m_Env.strCommonDataFolder};
  int trashed = 0;
  auto trash = [&](const std::string& path) {
    if (configdata::MoveDataFileToTrash(path, folders)) ++trashed;
  };
  // A table is its .dbf and its production index beside it.
  auto trash_table = [&](const std::string& path) {
    trash(path);
    // Swaps the last four characters: "calls.dbf" gives "calls.mdx". The length check keeps the
    // subtraction from wrapping on a short or empty path.
    if (path.size() > 4) trash(path.substr(0, path.size() - 4) + ".mdx");
  };
  trash(m_Files.m_strLcrFile);
  trash(m_Files.m_strHotDialFile);
  trash(m_Files.m_strHolidayFile);
  trash(m_Files.m_strProtocolFile);
  trash_table(m_Files.m_strIncomingCallFile);
  trash_table(m_Files.m_strChargeFile);
  trash(m_Files.m_szIniFile);
  Reset();
  // After the reset: the default configuration file, not the one loaded last.
  trash(m_Files.m_strConfiguration);
  platform::TraceLog("CSettings::DeleteDataFiles() %d", trashed);
  return trashed;
}
