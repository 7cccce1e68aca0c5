#include "configdata/lcr_dat_writer.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>

namespace {

void AppendRecord(std::string& out, uint8_t type, uint16_t address, const uint8_t* data, size_t size) {
  static const char kHex[] = "0123456789ABCDEF";
  auto put = [&](uint8_t b, unsigned& sum) {
    out.push_back(kHex[b >> 4]);
    out.push_back(kHex[b & 15]);
    sum += b;
  };
  unsigned sum = 0;
  out.push_back(':');
  put(static_cast<uint8_t>(size), sum);
  put(static_cast<uint8_t>(address >> 8), sum);
  put(static_cast<uint8_t>(address & 0xFF), sum);
  put(type, sum);
  for (size_t i = 0; i < size; ++i) put(data[i], sum);
  unsigned ignored = 0;
  put(static_cast<uint8_t>(0x100 - (sum & 0xFF)), ignored);
  out += "\r\n";
}

}  // namespace

void AppendIntelHexRecords(std::string& out, uint32_t address, const uint8_t* data, size_t size) {
  bool first = true;
  uint32_t segment = 0;
  size_t done = 0;
  while (done < size) {
    const uint32_t addr = address + static_cast<uint32_t>(done);
    if (first || (addr >> 16) != segment) {
      segment = addr >> 16;
      const uint8_t seg[2] = {static_cast<uint8_t>(segment * 16), 0};
      AppendRecord(out, 0x02, 0, seg, 2);
      first = false;
    }
    // A record never crosses a 64 KiB boundary.
    size_t chunk = std::min<size_t>(255, size - done);
    chunk = std::min<size_t>(chunk, 0x10000 - (addr & 0xFFFF));
    AppendRecord(out, 0x00, static_cast<uint16_t>(addr & 0xFFFF), data + done, chunk);
    done += chunk;
  }
}

std::string LcrDatText(const std::string& device_name, const std::string& version, uint32_t address,
                       const std::vector<uint8_t>& table) {
  std::string text = " ;" + device_name + "\r\n ;" + version + "\r\n";
  AppendIntelHexRecords(text, address, table.data(), table.size());
  text += ":00000001FF\r\n;block2\r\n";
  return text;
}

bool WriteLcrDatFile(const std::string& path, const std::string& device_name, const std::string& version,
                     uint32_t address, const std::vector<uint8_t>& table) {
  const std::string text = LcrDatText(device_name, version, address, table);
  const std::string temp = path + ".tmp";
  const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return false;
  size_t written = 0;
  bool ok = true;
  while (ok && written < text.size()) {
    const ssize_t n = ::write(fd, text.data() + written, text.size() - written);
    if (n <= 0) ok = false;
    else written += static_cast<size_t>(n);
  }
  ok = ::fsync(fd) == 0 && ok;
  ok = ::close(fd) == 0 && ok;
  if (ok) ok = std::rename(temp.c_str(), path.c_str()) == 0;
  if (!ok) std::remove(temp.c_str());
  return ok;
}
