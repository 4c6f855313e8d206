# The third-party dependencies of the Tavin libraries as imported targets,
# shared by the project's own build and by the installed package (which
# includes this file after finding the same packages): a program built against
# the package compiles with exactly the definitions the libraries were built
# with.
#
# Expects OpenCASCADE and Netgen to be found already.

# easylogging++: the header with the definitions the library was compiled
# with. Thread safety: records also come from the dump worker thread and
# OpenMP loops. The library's own crash handler stays off: a host installs
# ours instead.
if(NOT TARGET Tavin::easyloggingpp)
  find_path(EASYLOGGINGPP_INCLUDE_DIR easylogging++.h REQUIRED)
  add_library(Tavin::easyloggingpp INTERFACE IMPORTED)
  target_include_directories(Tavin::easyloggingpp INTERFACE ${EASYLOGGINGPP_INCLUDE_DIR})
  target_compile_definitions(Tavin::easyloggingpp INTERFACE
    ELPP_THREAD_SAFE ELPP_NO_CHECK_MACROS ELPP_DISABLE_DEFAULT_CRASH_HANDLING ELPP_STL_LOGGING)
endif()

# OpenCASCADE, the toolkits the libraries use.
if(NOT TARGET Tavin::occt)
  add_library(Tavin::occt INTERFACE IMPORTED)
  target_include_directories(Tavin::occt INTERFACE ${OpenCASCADE_INCLUDE_DIR})
  target_link_libraries(Tavin::occt INTERFACE
    TKernel TKMath TKG2d TKG3d TKGeomBase TKBRep TKGeomAlgo TKTopAlgo TKPrim
    TKBO TKBool TKFillet TKOffset TKShHealing TKMesh TKFeat
    TKXSBase TKSTEP TKSTEPBase TKSTEPAttr TKSTEP209 TKIGES TKXDESTEP TKXDEIGES
    TKLCAF TKXCAF)
endif()

# Netgen: its class layouts depend on its compile definitions, so every unit
# that includes a Netgen header - or a header of ours that does - must be
# compiled with them. (Netgen's own imported targets are called mesh, occ,
# interface...: no target of ours may take those names.)
if(NOT TARGET Tavin::netgen)
  add_library(Tavin::netgen INTERFACE IMPORTED)
  target_link_libraries(Tavin::netgen INTERFACE nglib occ interface mesh ngcore Tavin::occt)
  target_compile_definitions(Tavin::netgen INTERFACE ${NETGEN_COMPILE_DEFINITIONS})
  target_include_directories(Tavin::netgen INTERFACE
    ${NETGEN_INCLUDE_DIRS} ${NETGEN_MPI_CXX_INCLUDE_PATH} ${NETGEN_PYTHON_INCLUDE_DIRS})
endif()
