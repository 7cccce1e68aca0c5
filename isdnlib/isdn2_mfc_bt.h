// The two top layers of the library: CIsdn2MfcBt (statistics and device
// information, results as WM_BT_* messages) and CIsdn2MfcBtAccesspoint (the
// Bluetooth functions 0 to 10 carried by MANUFACTURER_REQ "BRN!", class 0,
// function 9, and the decoding of their confirmations and indications).
//
// Requests, DoPoll and the handlers run on the owner's thread.
#pragma once

#include <string>

#include "isdnlib/bt_tables.h"
#include "isdnlib/isdn2_mfc.h"

// "BRN!" as the little-endian DWORD of its four bytes in wire order.
constexpr DWORD kBtManufacturerId = 0x214E5242;
constexpr DWORD kBtManufacturerFunction = 9;

// The Bluetooth functions.
enum BtFunction : WORD {
  kBtSetHciMode = 0,
  kBtSendHci = 1,
  kBtSetDevicename = 2,
  kBtSetGlobalSettings = 3,
  kBtRequestStatistics = 4,
  kBtRequestCheckPin = 5,
  kBtSetPin = 6,
  kBtRequestAddressTable = 7,
  kBtSetAddressTable = 8,
  kBtRequestGlobalSettings = 9,
  kBtRequestConnectionSettings = 10,
};

class CCapiMsgReqBtManufacturer : public CCapiMsgReqManufacturer {
 public:
  explicit CCapiMsgReqBtManufacturer(BYTE controller);
};

class CIsdn2MfcBt : public CIsdn2Mfc {
 public:
  using CIsdn2Mfc::CIsdn2Mfc;
  ~CIsdn2MfcBt() override = default;

  virtual CBtStatisticsTable* GetStatisticsTable() { return &m_StatisticsTable; }
  virtual CBtLocalDeviceInformation* GetDeviceInformation() { return &m_DeviceInformation; }
  virtual void DeliverBtInfo(WORD function, WORD value);
  virtual void DeliverBtConnect();
  virtual void DeliverBtDisconnect(WORD value);
  virtual void DeliverBtError(WORD function, WORD info, WORD btError);
  virtual void DeliverBtHci(const CMsgStruct& data);

 protected:
  CBtStatisticsTable m_StatisticsTable;
  CBtLocalDeviceInformation m_DeviceInformation;
};

class CIsdn2MfcBtAccesspoint : public CIsdn2MfcBt {
 public:
  // Largest struct content a request carries.
  static constexpr std::size_t kMaxRequestData = 65530;
  static constexpr std::size_t kMaxPinLength = 16;

  using CIsdn2MfcBt::CIsdn2MfcBt;
  ~CIsdn2MfcBtAccesspoint() override = default;

  virtual CBtGlobalSettings* GetGlobalSettings() { return &m_GlobalSettings; }
  virtual CBtBDAddressTable* GetAddressTable() { return &m_AddressTable; }
  virtual WORD BtSetHciMode(bool on);
  virtual WORD BtSendHci(const BYTE* data, WORD length);
  virtual WORD BtSendHci(const std::string& text);
  virtual WORD BtSetDevicename(const std::string& name);
  virtual WORD BtSetGlobalSettings(WORD visibility, bool acceptAll, bool isdnAllowed);
  virtual WORD BtRequestStatistics();
  virtual WORD BtRequestCheckPin(const std::string& password);
  virtual WORD BtSetPin(const std::string& password);
  virtual WORD BtRequestAddressTable();
  virtual WORD BtSetAddressTable(const CBtBDAddressTable& table);
  virtual WORD BtRequestGlobalSettings();
  virtual WORD BtRequestConnectionSettings();

 protected:
  void HandleManufacturerConf(const CCapiMsg& conf) override;
  void HandleManufacturerInd(const CCapiMsg& ind) override;

  // Puts MANUFACTURER_REQ with WORD function + struct(content).
  WORD SendBtFunction(WORD function, const BYTE* content, std::size_t length);

  CBtGlobalSettings m_GlobalSettings;
  CBtBDAddressTable m_AddressTable;
};
