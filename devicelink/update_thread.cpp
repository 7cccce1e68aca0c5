/*
 * Sends the blocks of one update file to the device over a CUpdateLink and reports progress and
 * outcome to a CUpdateNotify. ThreadProc calls Run, which reads the link's mode, lets Update do
 * the transfer and hands its result to ReportResult; Finish then clears the running flag and
 * signals the end. Update announces a block, UpdateBlock sends its records, and HandleAfterBlock
 * makes the link ready for the next announcement. The order matters: Finish uses the Bluetooth
 * flag and the result that Run stored, and ReportResult releases the file.
 */
#include "devicelink/update_thread.h"

#include <sys/stat.h>

#include <cstdio>
#include <vector>

#include "devicelink/capi_exception.h"
#include "platform/clock.h"
#include "platform/output.h"

namespace {

using Ms = platform::Clock::Duration;

// Must stay at least 259 bytes (4 header and 255 data): GetLine returns -1 for a record that does
// not fit, and UpdateBlock would take that for the end of the block.
constexpr size_t kRecordBuffer = 288;
constexpr long long kAnnounceMs = 30000;
constexpr long long kIdentifyMs = 30000;
constexpr long long kStatusIntervalMs = 500;
constexpr int kOpenWaits = 10;

// Message ids (reported through ShowMessageId) and status and result text ids.
constexpr unsigned kMsgDeviceNotBack = 10403;
constexpr unsigned kMsgCapiNotReady = 10404;
constexpr unsigned kMsgResetFailed = 10405;
constexpr unsigned kMsgNotIdentified = 10904;
constexpr unsigned kMbIconStop = 0x10;
constexpr unsigned kMbIconExclamation = 0x30;
constexpr uint32_t kStatusStart = 60056;
constexpr uint32_t kStatusWaitBlock = 60058;
constexpr uint32_t kStatusBlocksDone = 60059;
constexpr uint32_t kStatusIdentify = 60060;
constexpr uint32_t kTextFailed = 60107;
constexpr uint32_t kTextFirmwareDone = 60061;
constexpr uint32_t kTextLcrDone = 60000;
constexpr uint32_t kTextMohDone = 60001;
// The Bluetooth device did not come back after the transfer: a failure, not
// the firmware's success text.
constexpr uint32_t kTextBluetoothLost = 60062;

// "Block %6d von %6d wird an die Anlage geschickt ..." in Windows-1252.
constexpr const char* kBlockStatusFormat =
    "Block % 6d von % 6d wird an die Anlage geschickt\n\xDC"
    "bertragen: %d von %d Byte\nStatus: %d%%";

platform::Clock& Clock() {
  return platform::Clock::Default();
}
// The raw count is compared with the millisecond constants above, so this relies on the clock's
// duration counting milliseconds.
long long NowMs() {
  return Clock().Now().count();
}

}  // namespace

CUpdateThread::CUpdateThread(CUpdateNotify* notify, const std::string& file_name, uint32_t type)
    : m_pNotify(notify), m_nType(type) {
  OpenFile(file_name);
}

CUpdateThread::CUpdateThread(CUpdateNotify* notify, std::unique_ptr<CUpdateFile> file, uint32_t type)
    : m_pNotify(notify), m_pUpdateFile(std::move(file)), m_nType(type) {}

// A path that stat cannot find leaves the file pointer null, which Update turns into kFailed. The
// constructor drops the return value; CheckUpdateFile reports 0 for a missing or incompletely read
// file.
bool CUpdateThread::OpenFile(const std::string& file_name) {
  struct stat st {};
  if (::stat(file_name.c_str(), &st) != 0) return false;
  m_pUpdateFile = std::make_unique<CUpdateFile>(file_name);
  m_pUpdateFile->LoadFile();
  return m_pUpdateFile->ReadFile() == 1;
}

int CUpdateThread::CheckUpdateFile(const std::string& device_type, const std::string& device_version) const {
  // The leading :: selects the free function; unqualified, the name would find this member. A null
  // file is passed on and gives 0.
  return ::CheckUpdateFile(m_pUpdateFile.get(), device_type, device_version);
}

int CUpdateThread::ThreadProc(CUpdateThread* thread, CUpdateLink* link) {
  const int rc = thread->Run(*link);
  thread->Finish();
  return rc;
}

int CUpdateThread::Run(CUpdateLink& link) {
  m_bRunning = true;
  m_bCapiMode = link.IsCapiMode();
  m_bBluetooth = link.IsBluetooth();
  m_nResult = Update(link);
  ReportResult(m_nResult);
  return 1;
}

// Call after Run, which sets both values tested here. With a Bluetooth link, results other than
// kDone ask the program to quit, kFailed included.
void CUpdateThread::Finish() {
  m_bRunning = false;
  if (m_pNotify) m_pNotify->Finished(m_bBluetooth && m_nResult != kDone);
}

void CUpdateThread::PostProgress(int percent) {
  m_nProgress = percent;
  if (m_pNotify) m_pNotify->Progress(percent);
}

void CUpdateThread::SetStatusText(const std::string& text) {
  // Texts that come too early are dropped, not queued: after one at 1000 ms, one at 1400 is lost
  // and one at 1500 passes.
  const long long now = NowMs();
  if (now < m_nNextStatusTime) return;
  m_nNextStatusTime = now + kStatusIntervalMs;
  if (m_pNotify) m_pNotify->Status(text.substr(0, 511));
}

int CUpdateThread::Update(CUpdateLink& link) {
  SetStatus(kStatusStart);
  if (!m_pUpdateFile) return kFailed;
  // The count is tested after the sleep, so a file whose IsOpen stays non-zero fails the transfer
  // after eleven sleeps of one second.
  for (int waits = 0; m_pUpdateFile->IsOpen();) {
    Clock().Sleep(Ms(1000));
    if (++waits > kOpenWaits) return kFailed;
  }
  const int blocks = m_pUpdateFile->GetBlockCount();
  for (int i = 0; i < blocks; ++i) {
    if (m_bCapiMode) {
      bool announced = false;
      // The link was rebuilt after the previous block. The device forgets the
      // identification with every new channel, so one with a PIN would refuse
      // the announcement (12) until it is identified again.
      bool rebuilt = i > 0;
      const long long start = NowMs();
      while (NowMs() - start < kAnnounceMs) {
        const long long before = NowMs();
        // A failed identification is left to the announcement: it fails too,
        // and the link is rebuilt and tried again.
        if (rebuilt) link.Identify();
        if (link.InitUpdateQuiet(m_nType)) {
          announced = true;
          break;
        }
        if (!HandleAfterBlock(link, true)) break;
        rebuilt = true;
        // A link that fails at once must not spin through the 30 s.
        if (NowMs() == before) Clock().Sleep(Ms(100));
      }
      if (!announced) return kFailed;
    } else if (!link.InitUpdate(m_nType)) {
      return kFailed;
    }
    if (!UpdateBlock(link, i)) {
      SetStatus(kStatusBlocksDone);
      link.ResetController(false);
      return kFailed;
    }
    // After the last block there is no next announcement; the restart wait below takes the place
    // of HandleAfterBlock.
    if (i == blocks - 1) break;
    if (!HandleAfterBlock(link, m_bCapiMode)) return kFailed;
  }
  SetStatus(kStatusBlocksDone);
  if (m_nType == kLcrTable) return kDone;  // the device does not restart

  const int seconds = m_pUpdateFile->GetRestartSeconds();
  if (m_bCapiMode) {
    link.CloseCapiChannel();
    link.DisconnectRemote();
  }
  // With 40 seconds, s = 10 posts 25 and the last step posts 97. Zero seconds skips the loop and
  // with it the division.
  for (int s = 0; s < seconds; ++s) {
    PostProgress(s * 100 / seconds);
    Clock().Sleep(Ms(1000));
  }
  if (m_bCapiMode) {
    if (!link.WaitCapiReady()) {
      platform::ShowMessageId(kMsgCapiNotReady, kMbIconStop);
      return kNotBack;
    }
    try {
      link.ConnectRemote();
    } catch (const CCapiException&) {
      platform::ShowMessageId(kMsgCapiNotReady, kMbIconStop);
      return kNotBack;
    }
    if (!link.ReconnectCapi()) {
      // No message box here: ReportResult passes on the Bluetooth text and Finish asks the program
      // to quit.
      if (m_bBluetooth) return kBluetoothLost;
      platform::ShowMessageId(kMsgDeviceNotBack, kMbIconStop);
      return kNotBack;
    }
  }
  SetStatus(kStatusIdentify);
  const long long start = NowMs();
  while (NowMs() - start < kIdentifyMs) {
    const long long before = NowMs();
    if (link.Identify()) {
      PostProgress(0);
      return kDone;
    }
    if (!HandleAfterBlock(link, m_bCapiMode)) break;
    if (NowMs() == before) Clock().Sleep(Ms(100));
  }
  platform::ShowMessageId(kMsgNotIdentified, kMbIconExclamation);
  return kNotBack;
}

bool CUpdateThread::HandleAfterBlock(CUpdateLink& link, bool capi_mode) {
  if (capi_mode) {
    link.CloseCapiChannel();
    link.DisconnectRemote();
    Clock().Sleep(Ms(2000));
    if (!link.WaitCapiReady()) {
      platform::ShowMessageId(kMsgCapiNotReady, kMbIconStop);
      return false;
    }
    try {
      link.ConnectRemote();
    } catch (const CCapiException&) {
      platform::ShowMessageId(kMsgCapiNotReady, kMbIconStop);
      return false;
    }
    if (!link.ReconnectCapi()) {
      platform::ShowMessageId(kMsgDeviceNotBack, kMbIconStop);
      return false;
    }
    return true;
  }
  // Without CAPI, a missing ready signal is answered with a controller reset, and a successful
  // reset counts as ready.
  SetStatus(kStatusWaitBlock);
  if (link.WaitNextUpdBlockReady()) return true;
  SetStatus(kStatusBlocksDone);
  if (!link.ResetController(false)) {
    platform::ShowMessageId(kMsgResetFailed, kMbIconExclamation);
    return false;
  }
  return true;
}

bool CUpdateThread::UpdateBlock(CUpdateLink& link, int block) {
  PostProgress(0);
  const uint32_t size = m_pUpdateFile->GetBlockSize(block);
  // Starting at 100 turns reporting off, since a percentage would then have to exceed 101.
  int last_percent = m_bShowProgress ? 0 : 100;
  std::vector<uint8_t> record(kRecordBuffer);
  uint32_t offset = 0;
  for (;;) {
    const int length = m_pUpdateFile->GetLine(block, record, offset);
    if (length < 0) return true;
    // GetLine has already moved offset past this record, so the figure includes the record about
    // to be sent. In a 66572-byte music image the first post comes with the sixth record: 1554 *
    // 100 / 66572 = 2. The 64-bit product avoids overflow for offsets above about 42.9 million.
    const int percent = size ? static_cast<int>(uint64_t{offset} * 100 / size) : 100;
    if (percent > last_percent + 1) {
      PostProgress(percent);
      char text[512];
      std::snprintf(text, sizeof text, kBlockStatusFormat, block + 1, m_pUpdateFile->GetBlockCount(),
                    static_cast<int>(offset), static_cast<int>(size), percent);
      SetStatusText(text);
      last_percent = percent;
    }
    if (!link.UpdateLine(record.data(), static_cast<size_t>(length))) return false;
  }
}

bool CUpdateThread::ReportResult(int result) {
  // Frees the file before the notification; a pointer obtained from GetUpdateFile is invalid from
  // here on.
  m_pUpdateFile.reset();
  uint32_t text_id = kTextFailed;
  int code = result;
  if (result == kBluetoothLost) {
    text_id = kTextBluetoothLost;
  } else if (result >= kDone) {
    switch (m_nType) {
      case kFirmware:
        text_id = kTextFirmwareDone;
        break;
      case kLcrTable:
        text_id = kTextLcrDone;
        break;
      case kMusicOnHold:
        text_id = kTextMohDone;
        // Success for music on hold goes out as 5, while GetResult keeps kDone.
        if (result == kDone) code = 5;
        break;
      default:
        text_id = kTextFailed;
    }
  }
  // The end is reported once, so a failure never shows a success panel first.
  if (m_pNotify && code >= 0 && code <= 5) m_pNotify->Result(code, text_id);
  return result >= kDone && result != kBluetoothLost;
}
