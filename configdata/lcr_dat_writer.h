// The LCR update file (".dat"): two header lines, the table as Intel-HEX
// records, the end record and ";block2", every line ended by CR LF.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// The whole update file's text.
std::string LcrDatText(const std::string& device_name, const std::string& version, uint32_t address,
                       const std::vector<uint8_t>& table);

// Writes the update file atomically (temporary file, then rename); false when
// it cannot be written, leaving any older file as it was.
bool WriteLcrDatFile(const std::string& path, const std::string& device_name, const std::string& version,
                     uint32_t address, const std::vector<uint8_t>& table);
