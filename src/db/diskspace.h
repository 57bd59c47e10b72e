// How many bytes are free on the volume that holds a path.
#pragma once

#include <functional>
#include <string>

// The total, free and used bytes of the volume holding `path` (a folder or
// file that exists). False, with the outputs 0, when they cannot be had; a
// blank path gives False at once.
bool Get_Disk_Space(const std::string& path, double& total, double& free, double& used);
// The free bytes of the volume holding `path`; 0 when not determined.
double GetFreeDiskSpace(const std::string& path);

namespace database {
// The volume query behind Get_Disk_Space: total and free bytes, false when
// the volume cannot be asked. Setting an empty function restores the
// system's query (tests set volumes of a chosen size).
using VolumeQuery = std::function<bool(const std::string& path, double& total, double& free)>;
void SetVolumeQuery(VolumeQuery query);
// The folder where the volume holding `path` is mounted.
std::string VolumeRoot(const std::string& path);
}  // namespace database
