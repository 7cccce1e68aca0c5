/*
 * Controls a Bluetooth access point through CAPI manufacturer messages. SendBtFunction packs a
 * request into a function word and one struct and puts it to CAPI. Answers arrive in
 * HandleManufacturerConf and HandleManufacturerInd, which fill the tables, the global settings or
 * the device information and then notify the window; messages with another manufacturer id or
 * function go to the base class. A request's return value only tells whether the message was put,
 * so its outcome has to be taken from the later notification.
 */
#include "isdnlib/isdn2_mfc_bt.h"

#include <vector>

#include "isdnlib/capi_trace.h"

// Sets the manufacturer id, class 0 and function that the two handlers compare, so that the
// replies are recognised.
CCapiMsgReqBtManufacturer::CCapiMsgReqBtManufacturer(BYTE controller) {
  SetController(controller, true);
  SetManuID(kBtManufacturerId);
  SetClass(0);
  SetFunction(kBtManufacturerFunction);
}

void CIsdn2MfcBt::DeliverBtInfo(WORD function, WORD value) {
  // The function fills the upper 16 bits and the value the lower: function 3 with value 5 gives
  // 0x00030005.
  Post(WM_BT_INFO, static_cast<LPARAM>((static_cast<DWORD>(function) << 16) | value));
}

void CIsdn2MfcBt::DeliverBtConnect() {
  Post(WM_BT_CONNECT, 0);
}

void CIsdn2MfcBt::DeliverBtDisconnect(WORD value) {
  Post(WM_BT_DISCONNECT, value);
}

void CIsdn2MfcBt::DeliverBtError(WORD function, WORD info, WORD btError) {
  // The record lives on the stack, which is why it is sent and not posted.
  BtErrorRecord record{function, info, btError};
  Send(WM_BT_ERROR, reinterpret_cast<LPARAM>(&record));
}

void CIsdn2MfcBt::DeliverBtHci(const CMsgStruct& data) {
  Send(WM_BT_HCI, reinterpret_cast<LPARAM>(&data));
}

WORD CIsdn2MfcBtAccesspoint::SendBtFunction(WORD function, const BYTE* content, std::size_t length) {
  // Checked before the length, so without a registration the result is kIllegalAppId whatever the
  // content.
  if (!IsRegistered()) return capi::kIllegalAppId;
  if (length > kMaxRequestData) return capi::kResourceError;
  std::vector<BYTE> data = {static_cast<BYTE>(function), static_cast<BYTE>(function >> 8)};
  // The function goes low byte first, then the content behind its CAPI length prefix: content 01
  // 00 is appended as 02 01 00.
  AppendStruct(&data, content, length);
  CCapiMsgReqBtManufacturer req(m_bController);
  req.SetManuData(data.data(), static_cast<WORD>(data.size()));
  Isdn2TraceLevel(1, "Bluetooth function %u, %zu bytes", function, length);
  return CapiPutMessage(req);
}

WORD CIsdn2MfcBtAccesspoint::BtSetHciMode(bool on) {
  const BYTE content[] = {static_cast<BYTE>(on ? 1 : 0), 0};
  return SendBtFunction(kBtSetHciMode, content, sizeof(content));
}

WORD CIsdn2MfcBtAccesspoint::BtSendHci(const BYTE* data, WORD length) {
  // A null pointer is sent as empty content, whatever length says.
  return SendBtFunction(kBtSendHci, data, data ? length : 0);
}

WORD CIsdn2MfcBtAccesspoint::BtSendHci(const std::string& text) {
  // Tested before the cast to WORD, which would turn 65537 bytes into 1. The choice of result
  // keeps to SendBtFunction's order of checks.
  if (text.size() > 0xFFFF) return IsRegistered() ? capi::kResourceError : capi::kIllegalAppId;
  return BtSendHci(reinterpret_cast<const BYTE*>(text.data()), static_cast<WORD>(text.size()));
}

WORD CIsdn2MfcBtAccesspoint::BtSetDevicename(const std::string& name) {
  std::vector<BYTE> content(name.begin(), name.end());
  // The NUL is part of the content, so an empty name still sends one byte.
  content.push_back(0);
  return SendBtFunction(kBtSetDevicename, content.data(), content.size());
}

WORD CIsdn2MfcBtAccesspoint::BtSetGlobalSettings(WORD visibility, bool acceptAll, bool isdnAllowed) {
  // Three words, low byte first, in the order in which HandleManufacturerConf reads them back.
  // Visibility 0x0102 with acceptAll true and isdnAllowed false gives 02 01 01 00 00 00.
  const BYTE content[] = {static_cast<BYTE>(visibility),          static_cast<BYTE>(visibility >> 8),
                          static_cast<BYTE>(acceptAll ? 1 : 0),   0,
                          static_cast<BYTE>(isdnAllowed ? 1 : 0), 0};
  return SendBtFunction(kBtSetGlobalSettings, content, sizeof(content));
}

WORD CIsdn2MfcBtAccesspoint::BtRequestStatistics() {
  if (!IsRegistered()) return capi::kIllegalAppId;
  // Emptied before the request, because HandleManufacturerInd adds the new records to it. A call
  // refused for lack of a registration keeps the old table.
  m_StatisticsTable.RemoveAll();
  return SendBtFunction(kBtRequestStatistics, nullptr, 0);
}

WORD CIsdn2MfcBtAccesspoint::BtRequestCheckPin(const std::string& password) {
  // Bytes beyond kMaxPinLength are dropped without an error, and no NUL is added. BtSetPin cuts in
  // the same way, so both use the same leading bytes.
  std::size_t n = password.size() < kMaxPinLength ? password.size() : kMaxPinLength;
  return SendBtFunction(kBtRequestCheckPin, reinterpret_cast<const BYTE*>(password.data()), n);
}

WORD CIsdn2MfcBtAccesspoint::BtSetPin(const std::string& password) {
  std::size_t n = password.size() < kMaxPinLength ? password.size() : kMaxPinLength;
  return SendBtFunction(kBtSetPin, reinterpret_cast<const BYTE*>(password.data()), n);
}

WORD CIsdn2MfcBtAccesspoint::BtRequestAddressTable() {
  if (!IsRegistered()) return capi::kIllegalAppId;
  // Refilled by HandleManufacturerConf, as the entries come with the confirmation and not in an
  // indication.
  m_AddressTable.RemoveAll();
  return SendBtFunction(kBtRequestAddressTable, nullptr, 0);
}

WORD CIsdn2MfcBtAccesspoint::BtSetAddressTable(const CBtBDAddressTable& table) {
  if (!IsRegistered()) return capi::kIllegalAppId;
  std::vector<BYTE> content;
  for (int i = 0; i < table.GetSize(); ++i) {
    std::vector<BYTE> entry = table.GetAt(i)->Encode();
    // One entry that cannot be encoded or no longer fits ends the call before anything is sent, so
    // no partial table goes out. An empty table is sent as empty content.
    if (entry.empty() || content.size() + entry.size() > kMaxRequestData) return capi::kResourceError;
    content.insert(content.end(), entry.begin(), entry.end());
  }
  return SendBtFunction(kBtSetAddressTable, content.data(), content.size());
}

WORD CIsdn2MfcBtAccesspoint::BtRequestGlobalSettings() {
  return SendBtFunction(kBtRequestGlobalSettings, nullptr, 0);
}

WORD CIsdn2MfcBtAccesspoint::BtRequestConnectionSettings() {
  return SendBtFunction(kBtRequestConnectionSettings, nullptr, 0);
}

namespace {

// Splits manufacturer data into the function and its struct's content.
bool SplitBtData(const CMsgStruct& data, WORD* function, const BYTE** content, std::size_t* length) {
  // Two bytes for the function and at least one for the length of the struct.
  if (data.GetLength() < 3) return false;
  StructReader r(data.GetData(), data.GetLength());
  return r.Word(function) && r.Struct(content, length);
}

// Calls `add` for each struct in [p, p + n) until one is rejected or a struct
// runs past the end; returns the number added.
template <class Add>
int ForEachStruct(const BYTE* p, std::size_t n, Add add) {
  // The bytes 02 AA BB 01 CC give two structs, AA BB and CC, and the result 2. A struct that is
  // rejected is not counted.
  StructReader r(p, n);
  int added = 0;
  while (r.Remaining() > 0) {
    const BYTE* content = nullptr;
    std::size_t length = 0;
    if (!r.Struct(&content, &length)) break;
    if (add(content, length) < 0) break;
    ++added;
  }
  return added;
}

}  // namespace

void CIsdn2MfcBtAccesspoint::HandleManufacturerConf(const CCapiMsg& conf) {
  if (conf.GetManuID() != kBtManufacturerId || conf.GetFunction() != kBtManufacturerFunction) {
    CIsdn2MfcBt::HandleManufacturerConf(conf);
    return;
  }
  // In a confirmation a class other than 0 is reported as the error value of the request, and the
  // data is not read.
  if (conf.GetClass() != 0) {
    DeliverIsdnError(kIsdnErrorRequest, static_cast<WORD>(conf.GetClass()));
    return;
  }
  WORD function = 0;
  const BYTE* content = nullptr;
  std::size_t length = 0;
  if (conf.GetManuData().GetLength() < 3) {
    CIsdn2MfcBt::HandleManufacturerConf(conf);
    return;
  }
  if (!SplitBtData(conf.GetManuData(), &function, &content, &length) || function > 10) return;
  StructReader r(content, length);
  WORD info = 0, second = 0;
  switch (function) {
    case kBtRequestStatistics:
    case kBtRequestConnectionSettings:
      // Only an error is reported here. On success the window hears nothing until
      // HandleManufacturerInd gets the data.
      if (length >= 4 && r.Word(&info) && r.Word(&second) && info != 0)
        DeliverBtError(function, info, second);
      break;
    case kBtRequestAddressTable: {
      int added = ForEachStruct(
          content, length, [&](const BYTE* entry, std::size_t n) { return m_AddressTable.Add(entry, n); });
      DeliverBtInfo(function, static_cast<WORD>(added));
      break;
    }
    case kBtRequestGlobalSettings: {
      WORD visibility = 0, acceptAll = 0, isdn = 0;
      // Each Word call moves the reader on, so the order of these terms is the order of the
      // fields. The settings change only when all three words were read.
      if (length >= 6 && r.Word(&visibility) && r.Word(&acceptAll) && r.Word(&isdn)) {
        m_GlobalSettings.m_dwVisibility = visibility;
        m_GlobalSettings.m_bAcceptAll = acceptAll != 0;
        m_GlobalSettings.m_bIsdnAllowed = isdn != 0;
        DeliverBtInfo(function, 0);
      }
      break;
    }
    default:
      // An info of 0 is success; the second word is passed on only with an error.
      if (length >= 4 && r.Word(&info) && r.Word(&second)) {
        if (info != 0) {
          DeliverBtError(function, info, second);
        } else {
          DeliverBtInfo(function, 0);
        }
      }
      break;
  }
}

void CIsdn2MfcBtAccesspoint::HandleManufacturerInd(const CCapiMsg& ind) {
  if (ind.GetManuID() != kBtManufacturerId || ind.GetClass() != 0 ||
      ind.GetFunction() != kBtManufacturerFunction) {
    CIsdn2MfcBt::HandleManufacturerInd(ind);
    return;
  }
  WORD function = 0;
  const BYTE* content = nullptr;
  std::size_t length = 0;
  if (!SplitBtData(ind.GetManuData(), &function, &content, &length)) return;
  switch (function) {
    case kBtSendHci: {
      CMsgStruct hci(content, static_cast<WORD>(length));
      // hci ends with this block, so it has to be delivered by a call that waits for the window.
      if (!hci.IsEmpty()) DeliverBtHci(hci);
      break;
    }
    case kBtRequestStatistics: {
      int added = ForEachStruct(content, length, [&](const BYTE* record, std::size_t n) {
        return m_StatisticsTable.Add(record, n);
      });
      // The value counts the records accepted from this indication, not the size of the table.
      DeliverBtInfo(function, static_cast<WORD>(added));
      break;
    }
    case kBtRequestConnectionSettings:
      // The window is told only when the content was parsed; a failure leaves just a trace line.
      if (m_DeviceInformation.New(content, length)) {
        DeliverBtInfo(function, 0);
      } else {
        Isdn2TraceLevel(1, "device information not parsed");
      }
      break;
    default:
      break;
  }
}
