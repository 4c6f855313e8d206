# `cmake --install` puts the libraries, their headers (with the layout of
# src/), the tavin-mesh command and a CMake package into the prefix. Other
# projects then use the libraries with
#
#   find_package(Tavin REQUIRED)
#   target_link_libraries(myProgram PRIVATE Tavin::tavin)
#
# which brings the include folders, the compile definitions that Netgen's and
# easylogging++'s headers need, and every library to link.

include(CMakePackageConfigHelpers)

set(TAVIN_INSTALL_CMAKEDIR "${CMAKE_INSTALL_LIBDIR}/cmake/Tavin")

install(TARGETS ${TAVIN_LIBRARY_TARGETS}
  EXPORT TavinTargets
  ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR}
  LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR})
install(TARGETS tavin-mesh RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

install(DIRECTORY ${PROJECT_SOURCE_DIR}/src/
  DESTINATION ${TAVIN_INSTALL_INCLUDEDIR}
  FILES_MATCHING PATTERN "*.h"
  PATTERN "tests" EXCLUDE
  PATTERN "app" EXCLUDE)

install(EXPORT TavinTargets
  NAMESPACE Tavin::
  DESTINATION ${TAVIN_INSTALL_CMAKEDIR})
configure_package_config_file(${CMAKE_CURRENT_LIST_DIR}/TavinConfig.cmake.in
  ${CMAKE_CURRENT_BINARY_DIR}/TavinConfig.cmake
  INSTALL_DESTINATION ${TAVIN_INSTALL_CMAKEDIR})
write_basic_package_version_file(${CMAKE_CURRENT_BINARY_DIR}/TavinConfigVersion.cmake
  COMPATIBILITY SameMajorVersion)
install(FILES
  ${CMAKE_CURRENT_BINARY_DIR}/TavinConfig.cmake
  ${CMAKE_CURRENT_BINARY_DIR}/TavinConfigVersion.cmake
  ${CMAKE_CURRENT_LIST_DIR}/TavinDependencyTargets.cmake
  DESTINATION ${TAVIN_INSTALL_CMAKEDIR})
