# The sounds and movies of the game tests, written by our own tools: a one-second tone encoded by
# lame, and a short movie of three frames encoded by kmvtool.
set(game_fixtures ${CMAKE_BINARY_DIR}/fixtures/game)
find_program(LAME_EXECUTABLE lame REQUIRED)

add_custom_command(
  OUTPUT ${game_fixtures}/tone.mp3
  COMMAND ${CMAKE_COMMAND} -E make_directory ${game_fixtures}
  COMMAND framegen tone ${game_fixtures}/tone.wav --seconds 1 --hz 330
  COMMAND ${LAME_EXECUTABLE} --quiet -t -b 96 -m m ${game_fixtures}/tone.wav ${game_fixtures}/tone.mp3
  DEPENDS framegen
  COMMENT "Encoding the game test tone")

set(game_frames "")
foreach(index RANGE 0 2)
  list(APPEND game_frames ${game_fixtures}/frames/frame_000${index}.bmp)
endforeach()
add_custom_command(
  OUTPUT ${game_frames}
  COMMAND framegen frames ${game_fixtures}/frames --size 320x240 --count 3 --pattern halves
  DEPENDS framegen
  COMMENT "Generating the game test movie frames")
add_custom_command(
  OUTPUT ${game_fixtures}/short.kmv
  COMMAND kmvtool make ${game_fixtures}/short.kmv --fps 25 --frames-per-chunk 2
          --audio ${game_fixtures}/tone.mp3 ${game_frames}
  DEPENDS kmvtool ${game_frames} ${game_fixtures}/tone.mp3
  COMMENT "Encoding the game test movie")

add_custom_target(game_fixtures DEPENDS ${game_fixtures}/tone.mp3 ${game_fixtures}/short.kmv)

foreach(test_target test_game test_game_gl)
  if(TARGET ${test_target})
    add_dependencies(${test_target} game_fixtures)
  endif()
endforeach()
