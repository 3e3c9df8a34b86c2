// SHA-256 (FIPS 180-4) of bytes: the run identity that ties a sharded run's
// files to one list and one set of options.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// The digest of data[0..n) as 64 lower-case hexadecimal digits.
std::string sha256Hex(const void* data, std::size_t n);

inline std::string sha256Hex(const std::string& bytes)
{
    return sha256Hex(bytes.data(), bytes.size());
}
