# The API reference: doxygen over copies of the installed headers (doc_filter.py turns their
# comments into documentation comments) and the guide, into <build>/packaging/library/api/html,
# installed with the -dev package's documentation.
find_package(Python3 REQUIRED COMPONENTS Interpreter)
set(_api_out ${_lib_out}/api)
set(_api_headers_dir ${_api_out}/headers)
set(_api_sources ${PROJECT_SOURCE_DIR}/runtime/pcconsole.h)
set(_api_copies ${_api_headers_dir}/pcconsole.h)
foreach(header IN LISTS PCCONSOLE_PUBLIC_HEADERS)
  list(APPEND _api_sources ${PROJECT_SOURCE_DIR}/runtime/${header})
  list(APPEND _api_copies ${_api_headers_dir}/${header})
endforeach()
list(JOIN _api_copies " " _api_inputs)
string(APPEND _api_inputs " ${PROJECT_SOURCE_DIR}/docs/writing-programs.md")
configure_file(${_lib_src}/Doxyfile.in ${_lib_out}/Doxyfile @ONLY)
add_custom_command(
  OUTPUT ${_api_out}/html/index.html
  COMMAND ${CMAKE_COMMAND} -E rm -rf ${_api_out}
  COMMAND Python3::Interpreter ${_lib_src}/doc_filter.py ${PROJECT_SOURCE_DIR}/runtime
          ${_api_headers_dir} ${_api_sources}
  COMMAND ${DOXYGEN_EXECUTABLE} ${_lib_out}/Doxyfile
  DEPENDS ${_api_sources} ${PROJECT_SOURCE_DIR}/docs/writing-programs.md ${_lib_out}/Doxyfile
          ${_lib_src}/doc_filter.py
  COMMENT "Generating the API reference with doxygen")
add_custom_target(pcconsole_api_reference ALL DEPENDS ${_api_out}/html/index.html)
install(DIRECTORY ${_api_out}/html/ DESTINATION ${PCCONSOLE_DOC_DIR}/html COMPONENT dev)
