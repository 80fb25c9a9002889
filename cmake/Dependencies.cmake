# Every third-party library comes from Debian's packages; see scripts/install-deps.sh.
find_package(PkgConfig REQUIRED)

find_package(SDL2 CONFIG REQUIRED)
pkg_check_modules(EPOXY REQUIRED IMPORTED_TARGET epoxy)
find_package(OpenAL REQUIRED)
find_package(SQLite3 REQUIRED)
find_package(nlohmann_json 3.11 CONFIG REQUIRED)
find_package(spdlog CONFIG REQUIRED)
find_package(CLI11 CONFIG REQUIRED)
find_package(glm CONFIG REQUIRED)
find_package(Threads REQUIRED)
# oneTBB: the bounded parallel-for of the image blur (effects/).
find_package(TBB CONFIG REQUIRED)
# Dear ImGui for the developer overlay; its SDL2 and OpenGL 3 back ends are compiled from engine/platform.
pkg_check_modules(IMGUI REQUIRED IMPORTED_TARGET imgui)

# Bullet: Debian's BulletConfig.cmake carries relative paths, so take the single-precision build through pkg-config.
pkg_check_modules(BULLET REQUIRED IMPORTED_TARGET bullet)

# Recast/Detour ship neither a CMake config nor a pkg-config file on Debian 12.
find_path(RECAST_INCLUDE_DIR recastnavigation/Recast.h REQUIRED)
find_library(RECAST_LIBRARY Recast REQUIRED)
find_library(DETOUR_LIBRARY Detour REQUIRED)
add_library(slowshot_recast INTERFACE)
target_include_directories(slowshot_recast SYSTEM INTERFACE "${RECAST_INCLUDE_DIR}")
target_link_libraries(slowshot_recast INTERFACE "${RECAST_LIBRARY}" "${DETOUR_LIBRARY}")

# stb: header-only use; the implementations are compiled once in engine/ (never link Debian's libstb as well).
pkg_check_modules(STB REQUIRED stb)
add_library(slowshot_stb INTERFACE)
target_include_directories(slowshot_stb SYSTEM INTERFACE ${STB_INCLUDE_DIRS})

if(SLOWSHOT_TESTS)
  find_package(GTest REQUIRED)
endif()
if(SLOWSHOT_BENCH)
  find_package(benchmark CONFIG REQUIRED)
endif()
