# Locates every third-party dependency and wraps it in an imported target, so
# that the project's own targets only link names. The installed package
# (TavinConfig.cmake) finds the same packages and includes the same target
# definitions.

find_package(Threads REQUIRED)
find_package(OpenMP REQUIRED)
find_package(nlohmann_json 3 REQUIRED)
find_package(yaml-cpp REQUIRED)
find_package(OpenCASCADE REQUIRED)
find_package(Netgen CONFIG REQUIRED)
# VTK, only the modules the previews need.
find_package(VTK 9 REQUIRED COMPONENTS CommonCore CommonDataModel IOLegacy)

include(${CMAKE_CURRENT_LIST_DIR}/TavinDependencyTargets.cmake)

# Only for the programs and tests of this tree, not for the package.
find_package(GTest REQUIRED)
find_package(CLI11 CONFIG REQUIRED)
