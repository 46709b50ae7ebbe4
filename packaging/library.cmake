# The runtime as a library for other programs, named pcconsole: its static libraries
# (libpcconsole_<folder>.a), the public headers under include/pcconsole/ with pcconsole.h to
# include them all, a CMake package (find_package(pcconsole CONFIG), target
# pcconsole::pcconsole), a pkg-config module (pcconsole), the examples' sources, the guide and
# the API reference. Everything is relocatable: the CMake files and the .pc file find the
# prefix from where they lie. Included from the top CMakeLists.txt after the runtime's
# libraries.
include(CMakePackageConfigHelpers)

set(PCCONSOLE_INCLUDE_DIR ${CMAKE_INSTALL_INCLUDEDIR}/pcconsole)
set(PCCONSOLE_CMAKE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/pcconsole)
set(PCCONSOLE_DOC_DIR ${CMAKE_INSTALL_DATADIR}/doc/libpcconsole-dev)
set(_lib_src ${CMAKE_CURRENT_LIST_DIR})
set(_lib_out ${PROJECT_BINARY_DIR}/packaging/library)

# Headers a program never includes: the seams between the runtime's own files, the platform
# layer below everything, and what only the window, the frame thread or start-up use.
set(PCCONSOLE_INTERNAL_HEADERS
    core/output_flush.h
    console/console_dialog.h console/console_input.h console/console_output.h
    console/console_terminal.h console/input_editor.h
    devices/device_source.h
    display/frame_geometry.h display/frame_ring.h display/present_direct.h
    display/present_scaled.h display/present_wake.h display/racy_page_read.h
    display/window_compose.h display/window_input.h display/window_internal.h
    display/window_scale.h
    files/file_names.h files/net_hooks.h files/number_scan.h files/out_of_memory.h
    files/streams.h files/text_scan.h
    graphics/canvas.h graphics/fill_region.h graphics/fill_tile.h graphics/line_raster.h
    graphics/outline_font.h graphics/pixel_transfer.h
    input/held_keys.h input/input_init.h input/key_table.h input/scan_port.h
    input/window_keys.h input/writer_guard.h
    machine/machine_internal.h
    memory/bios_video.h memory/mem_check.h
    net/address_lookup.h net/net_file_hooks.h net/net_handles.h net/net_spec.h
    numbers/picture_field.h
    printer/printer_spool.h
    process/end_signals.h process/startup.h
    screen/screen_dump.h screen/screen_init.h screen/screen_state.h
    strings/string_store_fast.h)
# Of the platform layer, only the wake word the run-state words are built on.
file(GLOB _platform RELATIVE ${PROJECT_SOURCE_DIR}/runtime ${PROJECT_SOURCE_DIR}/runtime/platform/*.h)
list(REMOVE_ITEM _platform platform/wake.h)
list(APPEND PCCONSOLE_INTERNAL_HEADERS ${_platform})

file(GLOB PCCONSOLE_PUBLIC_HEADERS RELATIVE ${PROJECT_SOURCE_DIR}/runtime CONFIGURE_DEPENDS
     ${PROJECT_SOURCE_DIR}/runtime/*/*.h)
list(REMOVE_ITEM PCCONSOLE_PUBLIC_HEADERS ${PCCONSOLE_INTERNAL_HEADERS})

# An installed header must compile with the installed ones alone, and pcconsole.h must name
# every one: both are checked here, so that a new header has to be given its side.
# Stops the configuration when the file includes a runtime header that is not installed.
function(pcconsole_uses_public_headers_only file what)
  file(STRINGS ${file} _includes REGEX "^#include \"[a-z_]+/")
  foreach(line IN LISTS _includes)
    string(REGEX REPLACE "^#include \"([^\"]+)\".*" "\\1" _used "${line}")
    if(NOT _used IN_LIST PCCONSOLE_PUBLIC_HEADERS)
      message(FATAL_ERROR "${what} includes ${_used}, which is not installed")
    endif()
  endforeach()
endfunction()

file(READ ${PROJECT_SOURCE_DIR}/runtime/pcconsole.h _umbrella)
foreach(header IN LISTS PCCONSOLE_PUBLIC_HEADERS)
  pcconsole_uses_public_headers_only(${PROJECT_SOURCE_DIR}/runtime/${header}
                                     "${header}, which is installed,")
  string(FIND "${_umbrella}" "#include \"${header}\"" _at)
  if(_at EQUAL -1)
    message(FATAL_ERROR "runtime/pcconsole.h does not include ${header}: include it there, "
                        "or name it in PCCONSOLE_INTERNAL_HEADERS (packaging/library.cmake)")
  endif()
endforeach()

# The game is a program like any other: it uses the public interface alone.
file(GLOB _game_files ${PROJECT_SOURCE_DIR}/game/*.cpp ${PROJECT_SOURCE_DIR}/game/*.h)
foreach(file IN LISTS _game_files)
  pcconsole_uses_public_headers_only(${file} "${file}")
endforeach()

foreach(header IN LISTS PCCONSOLE_PUBLIC_HEADERS)
  get_filename_component(_folder ${header} DIRECTORY)
  install(FILES ${PROJECT_SOURCE_DIR}/runtime/${header}
          DESTINATION ${PCCONSOLE_INCLUDE_DIR}/${_folder} COMPONENT dev)
endforeach()
install(FILES ${PROJECT_SOURCE_DIR}/runtime/pcconsole.h DESTINATION ${PCCONSOLE_INCLUDE_DIR}
        COMPONENT dev)

# One target that brings the whole runtime: the process layer lies on top of every folder.
add_library(pcconsole INTERFACE)
target_link_libraries(pcconsole INTERFACE rt_process)
add_library(pcconsole::pcconsole ALIAS pcconsole)
set(_lib_targets pcconsole)
foreach(folder IN LISTS RUNTIME_FOLDERS)
  list(APPEND _lib_targets rt_${folder})
endforeach()
install(TARGETS ${_lib_targets} EXPORT pcconsoleTargets
        ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT dev)
install(EXPORT pcconsoleTargets NAMESPACE pcconsole:: DESTINATION ${PCCONSOLE_CMAKE_DIR}
        COMPONENT dev)
configure_package_config_file(${_lib_src}/pcconsoleConfig.cmake.in
                              ${_lib_out}/pcconsoleConfig.cmake
                              INSTALL_DESTINATION ${PCCONSOLE_CMAKE_DIR})
write_basic_package_version_file(${_lib_out}/pcconsoleConfigVersion.cmake
                                 VERSION ${PROJECT_VERSION} COMPATIBILITY SameMajorVersion)
install(FILES ${_lib_out}/pcconsoleConfig.cmake ${_lib_out}/pcconsoleConfigVersion.cmake
        DESTINATION ${PCCONSOLE_CMAKE_DIR} COMPONENT dev)

# pkg-config: the libraries top first, so that one pass of the linker resolves them; the
# prefix is found from the .pc file's own folder.
set(PCCONSOLE_LIBS "")
set(_folders ${RUNTIME_FOLDERS})
list(REVERSE _folders)
foreach(folder IN LISTS _folders)
  string(APPEND PCCONSOLE_LIBS " -lpcconsole_${folder}")
endforeach()
set(_pc_dir ${CMAKE_INSTALL_LIBDIR}/pkgconfig)
file(RELATIVE_PATH PCCONSOLE_PC_TO_PREFIX /prefix/${_pc_dir} /prefix)
string(REGEX REPLACE "/$" "" PCCONSOLE_PC_TO_PREFIX "${PCCONSOLE_PC_TO_PREFIX}")
configure_file(${_lib_src}/pcconsole.pc.in ${_lib_out}/pcconsole.pc @ONLY)
install(FILES ${_lib_out}/pcconsole.pc DESTINATION ${_pc_dir} COMPONENT dev)

# The examples' sources and the guide.
install(DIRECTORY ${PROJECT_SOURCE_DIR}/examples/ DESTINATION ${PCCONSOLE_DOC_DIR}/examples
        COMPONENT dev)
install(FILES ${PROJECT_SOURCE_DIR}/docs/writing-programs.md DESTINATION ${PCCONSOLE_DOC_DIR}
        COMPONENT dev)

# The API reference, generated from the public headers' comments with Debian's doxygen.
find_program(DOXYGEN_EXECUTABLE doxygen)
set(_have_doxygen OFF)
if(DOXYGEN_EXECUTABLE)
  set(_have_doxygen ON)
endif()
option(PCCONSOLE_API_REFERENCE "Generate and install the API reference (needs doxygen)"
       ${_have_doxygen})
if(PCCONSOLE_API_REFERENCE)
  if(NOT DOXYGEN_EXECUTABLE)
    message(FATAL_ERROR "PCCONSOLE_API_REFERENCE needs doxygen")
  endif()
  include(${_lib_src}/api_reference.cmake)
endif()
