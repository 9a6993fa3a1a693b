# Where the libraries come from: Debian's packages. Cross-builds for Windows
# take the header-only and source-only ones from the same packages.
find_package(Threads REQUIRED)

if(CMAKE_CROSSCOMPILING)
  # CLI11 is header-only: take its headers alone, not the host's /usr/include.
  set(_cli11 ${CMAKE_BINARY_DIR}/cli11)
  file(MAKE_DIRECTORY ${_cli11})
  file(CREATE_LINK /usr/include/CLI ${_cli11}/CLI SYMBOLIC)
  add_library(CLI11::CLI11 INTERFACE IMPORTED GLOBAL)
  target_include_directories(CLI11::CLI11 SYSTEM INTERFACE ${_cli11})
  # nlohmann-json likewise.
  set(_json ${CMAKE_BINARY_DIR}/nlohmann-json)
  file(MAKE_DIRECTORY ${_json})
  file(CREATE_LINK /usr/include/nlohmann ${_json}/nlohmann SYMBOLIC)
  add_library(nlohmann_json::nlohmann_json INTERFACE IMPORTED GLOBAL)
  target_include_directories(nlohmann_json::nlohmann_json SYSTEM INTERFACE ${_json})
  # toml++ likewise (used header-only).
  set(_toml ${CMAKE_BINARY_DIR}/tomlplusplus)
  file(MAKE_DIRECTORY ${_toml})
  file(CREATE_LINK /usr/include/toml++ ${_toml}/toml++ SYMBOLIC)
  add_library(tomlplusplus::tomlplusplus INTERFACE IMPORTED GLOBAL)
  target_include_directories(tomlplusplus::tomlplusplus SYSTEM INTERFACE ${_toml})
  if(EMSCRIPTEN)
    target_compile_definitions(tomlplusplus::tomlplusplus INTERFACE TOML_HEADER_ONLY=1)
  endif()
else()
  find_package(CLI11 CONFIG REQUIRED)
endif()

# libcsv, for the job lists: it reads CSV as Excel does. Debian's library
# here; for Windows, built as libcsv.dll from Debian's source of it, which
# scripts/install-deps.sh --windows unpacks into KESTROVA_LIBCSV_SOURCE.
if(CMAKE_CROSSCOMPILING)
  set(KESTROVA_LIBCSV_SOURCE /usr/local/src/kestrova-libcsv CACHE PATH "libcsv's source (libcsv.c, csv.h)")
  if(NOT EXISTS ${KESTROVA_LIBCSV_SOURCE}/libcsv.c)
    message(FATAL_ERROR "libcsv's source is missing: run scripts/install-deps.sh --windows")
  endif()
  enable_language(C)
  if(EMSCRIPTEN)
    # The browser and node take one module: libcsv linked into it.
    add_library(kestrova_libcsv STATIC ${KESTROVA_LIBCSV_SOURCE}/libcsv.c)
    target_include_directories(kestrova_libcsv SYSTEM INTERFACE ${KESTROVA_LIBCSV_SOURCE})
    add_library(libcsv::libcsv ALIAS kestrova_libcsv)
  else()
    add_library(csv SHARED ${KESTROVA_LIBCSV_SOURCE}/libcsv.c)
    set_target_properties(csv PROPERTIES PREFIX "lib" C_VISIBILITY_PRESET default)
    target_include_directories(csv SYSTEM INTERFACE ${KESTROVA_LIBCSV_SOURCE})
    target_link_options(csv PRIVATE -static-libgcc -Wl,--export-all-symbols)
    add_library(libcsv::libcsv ALIAS csv)
  endif()
else()
  find_library(KESTROVA_LIBCSV csv)
  find_path(KESTROVA_LIBCSV_INCLUDE csv.h)
  if(NOT KESTROVA_LIBCSV OR NOT KESTROVA_LIBCSV_INCLUDE)
    message(FATAL_ERROR "libcsv-dev is missing: run scripts/install-deps.sh")
  endif()
  add_library(libcsv::libcsv UNKNOWN IMPORTED GLOBAL)
  set_target_properties(libcsv::libcsv PROPERTIES IMPORTED_LOCATION ${KESTROVA_LIBCSV}
                        INTERFACE_INCLUDE_DIRECTORIES ${KESTROVA_LIBCSV_INCLUDE})
endif()

# On Windows libcsv is a DLL: every program of the folder that calls this
# (at its end) finds it beside itself, as the zip and the installer put it.
function(kestrova_libcsv_beside_programs)
  if(NOT TARGET csv)
    return()
  endif()
  get_property(targets DIRECTORY PROPERTY BUILDSYSTEM_TARGETS)
  foreach(target IN LISTS targets)
    get_target_property(type ${target} TYPE)
    if(type STREQUAL "EXECUTABLE")
      add_custom_command(TARGET ${target} POST_BUILD
                         COMMAND ${CMAKE_COMMAND} -E copy_if_different $<TARGET_FILE:csv> $<TARGET_FILE_DIR:${target}>)
    endif()
  endforeach()
endfunction()

if(NOT CMAKE_CROSSCOMPILING)
  find_package(nlohmann_json CONFIG REQUIRED)
  find_package(tomlplusplus CONFIG REQUIRED)
endif()

if(KESTROVA_BUILD_TESTS)
  if(CMAKE_CROSSCOMPILING)
    # GoogleTest built from the sources Debian ships (googletest), for the target system.
    set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
    set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
    add_subdirectory(/usr/src/googletest ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
  else()
    find_package(GTest REQUIRED)
  endif()
endif()

if(KESTROVA_BUILD_BENCH)
  find_package(benchmark REQUIRED)
endif()

if(KESTROVA_BUILD_GUI AND NOT WIN32)
  find_package(Qt6 REQUIRED COMPONENTS Widgets)
endif()
