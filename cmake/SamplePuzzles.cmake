# The puzzle masks and flame frames of the sample data, written by puzzlegen from the recipes of
# data/sample/puzzles.txt. A recipe line is
#   shield PATH SHAPE          a shield outline (BMP)
#   pattern PATH PATTERN       a division pattern (BMP)
#   flame FOLDER COUNT SIZE    FOLDER/candlelight0000.tga and on
# PATH and FOLDER are below the package stage. Include from SampleData.cmake.
set(sample_puzzle_recipes ${SAMPLE_SOURCE}/puzzles.txt)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${sample_puzzle_recipes})
file(STRINGS ${sample_puzzle_recipes} sample_puzzle_lines)

foreach(line ${sample_puzzle_lines})
  if(line MATCHES "^[ ]*(#|$)")
    continue()
  endif()
  separate_arguments(fields UNIX_COMMAND "${line}")
  list(POP_FRONT fields kind relative)
  if(kind STREQUAL "shield" OR kind STREQUAL "pattern")
    list(POP_FRONT fields number)
    set(outputs ${SAMPLE_STAGE}/${relative})
    if(kind STREQUAL "shield")
      set(options --shape ${number})
    else()
      set(options --pattern ${number})
    endif()
    get_filename_component(folder ${SAMPLE_STAGE}/${relative} DIRECTORY)
    set(staged ${relative})
  elseif(kind STREQUAL "flame")
    list(POP_FRONT fields count size)
    set(outputs "")
    set(staged "")
    math(EXPR last "${count} - 1")
    foreach(frame RANGE ${last})
      string(LENGTH "000${frame}" digits)
      math(EXPR cut "${digits} - 4")
      string(SUBSTRING "000${frame}" ${cut} 4 padded)
      list(APPEND outputs ${SAMPLE_STAGE}/${relative}/candlelight${padded}.tga)
      list(APPEND staged ${relative}/candlelight${padded}.tga)
    endforeach()
    set(options --count ${count} --size ${size})
    set(folder ${SAMPLE_STAGE}/${relative})
  else()
    message(FATAL_ERROR "puzzles.txt: unknown recipe kind \"${kind}\" in: ${line}")
  endif()
  add_custom_command(
    OUTPUT ${outputs}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${folder}
    COMMAND puzzlegen ${kind} ${SAMPLE_STAGE}/${relative} ${options}
    DEPENDS puzzlegen ${sample_puzzle_recipes}
    VERBATIM)
  foreach(file ${staged})
    sample_stage_file(${file})
  endforeach()
endforeach()
