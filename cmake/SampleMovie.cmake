# The start-up logo movie of the sample data, "System\Intro\kzl.kmv": a loose file of the Data
# folder (movies are read from disk, never from packages). Three seconds of generated 600 x 300
# frames at 25 fps, encoded by kmvtool with xvidcore, and a generated tone encoded by lame as
# MPEG-1 layer III. Include after cmake/SampleData.cmake.
find_program(LAME_EXECUTABLE lame REQUIRED)

set(sample_movie_work ${CMAKE_BINARY_DIR}/sample_movie)
set(sample_movie_output ${SAMPLE_DATA}/System/Intro/kzl.kmv)
set(sample_movie_fps 25)
set(sample_movie_seconds 3)
math(EXPR sample_movie_frame_count "${sample_movie_fps} * ${sample_movie_seconds}")
math(EXPR sample_movie_last "${sample_movie_frame_count} - 1")

set(sample_movie_frames "")
foreach(index RANGE 0 ${sample_movie_last})
  string(LENGTH "${index}" digits)
  math(EXPR padding "4 - ${digits}")
  string(REPEAT "0" ${padding} zeros)
  list(APPEND sample_movie_frames ${sample_movie_work}/frames/frame_${zeros}${index}.bmp)
endforeach()

add_custom_command(
  OUTPUT ${sample_movie_frames}
  COMMAND framegen frames ${sample_movie_work}/frames --size 600x300 --count ${sample_movie_frame_count}
          --pattern logo
  DEPENDS framegen
  COMMENT "Generating the frames of the sample logo movie")

add_custom_command(
  OUTPUT ${sample_movie_work}/logo.mp3
  COMMAND framegen tone ${sample_movie_work}/logo.wav --seconds ${sample_movie_seconds} --hz 330
  COMMAND ${LAME_EXECUTABLE} --quiet -t -b 96 -m m ${sample_movie_work}/logo.wav ${sample_movie_work}/logo.mp3
  DEPENDS framegen
  COMMENT "Encoding the track of the sample logo movie")

add_custom_command(
  OUTPUT ${sample_movie_output}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${SAMPLE_DATA}/System/Intro
  COMMAND kmvtool make ${sample_movie_output} --fps ${sample_movie_fps} --frames-per-chunk ${sample_movie_fps}
          --audio ${sample_movie_work}/logo.mp3 ${sample_movie_frames}
  DEPENDS kmvtool ${sample_movie_frames} ${sample_movie_work}/logo.mp3
  COMMENT "Encoding the sample logo movie")

add_custom_target(sample_movie DEPENDS ${sample_movie_output})
if(TARGET sample_data)
  add_dependencies(sample_data sample_movie)
endif()

# The movie face of the gatehouse, "level_00\scene_02\bell.kmv": two seconds of 160 x 120 frames,
# loose beside the scene's package like every movie.
set(sample_face_movie_output ${SAMPLE_DATA}/level_00/scene_02/bell.kmv)
set(sample_face_movie_frames "")
foreach(index RANGE 0 49)
  string(LENGTH "${index}" digits)
  math(EXPR padding "4 - ${digits}")
  string(REPEAT "0" ${padding} zeros)
  list(APPEND sample_face_movie_frames ${sample_movie_work}/face_frames/frame_${zeros}${index}.bmp)
endforeach()

add_custom_command(
  OUTPUT ${sample_face_movie_frames}
  COMMAND framegen frames ${sample_movie_work}/face_frames --size 160x120 --count 50 --pattern logo
  DEPENDS framegen
  COMMENT "Generating the frames of the gatehouse movie face")

add_custom_command(
  OUTPUT ${sample_face_movie_output}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${SAMPLE_DATA}/level_00/scene_02
  COMMAND kmvtool make ${sample_face_movie_output} --fps 25 --frames-per-chunk 25
          --audio ${sample_movie_work}/logo.mp3 ${sample_face_movie_frames}
  DEPENDS kmvtool ${sample_face_movie_frames} ${sample_movie_work}/logo.mp3
  COMMENT "Encoding the gatehouse movie face")

add_custom_target(sample_face_movie DEPENDS ${sample_face_movie_output})
if(TARGET sample_data)
  add_dependencies(sample_data sample_face_movie)
endif()
