# The fonts of the sample data, rendered by fonttool from the DejaVu fonts of the system, from
# the recipes of data/sample/fonts.txt. A recipe line is
#   PATH TTF SIZE   TTF a file name in the DejaVu folder, SIZE the pixel size
# PATH is below the package stage ("System/fonts/font_0.kfn"); "System/fonts/fonts.xml" lists
# them in font number order. Include from SampleData.cmake.
find_path(SAMPLE_DEJAVU_DIR DejaVuSans.ttf
          PATHS /usr/share/fonts/truetype/dejavu /usr/share/fonts/dejavu /usr/share/fonts/TTF
          REQUIRED)
set(sample_font_recipes ${SAMPLE_SOURCE}/fonts.txt)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${sample_font_recipes})
file(STRINGS ${sample_font_recipes} sample_font_lines)

foreach(line ${sample_font_lines})
  if(line MATCHES "^[ ]*(#|$)")
    continue()
  endif()
  separate_arguments(fields UNIX_COMMAND "${line}")
  list(POP_FRONT fields relative face size)
  set(output ${SAMPLE_STAGE}/${relative})
  get_filename_component(folder ${output} DIRECTORY)
  add_custom_command(
    OUTPUT ${output}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${folder}
    COMMAND fonttool ${SAMPLE_DEJAVU_DIR}/${face} ${size} ${output}
    DEPENDS fonttool ${sample_font_recipes}
    VERBATIM)
  sample_stage_file(${relative})
endforeach()
