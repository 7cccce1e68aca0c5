// CIsdn2Low: registration, the controller profile, getting and putting one
// message, identification texts.
//
// Owned and called by one thread (the owner's); only the application id and
// the release flag of derived classes are read by the signal thread, so the id
// is atomic.
#pragma once

#include <atomic>
#include <cstddef>
#include <memory>

#include "isdnlib/capi_interface.h"
#include "isdnlib/capi_msg.h"

struct CapiProfile {
  WORD wControllers = 0;
  WORD wBChannels = 0;
  DWORD dwGlobalOptions = 0;
  DWORD dwB1Protocols = 0;
  DWORD dwB2Protocols = 0;
  DWORD dwB3Protocols = 0;
};

class CIsdn2Low : public CCapiInterface {
 public:
  CIsdn2Low() = default;
  CIsdn2Low(const CIsdn2Low&) = delete;
  CIsdn2Low& operator=(const CIsdn2Low&) = delete;

  virtual WORD Register(WORD maxB3Blocks, WORD maxB3DataLen, BYTE controller, bool internal);
  virtual WORD Release();
  // One message from CAPI as a new object owned by the caller (*out NULL when
  // none was built).
  virtual WORD CapiGetMessage(std::unique_ptr<CCapiMsg>* out);
  // Sets the message's application id and, for a request, the next message number.
  virtual WORD CapiPutMessage(CCapiMsg& message);
  virtual bool GetManufacturer(char* buffer, std::size_t size);
  virtual bool GetSerialNumber(char* buffer, std::size_t size);
  virtual bool GetVersion(DWORD* capiMajor, DWORD* capiMinor, DWORD* manuMajor, DWORD* manuMinor);
  virtual bool GetVersionString(char* buffer, std::size_t size);

  std::unique_ptr<CCapiMsg> MakeConfirmation(CAPIMSG message, std::size_t size) const;
  std::unique_ptr<CCapiMsg> MakeIndication(CAPIMSG message, std::size_t size) const;

  bool IsB1Supported(int n) const { return Bit(m_Profile.dwB1Protocols, n); }
  bool IsB2Supported(int n) const { return Bit(m_Profile.dwB2Protocols, n); }
  bool IsB3Supported(int n) const { return Bit(m_Profile.dwB3Protocols, n); }
  bool IsDtmfSupported() const { return Bit(m_Profile.dwGlobalOptions, 3); }

  WORD GetAppId() const { return m_wAppID.load(); }
  bool IsRegistered() const { return m_wAppID.load() != 0; }
  bool IsExchangePermitted() const { return m_bExchangePermitted; }
  bool IsMakersCapi() const { return m_bMakersCapi; }
  BYTE GetControllerNumber() const { return m_bController; }
  bool IsInternal() const { return m_bInternal; }
  // The controller byte of requests: bit 7 set for an external controller.
  DWORD ControllerAddress() const { return static_cast<DWORD>(m_bController) | (m_bInternal ? 0u : 0x80u); }
  WORD GetLastPutResult() const { return m_wLastPutResult; }
  WORD GetLastGetResult() const { return m_wLastGetResult; }
  WORD GetMessageNumber() const { return m_wMessageNumber; }
  const CapiProfile& GetProfile() const { return m_Profile; }

 protected:
  static bool Bit(DWORD mask, int n) { return n >= 0 && n < 32 && (mask & (1u << n)) != 0; }

  CapiProfile m_Profile;
  std::atomic<WORD> m_wAppID{0};
  WORD m_wMaxB3Blocks = 0;
  BYTE m_bController = 1;
  bool m_bInternal = true;
  WORD m_wMessageNumber = 0;
  bool m_bExchangePermitted = false;
  bool m_bMakersCapi = false;
  WORD m_wLastPutResult = 0;
  WORD m_wLastGetResult = 0;
};
