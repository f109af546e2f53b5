# The movies of the sample library (scene_06): the librarian's greetings, loops and answers and the
# camera obscura's places. One generated movie of two seconds at 160 x 120 (framegen frames,
# kmvtool, a lame-encoded tone) is copied under every name, as loose files of the Data folder, but
# the mill's: eight seconds of one picture (picgen) that says nobody is there, six of them at full
# light between its fades on the table, its words small enough in the middle of the picture to lie
# wholly on the round table that the mask cuts out. Include after cmake/SampleData.cmake.
set(library_movie_work ${CMAKE_BINARY_DIR}/sample_library_movie)
set(library_movie ${library_movie_work}/library.kmv)
set(library_movie_fps 25)
set(library_movie_frame_count 50)

set(library_movie_frames "")
foreach(index RANGE 0 49)
  string(LENGTH "${index}" digits)
  math(EXPR padding "4 - ${digits}")
  string(REPEAT "0" ${padding} zeros)
  list(APPEND library_movie_frames ${library_movie_work}/frames/frame_${zeros}${index}.bmp)
endforeach()

add_custom_command(
  OUTPUT ${library_movie_frames}
  COMMAND framegen frames ${library_movie_work}/frames --size 160x120 --count ${library_movie_frame_count}
          --pattern halves
  DEPENDS framegen
  COMMENT "Generating the frames of the sample library movie")

# A movie's track: STEM.mp3, a tone of SECONDS encoded by lame.
function(library_movie_track stem seconds comment)
  add_custom_command(
    OUTPUT ${library_movie_work}/${stem}.mp3
    COMMAND framegen tone ${library_movie_work}/${stem}.wav --seconds ${seconds} --hz 262
    COMMAND ${LAME_EXECUTABLE} --quiet -t -b 96 -m m ${library_movie_work}/${stem}.wav
            ${library_movie_work}/${stem}.mp3
    DEPENDS framegen
    COMMENT "${comment}")
endfunction()

library_movie_track(library 2 "Encoding the track of the sample library movie")

add_custom_command(
  OUTPUT ${library_movie}
  COMMAND kmvtool make ${library_movie} --fps ${library_movie_fps} --frames-per-chunk ${library_movie_fps}
          --audio ${library_movie_work}/library.mp3 ${library_movie_frames}
  DEPENDS kmvtool ${library_movie_frames} ${library_movie_work}/library.mp3
  COMMENT "Encoding the sample library movie")

set(mill_movie ${library_movie_work}/mill.kmv)
set(mill_movie_frame ${library_movie_work}/mill.bmp)
set(mill_movie_frames "")
foreach(index RANGE 1 200)
  list(APPEND mill_movie_frames ${mill_movie_frame})
endforeach()

add_custom_command(
  OUTPUT ${mill_movie_frame}
  COMMAND picgen picture ${mill_movie_frame} --size 160x120 --top 200,40,40 --bottom 200,40,40
          --ink 255,255,255 --text "80,60,1,THE MILL:|NOBODY|IS THERE"
  DEPENDS picgen
  COMMENT "Drawing the picture of the camera obscura's mill"
  VERBATIM)

library_movie_track(mill 8 "Encoding the track of the camera obscura's mill")

add_custom_command(
  OUTPUT ${mill_movie}
  COMMAND kmvtool make ${mill_movie} --fps ${library_movie_fps} --frames-per-chunk ${library_movie_fps}
          --audio ${library_movie_work}/mill.mp3 ${mill_movie_frames}
  DEPENDS kmvtool ${mill_movie_frame} ${library_movie_work}/mill.mp3
  COMMENT "Encoding the camera obscura's mill")

set(library_movie_names
    "Konyvtaros/Konyvtar - gepelos loop.kmv"
    "Konyvtaros/loop ulo.kmv"
    "Konyvtaros/5-10-2 Konyvtaros - altalanos v1.kmv"
    "Konyvtaros/5-10-3 Konyvtaros - altalanos v2.kmv"
    "Konyvtaros/5-10-4 Konyvtaros - altalanos v3 (ujra).kmv"
    "Konyvtaros/5-10-4 Konyvtaros - nincs ilyen konyv v1.kmv"
    "Konyvtaros/5-10-5 Konyvtaros - nincs ilyen konyv v2.kmv"
    "Konyvtaros/5-11-1 Konyvtaros - konyv 1.kmv"
    "Konyvtaros/5-11-2 Konyvtaros - konyv 2.kmv"
    "Camera/malom_ugynok.kmv"
    "Camera/hid.kmv"
    "Camera/hid_ugynok.kmv")
set(library_movie_outputs "")
foreach(name ${library_movie_names} "Camera/malom.kmv")
  set(output "${SAMPLE_DATA}/level_00/Movie/${name}")
  set(source ${library_movie})
  if(name STREQUAL "Camera/malom.kmv")
    set(source ${mill_movie})
  endif()
  get_filename_component(folder "${output}" DIRECTORY)
  add_custom_command(
    OUTPUT "${output}"
    COMMAND ${CMAKE_COMMAND} -E make_directory "${folder}"
    COMMAND ${CMAKE_COMMAND} -E copy ${source} "${output}"
    DEPENDS ${source}
    VERBATIM)
  list(APPEND library_movie_outputs "${output}")
endforeach()

add_custom_target(sample_library_movies DEPENDS ${library_movie_outputs})
if(TARGET sample_data)
  add_dependencies(sample_data sample_library_movies)
endif()
