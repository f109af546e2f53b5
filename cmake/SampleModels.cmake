# The 3D files of the sample data, written by meshtool from the recipes of data/sample/models.txt.
# A recipe line is
#   PATH COMMAND ARGS...   meshtool COMMAND PATH ARGS...
# PATH is below the package stage; an argument "@STAGE@/..." names another staged file, which
# the line then depends on. Include from SampleData.cmake.
set(sample_model_recipes ${SAMPLE_SOURCE}/models.txt)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${sample_model_recipes})
file(STRINGS ${sample_model_recipes} sample_model_lines)

foreach(line ${sample_model_lines})
  if(line MATCHES "^[ ]*(#|$)")
    continue()
  endif()
  separate_arguments(fields UNIX_COMMAND "${line}")
  list(POP_FRONT fields relative command)
  set(arguments "")
  set(inputs "")
  foreach(field ${fields})
    if(field MATCHES "^@STAGE@/(.*)$")
      set(field ${SAMPLE_STAGE}/${CMAKE_MATCH_1})
      list(APPEND inputs ${field})
    endif()
    list(APPEND arguments ${field})
  endforeach()
  set(output ${SAMPLE_STAGE}/${relative})
  get_filename_component(folder ${output} DIRECTORY)
  add_custom_command(
    OUTPUT ${output}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${folder}
    COMMAND meshtool ${command} ${output} ${arguments}
    DEPENDS meshtool ${sample_model_recipes} ${inputs}
    VERBATIM)
  sample_stage_file(${relative})
endforeach()
