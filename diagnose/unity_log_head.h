// Whether the first bytes of a file are those of a Unity player log, whatever the file is named:
// mailed attachments get renamed ("output_log (1).txt", "log.txt").
#pragma once

#include <array>
#include <cstddef>
#include <string_view>

namespace diagnose {

// How much of a file is looked at.
inline constexpr std::size_t kUnityLogHeadBytes = 1024;

// Lines the player writes first, one of which begins a line of its first KiB in every real
// player log seen, Unity 4 to 6 (tests/data/logs and their sources): the paths and settings it
// starts with, the engine version, the first modules it brings up.
inline constexpr std::array<std::string_view, 17> kUnityLogOpenings = {{
    "Mono path[0] = ",
    "Mono config path = ",
    "Initialize engine version: ",
    "Player data archive not found",
    "Loading player data from ",
    "[Physics::Module] ",
    "[Subsystems] Discovering subsystems",
    "[XR] Discovering subsystems",
    "Input System module state changed to: ",
    "Desktop is ",
    "Found path: ",
    "Set current directory to ",
    "GfxDevice: creating device client",
    "Fallback handler could not load library ",
    "PlayerConnection initialized",
    "Built from '",
    "Platform assembly: ",
}};

// Whether head (a file's first bytes, decompressed: UTF-8 with or without its byte-order mark,
// ANSI, or UTF-16 with one) has a line beginning with one of the openings.
bool LooksLikeUnityLog(std::string_view head);

}  // namespace diagnose
