# The sample adventure: built from data/sample into the "Data" folder beside the executable.
# Each package folder ("System", "level_00") is assembled under sample_stage/ from the sources
# of data/sample (copied) and the generated pictures, panoramas, fonts and sounds listed in the
# recipe files of data/sample, then packed by kfltool. Loose files (languages.xml, the logo
# movie) go straight into Data.
set(SAMPLE_SOURCE ${CMAKE_SOURCE_DIR}/data/sample)
set(SAMPLE_DATA ${CMAKE_BINARY_DIR}/Data)
set(SAMPLE_STAGE ${CMAKE_BINARY_DIR}/sample_stage)
set(SAMPLE_WORK ${CMAKE_BINARY_DIR}/sample_work)
set(SAMPLE_PACKAGES System level_00)

# Records a staged file (a path below SAMPLE_STAGE) as part of the package of its first component.
function(sample_stage_file relative)
  string(REGEX MATCH "^[^/]+" package "${relative}")
  set_property(GLOBAL APPEND PROPERTY SAMPLE_STAGED_${package} ${SAMPLE_STAGE}/${relative})
endfunction()

# Copies the hand-written sources (XML files) into the stage.
file(GLOB_RECURSE sample_sources CONFIGURE_DEPENDS RELATIVE ${SAMPLE_SOURCE}
     ${SAMPLE_SOURCE}/System/* ${SAMPLE_SOURCE}/level_00/*)
foreach(relative ${sample_sources})
  get_filename_component(folder ${SAMPLE_STAGE}/${relative} DIRECTORY)
  add_custom_command(
    OUTPUT ${SAMPLE_STAGE}/${relative}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${folder}
    COMMAND ${CMAKE_COMMAND} -E copy ${SAMPLE_SOURCE}/${relative} ${SAMPLE_STAGE}/${relative}
    DEPENDS ${SAMPLE_SOURCE}/${relative}
    VERBATIM)
  sample_stage_file(${relative})
endforeach()

include(${CMAKE_CURRENT_LIST_DIR}/SamplePictures.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/SampleSounds.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/SampleFonts.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/SampleModels.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/SampleDocuments.cmake)

set(sample_outputs ${SAMPLE_DATA}/languages.xml)
foreach(package ${SAMPLE_PACKAGES})
  get_property(staged GLOBAL PROPERTY SAMPLE_STAGED_${package})
  string(TOLOWER ${package} stem)
  if(package STREQUAL "System")
    set(output ${SAMPLE_DATA}/System/system.kfl)
  else()
    set(output ${SAMPLE_DATA}/${package}/${stem}.kfl)
  endif()
  add_custom_command(
    OUTPUT ${output}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${SAMPLE_DATA}/${package}
    COMMAND kfltool pack ${SAMPLE_STAGE}/${package} ${output}
    DEPENDS kfltool ${staged}
    COMMENT "Packing the sample ${package} package"
    VERBATIM)
  list(APPEND sample_outputs ${output})
endforeach()

add_custom_command(
  OUTPUT ${SAMPLE_DATA}/languages.xml
  COMMAND ${CMAKE_COMMAND} -E copy ${SAMPLE_SOURCE}/languages.xml ${SAMPLE_DATA}/languages.xml
  DEPENDS ${SAMPLE_SOURCE}/languages.xml
  VERBATIM)

# The encyclopedia's pages beside the executable, opened in the user's browser.
add_custom_command(
  OUTPUT ${CMAKE_BINARY_DIR}/Encyclopedia/index.html
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/Encyclopedia
  COMMAND ${CMAKE_COMMAND} -E copy ${SAMPLE_SOURCE}/Encyclopedia/index.html ${CMAKE_BINARY_DIR}/Encyclopedia/index.html
  DEPENDS ${SAMPLE_SOURCE}/Encyclopedia/index.html
  VERBATIM)
list(APPEND sample_outputs ${CMAKE_BINARY_DIR}/Encyclopedia/index.html)

add_custom_target(sample_data ALL DEPENDS ${sample_outputs})
