// Test data with a chosen CRC-32: four bytes appended make any content hit any value.
#pragma once

#include <cstdint>
#include <string>

// data followed by four bytes such that the CRC-32 of the result is target.
std::string WithCrc(const std::string& data, std::uint32_t target);
