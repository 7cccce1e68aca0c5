// The run-time binding of libcapi20: without the library, or with one that
// lacks a function, every call answers "not installed" and nothing stays loaded.
#include "isdnlib/capi_binding.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Opens anything, resolves nothing, and counts what it closed.
class NoSymbolsLoader final : public CapiLibraryLoader {
 public:
  // The address of a member serves as the handle: it is not null, so opening counts as successful,
  // and it cannot be mistaken for another loader's handle.
  void* Open(const std::string&) override { return &m_handle; }
  void* Symbol(void*, const char*) override { return nullptr; }
  bool Close(void* handle) override {
    // Counts only closes of the handle that Open() gave out.
    closed += handle == &m_handle;
    return true;
  }
  int closed = 0;

 private:
  int m_handle = 0;
};

void ExpectNotInstalled(CapiBinding& capi) {
  EXPECT_EQ(capi.IsInstalled(), capi::kRegisterNotInstalled);
  unsigned appId = 7;
  EXPECT_EQ(capi.Register(2, 7, 2048, &appId), capi::kRegisterNotInstalled);
  EXPECT_EQ(capi.Release(1), capi::kRegisterNotInstalled);
  BYTE message[8] = {8, 0};
  EXPECT_EQ(capi.PutMessage(1, message), capi::kMsgNotInstalled);
  // Starts out non-null, so the check below proves that a failing GetMessage clears the caller's
  // pointer.
  const BYTE* got = message;
  EXPECT_EQ(capi.GetMessage(1, &got), capi::kMsgNotInstalled);
  EXPECT_EQ(got, nullptr);
  EXPECT_EQ(capi.WaitForSignal(1, std::chrono::milliseconds(10)), capi::kMsgNotInstalled);
  char text[64];
  EXPECT_EQ(capi.GetManufacturer(1, text), nullptr);
  EXPECT_EQ(capi.GetSerialNumber(1, text), nullptr);
  DWORD version[4];
  EXPECT_EQ(capi.GetVersion(1, version), nullptr);
  BYTE profile[64];
  EXPECT_EQ(capi.GetProfile(0, profile), capi::kRegisterNotInstalled);
}

TEST(CapiBindingTest, MissingLibraryAnswersNotInstalled) {
  // Uses the system's real loader with a path that cannot be opened. The binding is still a usable
  // object, not null.
  auto capi = BindCapiLibrary(CapiLibraryLoader::System(), "/nonexistent/libcapi20.so.3");
  ExpectNotInstalled(*capi);
}

TEST(CapiBindingTest, LibraryWithoutTheFunctionsIsClosedAndAnswersNotInstalled) {
  NoSymbolsLoader loader;
  {
    auto capi = BindCapiLibrary(loader, "libcapi20.so.3");
    // The library is closed while binding, before the first call is made on the result.
    EXPECT_EQ(loader.closed, 1);
    ExpectNotInstalled(*capi);
  }
  // Checked again after the binding is destroyed: the handle must not be closed a second time.
  EXPECT_EQ(loader.closed, 1);
}

}  // namespace
