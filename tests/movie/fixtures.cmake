# Movies of the movie tests, written by our own tools: red-above-blue frames encoded by kmvtool
# with a tone track from lame.
set(movie_fixtures ${CMAKE_BINARY_DIR}/fixtures/movie)
find_program(LAME_EXECUTABLE lame REQUIRED)

set(halves_frames "")
foreach(index RANGE 0 2)
  list(APPEND halves_frames ${movie_fixtures}/halves/frame_000${index}.bmp)
endforeach()

add_custom_command(
  OUTPUT ${halves_frames}
  COMMAND framegen frames ${movie_fixtures}/halves --size 600x300 --count 3 --pattern halves
  DEPENDS framegen
  COMMENT "Generating the movie test frames")

add_custom_command(
  OUTPUT ${movie_fixtures}/tone.mp3
  COMMAND framegen tone ${movie_fixtures}/tone.wav --seconds 1 --hz 440
  COMMAND ${LAME_EXECUTABLE} --quiet -t -b 96 -m m ${movie_fixtures}/tone.wav ${movie_fixtures}/tone.mp3
  DEPENDS framegen
  COMMENT "Encoding the movie test track")

add_custom_command(
  OUTPUT ${movie_fixtures}/halves.kmv
  COMMAND kmvtool make ${movie_fixtures}/halves.kmv --fps 25 --frames-per-chunk 2
          --audio ${movie_fixtures}/tone.mp3 ${halves_frames}
  DEPENDS kmvtool ${halves_frames} ${movie_fixtures}/tone.mp3
  COMMENT "Encoding the movie test movie")

# The same frames at one frame a second: a start-up movie that outlasts a slow first frame.
add_custom_command(
  OUTPUT ${movie_fixtures}/halves_slow.kmv
  COMMAND kmvtool make ${movie_fixtures}/halves_slow.kmv --fps 1 --frames-per-chunk 2
          --audio ${movie_fixtures}/tone.mp3 ${halves_frames}
  DEPENDS kmvtool ${halves_frames} ${movie_fixtures}/tone.mp3
  COMMENT "Encoding the slow movie test movie")

add_custom_target(movie_fixtures DEPENDS ${movie_fixtures}/halves.kmv ${movie_fixtures}/halves_slow.kmv)

foreach(test_target test_movie test_movie_gl)
  if(TARGET ${test_target})
    add_dependencies(${test_target} movie_fixtures)
    # The start-up movie is tested here, without the rest of the application.
    target_sources(${test_target} PRIVATE ${CMAKE_SOURCE_DIR}/app/IntroMovie.cpp)
  endif()
endforeach()
if(TARGET test_movie_gl)
  target_link_libraries(test_movie_gl PRIVATE RenderDX8)
endif()
