// The configuration file of the document: the whole document in one byte
// stream (cfg_archive.h), written atomically and opened exclusively (an
// advisory lock that every instance of the program takes).
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <system_error>

#include "configdata/cfg_archive.h"
#include "configdata/lcr_file_fields.h"
#include "configdata/settings.h"
#include "platform/atomic_file.h"
#include "platform/output.h"

namespace fs = std::filesystem;

namespace {
// No configuration file comes near this; a larger one is not read.
constexpr size_t kMaxFileSize = 16 * 1024 * 1024;
constexpr const char* kOpenFailed =
    "Datei konnte nicht ge\xF6"
    "ffnet werden.";

// An open file with an exclusive lock, released and closed on destruction.
class LockedFile {
 public:
  // Opens an existing file; with `missing_ok` a missing file counts as
  // opened (there is nothing to lock).
  bool Open(const std::string& path, bool missing_ok) {
    fd_ = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
    if (fd_ < 0) return missing_ok && errno == ENOENT;
    return ::flock(fd_, LOCK_EX | LOCK_NB) == 0;
  }
  // An existing file must be writable: the atomic replacement would
  // otherwise write over a file the user made read-only. A missing file
  // counts as opened (nothing to lock). Nothing is truncated here.
  bool OpenForWriting(const std::string& path) {
    fd_ = ::open(path.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd_ < 0) return errno == ENOENT;
    return ::flock(fd_, LOCK_EX | LOCK_NB) == 0;
  }
  // The whole content of a regular file of at most kMaxFileSize bytes.
  bool ReadAll(std::string& out) const {
    struct stat st {};
    if (fd_ < 0 || ::fstat(fd_, &st) != 0 || !S_ISREG(st.st_mode)) return false;
    if (static_cast<uint64_t>(st.st_size) > kMaxFileSize) return false;
    out.clear();
    char chunk[4096];
    for (;;) {
      const ssize_t n = ::read(fd_, chunk, sizeof(chunk));
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) return false;
      if (n == 0) return true;
      out.append(chunk, static_cast<size_t>(n));
      if (out.size() > kMaxFileSize) return false;
    }
  }
  ~LockedFile() {
    if (fd_ >= 0) ::close(fd_);  // closing releases the lock
  }

 private:
  int fd_ = -1;
};

bool IsInside(const std::string& path, const std::string& folder) {
  if (folder.empty() || path.empty()) return false;
  std::error_code ec;
  const fs::path f = fs::weakly_canonical(folder, ec);
  if (ec) return false;
  const fs::path p = fs::weakly_canonical(path, ec);
  if (ec) return false;
  const fs::path rel = p.lexically_relative(f);
  return !rel.empty() && *rel.begin() != ".." && !rel.is_absolute();
}

bool EndsWithIni(const std::string& path) {
  return path.size() >= 3 && path.compare(path.size() - 3, 3, "ini") == 0;
}

// The parts a file holds, as copies: a read fills these and the document
// takes them only when the whole read succeeded.
struct FileParts {
  CGeneralSection general;
  CCtrlGeneralSection ctrl_general;
  CChargesSection charges;
  CFileSettings files;
  CMsnSettings msn;
  CRufUmleitung ruf_umleitung;
  CControllerSettings controller;
  CLcrFileFields lcr;
  CDeviceVersion version;
  CZonen zonen;
};
}  // namespace

void CSettings::Serialize(CCfgArchive& ar) {
  if (m_bModified == 0) return;
  if (ar.IsStoring()) {
    ar.WriteInt(CCfgArchive::kCurrentVersion);
    m_General.Serialize(ar);
    m_CtrlGeneral.Serialize(ar);
    m_Charges.Serialize(ar);
    m_Files.Serialize(ar);
    {
      platform::MutexLock lock(m_MsnLock);
      m_Msn.Serialize(ar);
    }
    m_RufUmleitung.Serialize(ar);
    m_Controller.Serialize(ar);
    m_Lcr.Serialize(ar);
    m_Version.Serialize(ar);
    m_Zonen.Serialize(ar);
  } else {
    FileParts parts{m_General,      m_CtrlGeneral, m_Charges, m_Files,   *Msn(),
                    m_RufUmleitung, m_Controller,  {},        m_Version, m_Zonen};
    parts.lcr.CopyFrom(m_Lcr);
    const uint32_t version = ar.ReadInt();
    ar.SetVersion(version);
    parts.general.Serialize(ar);
    parts.ctrl_general.Serialize(ar);
    parts.charges.Serialize(ar);
    parts.files.Serialize(ar);
    parts.msn.Serialize(ar);
    parts.ruf_umleitung.Serialize(ar);
    parts.controller.Serialize(ar);
    parts.lcr.Serialize(ar);
    parts.version.Serialize(ar);
    parts.zonen.Serialize(ar);
    // Complete: the document takes the parts.
    gnFileVersion = version;
    m_General = std::move(parts.general);
    m_CtrlGeneral = parts.ctrl_general;
    m_Charges = parts.charges;
    m_Files = std::move(parts.files);
    *Msn() = std::move(parts.msn);
    m_RufUmleitung = std::move(parts.ruf_umleitung);
    m_Controller = parts.controller;
    parts.lcr.CopyTo(m_Lcr);
    m_Version = std::move(parts.version);
    m_Zonen = std::move(parts.zonen);
  }
  m_bModified = 0;
}

bool CSettings::IsWritableConfiguration(const std::string& path) const {
  return path == m_strChosenConfiguration || IsInside(path, m_Env.strUserDataFolder) ||
         IsInside(path, m_Env.strCommonDataFolder);
}

bool CSettings::Save() {
  const std::string path = m_Files.m_strConfiguration;
  // The configuration path can come from an INI file: it is written only
  // where the user chose it or inside the program's data folders.
  if (!IsWritableConfiguration(path)) {
    if (m_bModified == 0) return true;
    platform::TraceLog(
        "CSettings::Save( %s ): Pfad au\xDF"
        "erhalb der Datenordner",
        path.c_str());
    return false;
  }
  return SaveAs(path);
}

bool CSettings::SaveAs(const std::string& path) {
  if (m_bModified == 0) return true;
  LockedFile lock;
  if (path.empty() || !lock.OpenForWriting(path)) return false;
  const std::string previous = m_Files.m_strConfiguration;
  m_Files.m_strConfiguration = path;
  CCfgArchive ar;
  Serialize(ar);  // clears the flag; set again when the write fails
  if (!platform::WriteFileAtomic(path, ar.Bytes())) {
    m_Files.m_strConfiguration = previous;
    m_bModified = 1;
    platform::TraceLog("CSettings::SaveAs( %s ): Fehler beim Schreiben", path.c_str());
    return false;
  }
  gnFileVersion = CCfgArchive::kCurrentVersion;
  m_strChosenConfiguration = path;
  return true;
}

bool CSettings::LeseDatei(const std::string& path) {
  platform::TraceLog("%s", ("CSettings::LeseDatei( " + path + " ): ").c_str());
  if (EndsWithIni(path)) {
    // A file that cannot be read would import as all keys missing.
    LockedFile ini;
    if (!ini.Open(path, false)) {
      platform::TraceLog("%s", kOpenFailed);
      return false;
    }
    ImportIni(path);
    ImportAll();
    return true;
  }
  std::string bytes;
  {
    LockedFile file;
    if (!file.Open(path, false)) {
      platform::TraceLog("%s", kOpenFailed);
      return false;
    }
    if (!file.ReadAll(bytes)) {
      platform::TraceLog("CSettings::LeseDatei() Fehler CFileException!!!");
      return false;
    }
  }
  const uint8_t modified = m_bModified;
  m_bModified = 1;
  try {
    CCfgArchive ar(bytes);
    Serialize(ar);
  } catch (const CCfgArchiveException&) {
    platform::TraceLog("CSettings::LeseDatei() Fehler CArchiveException!!!");
    m_bModified = modified;
    return false;
  } catch (const std::exception&) {
    platform::TraceLog("unbekannte Exception beim Lesen der Datei");
    m_bModified = modified;
    return false;
  }
  m_Files.m_strConfiguration = path;
  m_strChosenConfiguration = path;
  m_bModified = 0;
  m_bDataLoaded = 1;
  return true;
}
