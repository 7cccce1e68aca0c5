// The CAPI 2.0 functions as the library's layers call them (the argument shapes
// of the CAPI 2.0 standard); CIsdn2Mfc implements them over a CapiBinding.
#pragma once

#include "isdnlib/capi_types.h"

class CCapiInterface {
 public:
  virtual ~CCapiInterface() = default;
  virtual WORD CAPI_REGISTER(DWORD msgBufSize, DWORD maxConnections, DWORD maxBDataBlocks, DWORD maxBDataLen,
                             WORD* appId) = 0;
  virtual WORD CAPI_RELEASE(WORD appId) = 0;
  virtual WORD CAPI_PUT_MESSAGE(WORD appId, BYTE* message) = 0;
  // On 0, *message points at a message in CAPI's buffer, valid until the next get.
  virtual WORD CAPI_GET_MESSAGE(WORD appId, CAPIMSG* message) = 0;
  virtual WORD CAPI_INSTALLED() = 0;
  // 64 bytes; controller 0 gives the number of controllers.
  virtual WORD CAPI_GET_PROFILE(BYTE* buffer, WORD controller) = 0;
  // 64 bytes or more; NUL-terminated.
  virtual WORD CAPI_GET_MANUFACTURER(char* buffer) = 0;
  virtual WORD CAPI_GET_VERSION(DWORD* capiMajor, DWORD* capiMinor, DWORD* manuMajor, DWORD* manuMinor) = 0;
  // 8 bytes or more.
  virtual WORD CAPI_GET_SERIAL_NUMBER(char* buffer) = 0;
};
