# The sample adventure: built from data/sample into the "Data" folder beside the executable.
# Each later data step appends its commands to this target.
set(SAMPLE_SOURCE ${CMAKE_SOURCE_DIR}/data/sample)
set(SAMPLE_DATA ${CMAKE_BINARY_DIR}/Data)
file(GLOB_RECURSE sample_system_files CONFIGURE_DEPENDS ${SAMPLE_SOURCE}/System/*)

add_custom_command(
  OUTPUT ${SAMPLE_DATA}/System/system.kfl
  COMMAND ${CMAKE_COMMAND} -E make_directory ${SAMPLE_DATA}/System
  COMMAND kfltool pack ${SAMPLE_SOURCE}/System ${SAMPLE_DATA}/System/system.kfl
  DEPENDS kfltool ${sample_system_files}
  COMMENT "Packing the sample System package")

add_custom_command(
  OUTPUT ${SAMPLE_DATA}/languages.xml
  COMMAND ${CMAKE_COMMAND} -E copy ${SAMPLE_SOURCE}/languages.xml ${SAMPLE_DATA}/languages.xml
  DEPENDS ${SAMPLE_SOURCE}/languages.xml)

add_custom_target(sample_data ALL DEPENDS ${SAMPLE_DATA}/System/system.kfl ${SAMPLE_DATA}/languages.xml)
