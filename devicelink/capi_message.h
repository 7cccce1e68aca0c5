// CCapiMessage: one CAPI 2.0 message as a record, with a table-driven encoder
// into the byte layout that capi20_put_message takes and a decoder from what
// capi20_get_message returns.
//
// Struct parameters are non-owning pointers to the struct's length byte (or
// nullptr for "none"). After FromMessage they point into the received message
// and stay valid only as long as that buffer does; the builders take pointers
// that the caller keeps alive until the message is encoded. A composite
// parameter (B protocol, Additional Info) is a flag: kAbsent, or any other value
// for present (encoded from its member fields).
//
// A record is used by one thread at a time.
#pragma once

#include <cstddef>
#include <cstdint>

class CCapiMessage {
 public:
  static constexpr uint32_t kAbsent = 1;
  static constexpr uint32_t kPresent = 0;
  // The application's send buffer: no message is built larger.
  static constexpr size_t kMaxMessage = 3072;

  // Commands and subcommands used by this program.
  static constexpr uint8_t kAlert = 0x01, kConnect = 0x02, kConnectActive = 0x03, kDisconnect = 0x04,
                           kListen = 0x05, kInfo = 0x08, kSelectBProtocol = 0x41, kFacility = 0x80,
                           kConnectB3 = 0x82, kConnectB3Active = 0x83, kDisconnectB3 = 0x84, kDataB3 = 0x86,
                           kResetB3 = 0x87, kConnectB3T90Active = 0x88, kManufacturer = 0xFF;
  static constexpr uint8_t kReq = 0x80, kConf = 0x81, kInd = 0x82, kResp = 0x83;

  explicit CCapiMessage(uint16_t applId);
  CCapiMessage(uint16_t applId, uint16_t b1, uint16_t b2, uint16_t b3);

  void SetHeader(uint32_t command, uint32_t subcommand, uint32_t messageNumber, uint32_t address);
  void SetConnectReq(uint32_t messageNumber, uint32_t controller, uint16_t cipValue, const uint8_t* called,
                     const uint8_t* calling, const uint8_t* calledSub, const uint8_t* callingSub, uint16_t b1,
                     uint16_t b2, uint16_t b3, const uint8_t* b1Config, const uint8_t* b2Config,
                     const uint8_t* b3Config, const uint8_t* bc, const uint8_t* llc, const uint8_t* hlc,
                     const uint8_t* bChannel, const uint8_t* keypad, const uint8_t* userUser,
                     const uint8_t* facilityData);
  void SetConnectResp(uint32_t messageNumber, uint32_t plci, uint16_t reject, uint16_t b1, uint16_t b2,
                      uint16_t b3, const uint8_t* b1Config, const uint8_t* b2Config, const uint8_t* b3Config,
                      const uint8_t* connected, const uint8_t* connectedSub, const uint8_t* llc,
                      const uint8_t* bChannel, const uint8_t* keypad, const uint8_t* userUser,
                      const uint8_t* facilityData);
  void SetConnectActiveResp(uint32_t messageNumber, uint32_t plci);
  void SetConnectB3Req(uint32_t messageNumber, uint32_t plci, const uint8_t* ncpi);
  void SetConnectB3Resp(uint32_t messageNumber, uint32_t ncci, uint16_t reject, const uint8_t* ncpi);
  void SetConnectB3ActiveResp(uint32_t messageNumber, uint32_t ncci);
  void SetDataB3Req(uint32_t messageNumber, uint32_t ncci, const uint8_t* data, uint16_t length,
                    uint16_t handle, uint16_t flags);
  void SetDataB3Resp(uint32_t messageNumber, uint32_t ncci, uint16_t handle);
  void SetDisconnectB3Req(uint32_t messageNumber, uint32_t ncci, const uint8_t* ncpi);
  void SetDisconnectB3Resp(uint32_t messageNumber, uint32_t ncci);
  void SetDisconnectReq(uint32_t messageNumber, uint32_t plci, const uint8_t* bChannel, const uint8_t* keypad,
                        const uint8_t* userUser, const uint8_t* facilityData);
  void SetDisconnectResp(uint32_t messageNumber, uint32_t plci);
  void SetListenReq(uint32_t messageNumber, uint32_t controller, uint32_t cipMask, uint32_t infoMask,
                    uint32_t cipMask2, const uint8_t* calling, const uint8_t* callingSub);
  void SetManufacturerReq(uint32_t messageNumber, uint32_t function, const uint8_t* manuData);
  void SetManufacturerResp(uint32_t messageNumber, uint32_t classValue, uint32_t function);

  // Encodes into `buffer` (capacity bytes). Returns the message length, or 0
  // when the message would not fit the buffer or a CAPI message (65535 bytes).
  size_t ToMessage(uint8_t* buffer, size_t capacity = kMaxMessage);
  // Decodes a received message of which `available` bytes may be read. Every
  // parameter is reset first; parameters behind the message's end stay 0 or
  // none. False when the header or a parameter runs past the message.
  bool FromMessage(const uint8_t* message, size_t available);

  // Index 0-71 of the parameter list of (command, subcommand); -1 for a
  // command that CAPI 2.0 does not define (its list is empty).
  static int CommandIndex(uint32_t command, uint32_t subcommand);

  // Header.
  uint16_t applId = 0;
  uint32_t command = kManufacturer;
  uint32_t subcommand = kReq;
  uint32_t messageNumber = 0;
  uint32_t address = 0;  // controller, PLCI or NCCI

  // Parameters, alphabetical.
  uint32_t additionalInfo = kAbsent;
  const uint8_t* b1Configuration = nullptr;
  uint16_t b1Protocol = 0;
  const uint8_t* b2Configuration = nullptr;
  uint16_t b2Protocol = 0;
  const uint8_t* b3Configuration = nullptr;
  uint16_t b3Protocol = 0;
  const uint8_t* bc = nullptr;
  const uint8_t* bChannelInformation = nullptr;
  uint32_t bProtocol = kAbsent;
  const uint8_t* calledPartyNumber = nullptr;
  const uint8_t* calledPartySubaddress = nullptr;
  const uint8_t* callingPartyNumber = nullptr;
  const uint8_t* callingPartySubaddress = nullptr;
  uint32_t cipMask = 0;
  uint32_t cipMask2 = 0;
  uint16_t cipValue = 0;
  uint32_t classValue = 0;
  const uint8_t* connectedNumber = nullptr;
  const uint8_t* connectedSubaddress = nullptr;
  // DATA_B3 carries its data by pointer in the 64-bit form: the 32-bit field
  // is sent as 0 and the pointer travels in the trailing 64-bit field.
  const uint8_t* data = nullptr;
  uint16_t dataHandle = 0;
  uint16_t dataLength = 0;
  const uint8_t* facilityConfirmationParameter = nullptr;
  const uint8_t* facilityDataArray = nullptr;
  const uint8_t* facilityIndicationParameter = nullptr;
  const uint8_t* facilityRequestParameter = nullptr;
  const uint8_t* facilityResponseParameter = nullptr;
  uint16_t facilitySelector = 0;
  uint16_t flags = 0;
  uint32_t function = 0;
  const uint8_t* hlc = nullptr;
  uint16_t info = 0;
  const uint8_t* infoElement = nullptr;
  uint32_t infoMask = 0;
  uint16_t infoNumber = 0;
  const uint8_t* keypadFacility = nullptr;
  const uint8_t* llc = nullptr;
  const uint8_t* manufacturerData = nullptr;
  uint32_t manufacturerId = 0;
  const uint8_t* ncpi = nullptr;
  uint16_t reason = 0;
  uint16_t reasonB3 = 0;
  uint16_t reject = 0;
  const uint8_t* userUserData = nullptr;

  // Codec working fields (valid after ToMessage / FromMessage).
  uint16_t length = 0;

 private:
  void ResetParameters();
};
