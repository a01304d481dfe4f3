# rilo_embed_resources(TARGET DIR): the pictures the program carries inside itself, in place
# of the resources a Windows program is linked with. DIR/rcdata_<id>_<name>.(png|jpg|webp)
# becomes resource <id>, which programResource(id) (src/app/program_resources.h) returns.
# The table is written at configure time; adding, removing or changing a file re-runs it.
function(rilo_embed_resources target dir)
  file(GLOB files CONFIGURE_DEPENDS ${dir}/rcdata_*)
  list(SORT files)
  set(arrays "")
  set(entries "")
  foreach(f ${files})
    get_filename_component(name ${f} NAME)
    if(NOT name MATCHES "^rcdata_([0-9]+)_[A-Za-z0-9_-]+\\.(png|jpg|webp)$")
      continue()
    endif()
    set(id ${CMAKE_MATCH_1})
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${f})
    file(READ ${f} hex HEX)
    string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
    string(APPEND arrays "const unsigned char resource${id}[] = {${bytes}};\n")
    string(APPEND entries "    {${id}, resource${id}, sizeof resource${id}},\n")
  endforeach()
  set(out ${CMAKE_CURRENT_BINARY_DIR}/program_resources_data.cpp)
  file(WRITE ${out}.new "// Written by cmake/EmbedResources.cmake from ${dir}; do not edit.\n"
    "#include \"app/program_resources.h\"\n\nnamespace {\n${arrays}} // namespace\n\n"
    "const ProgramResourceEntry kProgramResources[] = {\n${entries}    {0, nullptr, 0},\n};\n")
  # Copied only when it changed, so a re-run of the configuration rebuilds nothing.
  configure_file(${out}.new ${out} COPYONLY)
  target_sources(${target} PRIVATE ${out})
endfunction()
