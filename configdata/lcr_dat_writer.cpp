/*
 * Builds the update file's text wholly in memory, header lines first, then data, end record and
 * block end, and hands it to the atomic writer in one piece. The writer gets lines in call order,
 * so that order is the file's layout.
 */
#include "configdata/lcr_dat_writer.h"

#include "devicelink/update_file.h"
#include "platform/atomic_file.h"

std::string LcrDatText(const std::string& device_name, const std::string& version, uint32_t address,
                       const std::vector<uint8_t>& table) {
  CUpdateFileWriter writer;
  writer.HeaderLine(" ;", device_name);
  writer.HeaderLine(" ;", version);
  writer.Data(address, table);
  writer.EndRecord();
  writer.BlockEnd("2");
  return writer.Text();
}

bool WriteLcrDatFile(const std::string& path, const std::string& device_name, const std::string& version,
                     uint32_t address, const std::vector<uint8_t>& table) {
  return platform::WriteFileAtomic(path, LcrDatText(device_name, version, address, table));
}
