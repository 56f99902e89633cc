// The times a Windows GDI spent playing each picture of the benchmark set, read
// from real_pictures_reference.tsv (how they were taken is written there), for the
// benchmarks to print beside their own.
#pragma once

#include <fstream>
#include <map>
#include <sstream>
#include <string>

namespace winplat::gdi::bench {

// NAME <tab> milliseconds, lines starting with '#' left out.
inline std::map<std::string, double> reference_times()
{
    std::map<std::string, double> out;
    std::ifstream in(WINPLAT_REAL_PICTURES_REFERENCE);
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#')
            continue;
        std::istringstream fields(line);
        std::string name;
        double ms;
        if (fields >> name >> ms)
            out[name] = ms;
    }
    return out;
}

}  // namespace winplat::gdi::bench
