# The three bonus movies of the extras screen, loose files of the Data folder below
# "level_00\Movie\Extrak" (movies are read from disk): a second each of generated 320 x 240 frames
# at 25 fps with a tone, encoded by kmvtool. Include after cmake/SampleData.cmake.
find_program(LAME_EXECUTABLE lame REQUIRED)

set(sample_extras_work ${CMAKE_BINARY_DIR}/sample_extras)
set(sample_extras_folder ${SAMPLE_DATA}/level_00/Movie/Extrak)
set(sample_extras_frames "")
foreach(index RANGE 0 24)
  string(LENGTH "${index}" digits)
  math(EXPR padding "4 - ${digits}")
  string(REPEAT "0" ${padding} zeros)
  list(APPEND sample_extras_frames ${sample_extras_work}/frames/frame_${zeros}${index}.bmp)
endforeach()

add_custom_command(
  OUTPUT ${sample_extras_frames}
  COMMAND framegen frames ${sample_extras_work}/frames --size 320x240 --count 25 --pattern halves
  DEPENDS framegen
  COMMENT "Generating the frames of the sample extras")

set(sample_extras_outputs "")
foreach(entry "igy_keszult;262" "teaser;392" "trailer;523")
  list(GET entry 0 movie)
  list(GET entry 1 hertz)
  set(track ${sample_extras_work}/${movie}.mp3)
  add_custom_command(
    OUTPUT ${track}
    COMMAND framegen tone ${sample_extras_work}/${movie}.wav --seconds 1 --hz ${hertz}
    COMMAND ${LAME_EXECUTABLE} --quiet -t -b 96 -m m ${sample_extras_work}/${movie}.wav ${track}
    DEPENDS framegen
    COMMENT "Encoding the track of the sample extra ${movie}")
  add_custom_command(
    OUTPUT ${sample_extras_folder}/${movie}.kmv
    COMMAND ${CMAKE_COMMAND} -E make_directory ${sample_extras_folder}
    COMMAND kmvtool make ${sample_extras_folder}/${movie}.kmv --fps 25 --frames-per-chunk 25 --audio ${track}
            ${sample_extras_frames}
    DEPENDS kmvtool ${sample_extras_frames} ${track}
    COMMENT "Encoding the sample extra ${movie}")
  list(APPEND sample_extras_outputs ${sample_extras_folder}/${movie}.kmv)
endforeach()

add_custom_target(sample_extras DEPENDS ${sample_extras_outputs})
if(TARGET sample_data)
  add_dependencies(sample_data sample_extras)
endif()
