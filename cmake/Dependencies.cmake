# Locates every third-party dependency and wraps it in an imported target, so
# that the project's own targets only link names.

find_package(Threads REQUIRED)
find_package(OpenMP REQUIRED)
find_package(nlohmann_json 3 REQUIRED)
find_package(yaml-cpp REQUIRED)
find_package(GTest REQUIRED)

# easylogging++ ships as a source file that every executable compiles once.
find_path(EASYLOGGINGPP_INCLUDE_DIR easylogging++.h REQUIRED)
find_file(EASYLOGGINGPP_SOURCE easylogging++.cc
  PATHS /usr/share/easyloggingpp /usr/include /usr/src
  PATH_SUFFIXES easyloggingpp
  NO_DEFAULT_PATH)
add_library(easyloggingpp INTERFACE)
target_include_directories(easyloggingpp SYSTEM INTERFACE ${EASYLOGGINGPP_INCLUDE_DIR})
# Thread safety: records also come from the dump worker thread and OpenMP loops.
# The library's own crash handler stays off: a host installs ours instead.
target_compile_definitions(easyloggingpp INTERFACE
  ELPP_THREAD_SAFE ELPP_NO_CHECK_MACROS ELPP_DISABLE_DEFAULT_CRASH_HANDLING ELPP_STL_LOGGING)

# OpenCASCADE
find_package(OpenCASCADE REQUIRED)
add_library(occt INTERFACE)
target_include_directories(occt SYSTEM INTERFACE ${OpenCASCADE_INCLUDE_DIR})
target_link_libraries(occt INTERFACE
  TKernel TKMath TKG2d TKG3d TKGeomBase TKBRep TKGeomAlgo TKTopAlgo TKPrim
  TKBO TKBool TKFillet TKOffset TKShHealing TKMesh TKFeat
  TKXSBase TKSTEP TKSTEPBase TKSTEPAttr TKSTEP209 TKIGES TKXDESTEP TKXDEIGES
  TKLCAF TKXCAF)

# Netgen: its class layouts depend on its compile definitions, so every unit
# that includes a Netgen header must be compiled with them.
find_package(Netgen CONFIG REQUIRED)
add_library(netgen_deps INTERFACE)
# (Netgen's imported targets are called mesh, occ, interface...: none of our
# own targets may take those names.)
target_link_libraries(netgen_deps INTERFACE nglib occ interface mesh ngcore occt)
target_compile_definitions(netgen_deps INTERFACE ${NETGEN_COMPILE_DEFINITIONS})
target_include_directories(netgen_deps SYSTEM INTERFACE
  ${NETGEN_INCLUDE_DIRS} ${NETGEN_MPI_CXX_INCLUDE_PATH} ${NETGEN_PYTHON_INCLUDE_DIRS})

# VTK, only the modules the previews need.
find_package(VTK 9 REQUIRED COMPONENTS CommonCore CommonDataModel IOLegacy)
